/*
 * Each factory makes a variant tagged with the given type and fills only the field that AsInteger
 * or AsFloat returns.
 */
#include "stream/TVariant.h"

TVariant TVariant::Integer(TVarType type, std::int64_t value)
{
    TVariant v = Make(type);
    v.FInt = value;
    return v;
}

TVariant TVariant::Float(TVarType type, double value)
{
    TVariant v = Make(type);
    v.FFloat = value;
    return v;
}
