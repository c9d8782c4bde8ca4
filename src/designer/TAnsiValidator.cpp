/*
 * Refuses any edit whose text the codec cannot encode or whose bytes exceed the limit; no text is
 * ever Intermediate.
 */
#include "designer/TAnsiValidator.h"

#include "preview/TAnsiCodec.h"

TAnsiValidator::TAnsiValidator(const TAnsiCodec& codec, int maxBytes, QObject* parent)
    : QValidator(parent), FCodec(codec), FMaxBytes(maxBytes)
{
}

QValidator::State TAnsiValidator::validate(QString& input, int& /*pos*/) const
{
    const auto bytes = FCodec.FromUnicode(input);
    if (!bytes || bytes->size() > static_cast<size_t>(FMaxBytes))
        return Invalid;
    return Acceptable;
}
