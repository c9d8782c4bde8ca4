/*
 * Supplies one fixed help text as a single raw string literal; the class has no state, and Text,
 * its only member, returns a pointer to storage that lives as long as the program.
 */
#pragma once
// The description of the text form of component streams, printed by "dump --help" and
// "build --help".

class TTextFormHelp {
public:
    // The result points at a string literal, so callers may keep it without copying, and every
    // call returns the same text.
    static const char* Text()
    {
        // The raw literal R"(...)" keeps backslashes and quotes exactly as written, so escapes
        // such as \" and \xHH reach the reader literally. The literal ends at the first )" pair,
        // so the help must never contain those two characters together. The value table covers
        // every tag from 0 to 18, so a change to how any tag is read or written also needs a
        // change to its line here.
        return R"(Text form:
  object NAME: CLASS            an object record; an unnamed one is "object CLASS"
    Path = value                one line per property, in stream order
    object ...                  child records follow the properties, indented
    end
  end
  trailing {hex}                bytes after the root record, if any

  A record with a prefix byte shows it after the class: (flags N) or
  (flags N, position P); flag 1 = inherited, flag 2 = child position.
  Names, class names and paths that are not plain identifiers (or that are
  words of this form, such as "end") are written quoted like strings.

Values:
  null                  end marker as a value (tag 0)
  ( v1 v2 ... )         list (tag 1)
  -12                   integer (tags 2, 3, 4; written in the smallest form)
  1.5  -0.0  1e+300     extended float (tag 5); extended(#20 hex digits) holds the
                        10 bytes of a value no double represents exactly
  "text"                string (tag 6, or 12 from 256 bytes on): UTF-8 text in the
                        code page of the "# codepage N" line; escapes: \" \\ \n \r \t
                        and \xHH for other control bytes and bytes the code page
                        cannot decode (a \xHH byte is written as it is)
  Name  A.B             identifier (tag 7); ident("any bytes") for other texts
  False  True  nil      tags 8, 9, 13
  {AABBCC}              binary (tag 10), hexadecimal bytes, white space allowed
  [fsBold, fsItalic]    set (tag 11)
  < item ... end >      collection (tag 14); "item N" keeps an order number
  single(1.5)           single float (tag 15); single(#8 hex digits) for raw bits
  currency(12.3456)     currency (tag 16), at most 4 decimals
  date(45000.5)         date (tag 17); date(#16 hex digits) for raw bits
  wide("text")          wide string (tag 18); \uHHHH escapes for UTF-16 units

"build" writes each value in the writer's own form: an integer in its smallest
form (tag 2, 3 or 4) and a string as tag 6 or, from 256 bytes on, tag 12. These
forms are kept apart from it, so that they come back as they were:
  ident("False")  ident("True")  ident("nil")
                        identifiers (tag 7) that spell a word of tags 8, 9, 13;
                        a class's own boolean value reads a tag-7 "True" as false
  extended(#...)  single(#...)  date(#...)
                        the exact bytes of a float
  item N                a collection item's order number
  (flags N), (flags N, position P), trailing {hex}
                        prefix bytes and bytes after the root record
So "build" of "dump" gives back the same bytes for every stream written by the
engine; another stream comes back with its integers and strings in the
writer's forms.
)";
    }
};
