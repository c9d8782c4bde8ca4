/*
 * Answers three questions about one property: whether the setter for its kind is present, whether
 * its value is stored for a given object, and how an ordinal read as 32 bits is narrowed to the
 * declared width and sign.
 */
#include "stream/TPropertyInfo.h"

bool TPropertyInfo::HasSetter() const
{
    switch (Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet:
        return static_cast<bool>(SetOrd);
    case TTypeKind::tkFloat:
        return static_cast<bool>(SetFloat);
    case TTypeKind::tkString:
        return static_cast<bool>(SetStr);
    case TTypeKind::tkClass:
        return static_cast<bool>(SetObject);
    case TTypeKind::tkMethod:
        return static_cast<bool>(SetMethod);
    case TTypeKind::tkVariant:
        return static_cast<bool>(SetVariant);
    // A kind not listed above, such as tkWChar, tkInt64 or tkOther, counts as having no setter.
    default:
        return false;
    }
}

bool TPropertyInfo::IsStored(TPersistent* instance) const
{
    switch (Stored) {
    case TStoredRule::Always:
        return true;
    case TStoredRule::Never:
        return false;
    case TStoredRule::Test:
        // A Test rule without a test function stores the value.
        return !StoredTest || StoredTest(instance);
    }
    return true;
}

std::int32_t TPropertyInfo::Widen(std::int32_t value) const
{
    // Char values keep only their low byte, as unsigned 0 to 255.
    if (Kind == TTypeKind::tkChar)
        return static_cast<std::uint8_t>(value);
    if (Kind != TTypeKind::tkInteger)
        return value;
    // Narrowing example: width 1 turns 0xFF into -1 when signed and 255 when unsigned; width 2
    // signed turns 0x8000 into -32768. Width 4 passes the value through.
    if (Width == 1)
        return Signed ? static_cast<std::int8_t>(value) : static_cast<std::int32_t>(static_cast<std::uint8_t>(value));
    if (Width == 2)
        return Signed ? static_cast<std::int16_t>(value) : static_cast<std::int32_t>(static_cast<std::uint16_t>(value));
    return value;
}
