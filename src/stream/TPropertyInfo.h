#pragma once
// One published property of a class description: its name, index, kind, stored rule, default
// and the accessors through which the stream gets and sets it. The accessors are callables on
// the object, so the class itself needs to know nothing of streaming.
#include "stream/TMethod.h"
#include "stream/TTypeKind.h"
#include "stream/TVariant.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TPersistent;

class TPropertyInfo {
public:
    // The default of an ordinal property that has none. Still compared: a property without a
    // default is written for every value but this one.
    static constexpr std::int32_t NoDefault = INT32_MIN;

    enum class TStoredRule { Always, Never, Test };
    enum class TFloatType { ftSingle, ftDouble, ftExtended };

    std::string Name;
    int Index = -1; // given by the class description
    TTypeKind Kind = TTypeKind::tkInteger;

    // tkInteger: width in bytes (1, 2 or 4) and signedness; TypeName is the declared type, whose
    // identifier map (if any, e.g. "TColor") is used.
    int Width = 4;
    bool Signed = true;
    std::string TypeName;
    // tkEnumeration: value names by ordinal; tkSet: element names by ordinal (at most 32).
    std::vector<std::string> Names;
    // tkFloat
    TFloatType FloatType = TFloatType::ftDouble;
    // tkClass: the declared class; a component reference is assigned only when the component's
    // class is it or derives from it (by the class descriptions). Empty: any component.
    std::string ObjectClassName;
    // tkClass: the object holds the value itself (a sub-object that it creates and frees, such as
    // a menu's root item), rather than referring to a component that lives elsewhere. Values
    // that are no components (a font, a bitmap) are always held. A property path steps only
    // into held values.
    bool HoldsValue = false;

    TStoredRule Stored = TStoredRule::Always;
    std::function<bool(TPersistent*)> StoredTest; // for TStoredRule::Test
    std::int32_t Default = NoDefault;             // ordinal kinds (integer, char, enumeration, set)

    // Accessors by kind. A property without a setter is never written and cannot be read.
    std::function<std::int32_t(TPersistent*)> GetOrd;            // integer, char, enumeration, set
    std::function<void(TPersistent*, std::int32_t)> SetOrd;
    std::function<double(TPersistent*)> GetFloat;
    std::function<void(TPersistent*, double)> SetFloat;
    std::function<std::string(TPersistent*)> GetStr;
    std::function<void(TPersistent*, const std::string&)> SetStr;
    std::function<TPersistent*(TPersistent*)> GetObject;
    std::function<void(TPersistent*, TPersistent*)> SetObject;
    std::function<TMethod(TPersistent*)> GetMethod;
    std::function<void(TPersistent*, const TMethod&)> SetMethod;
    std::function<TVariant(TPersistent*)> GetVariant;
    std::function<void(TPersistent*, const TVariant&)> SetVariant;

    bool HasSetter() const;
    // The stored rule, asking the object when it is a test.
    bool IsStored(TPersistent* instance) const;
    // The ordinal value widened to 32 bits by the declared width and signedness.
    std::int32_t Widen(std::int32_t value) const;
};
