#pragma once
// Turns any component stream into its readable text form, from the value tags alone (no class
// descriptions needed). Reads through TReader's bounded primitives: a malformed stream raises
// EReadError with the byte offset.
//
// Text form:
//   object NAME: CLASS          one block per object record; an unnamed object is "object CLASS";
//     Path = value              a prefix byte shows as "(flags N)" or "(flags N, position P)"
//     object ...                after the class; children follow the properties, indented
//     end
//   end
//   trailing {hex}              bytes after the root's record, if any
// Values: null; ( v v ... ) list; 5 integer; 1.5 extended float (extended(#20 hex digits) when
// a double cannot hold it exactly); "text" string (escapes \" \\ \n \r \t \xHH); Name or
// ident("any bytes") identifier; False; True; nil; {AABB...} binary; [a, b] set;
// < item [order] ... end > collection; single(1.5); currency(1.2345); date(45000.5);
// wide("text", \uHHHH escapes). single and date take #hex raw bytes for values without a
// decimal form. Names, classes and paths that are not plain identifiers are quoted.
// With a code page, string values (tags 6 and 12) are decoded through it: characters as UTF-8,
// bytes it cannot decode as \xHH.
#include <string>

class TCodePage;
class TStream;

class TStreamDumper {
public:
    static std::string Dump(TStream& stream, const TCodePage* page = nullptr);
};
