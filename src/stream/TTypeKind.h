#pragma once
// The kind of a published property, which decides how its value is streamed.

enum class TTypeKind {
    tkInteger,     // 1, 2 or 4 bytes, signed or unsigned; may have an identifier map
    tkChar,        // one 8-bit character
    tkEnumeration, // ordinal with value names (Boolean: "False", "True")
    tkSet,         // set of an enumeration with at most 32 values, as a 32-bit mask
    tkFloat,
    tkString,      // 8-bit text (a wide text is streamed as 8-bit text)
    tkClass,       // embedded object, collection or component reference
    tkMethod,      // event handler
    tkVariant,
    tkWChar,       // the kinds below are never streamed
    tkInt64,
    tkOther
};
