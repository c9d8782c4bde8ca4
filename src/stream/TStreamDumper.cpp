/*
 * Turns a component stream into its readable text form by walking it recursively through TReader,
 * appending everything to one output string that Run moves out at the end. Run reads the
 * signature, prints the root record with Object, and then prints any leftover bytes as a hex
 * "trailing" line. Object prints the header, then the properties, then each child object, and
 * finally "end". Value switches on each property's tag, and lists and collections call back into
 * Value and Properties two spaces deeper. Each nested level is bracketed by a matching EnterLevel
 * and LeaveLevel.
 */
#include "stream/TStreamDumper.h"

#include "base/TLittleEndian.h"
#include "stream/TExtended.h"
#include "stream/TReader.h"
#include "stream/TStream.h"
#include "stream/TStreamText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

const char Hex[] = "0123456789ABCDEF";

// Writes two uppercase hex digits per byte, high nibble first, so 0x3A gives "3A"; a count of zero
// gives an empty string.
std::string HexBytes(const std::uint8_t* bytes, std::size_t count)
{
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out += Hex[bytes[i] >> 4];
        out += Hex[bytes[i] & 15];
    }
    return out;
}

// std::to_chars with no format writes the shortest text that reads back to the same value, for
// example 0.1 as "0.1"; 64 characters are enough for any float or double.
template <typename T>
std::string Shortest(T value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

class Dumper {
public:
    Dumper(TStream& stream, const TCodePage* page) : FReader(stream), FPage(page) {}

    std::string Run()
    {
        FReader.ReadSignature();
        Object(0);
        // Bytes after the root's end marker are kept as hex so that the dump shows everything in
        // the stream.
        if (FReader.Remaining() > 0) {
            const std::int64_t count = FReader.Remaining();
            std::vector<std::uint8_t> rest(static_cast<std::size_t>(count));
            FReader.Read(rest.data(), count);
            FOut += "trailing ";
            Binary(rest, 0);
            FOut += '\n';
        }
        // The move leaves FOut empty, so each Dumper yields its text only once.
        return std::move(FOut);
    }

private:
    void Indent(int indent) { FOut.append(static_cast<std::size_t>(indent), ' '); }

    // The properties are read before the children because each list is closed by its own
    // ReadListEnd, and the children start only after the property list's end.
    void Object(int indent)
    {
        FReader.EnterLevel();
        const TReader::TObjectHeader header = FReader.ReadObjectHeader();
        Indent(indent);
        FOut += "object ";
        if (!header.Name.empty())
            FOut += TStreamText::Name(header.Name, false) + ": ";
        FOut += TStreamText::Name(header.ClassName, false);
        // A negative Flags means the record had no prefix byte and nothing is printed; bit 2 adds
        // the position, giving for example "(flags 2, position 3)".
        if (header.Flags >= 0) {
            FOut += " (flags " + std::to_string(header.Flags);
            if (header.Flags & 2)
                FOut += ", position " + std::to_string(header.Position);
            FOut += ')';
        }
        FOut += '\n';
        Properties(indent + 2);
        while (!FReader.EndOfList())
            Object(indent + 2);
        FReader.ReadListEnd();
        Indent(indent);
        FOut += "end\n";
        FReader.LeaveLevel();
    }

    void Properties(int indent)
    {
        while (!FReader.EndOfList()) {
            // Dots are allowed because property paths such as Font.Name are dotted.
            const std::string path = FReader.ReadStr();
            Indent(indent);
            FOut += TStreamText::Name(path, true);
            FOut += " = ";
            Value(indent);
            FOut += '\n';
        }
        FReader.ReadListEnd();
    }

    void Binary(const std::vector<std::uint8_t>& bytes, int indent)
    {
        // Up to 32 bytes stay inline as {..}. Longer data is split into 64-digit lines two spaces
        // deeper, with the closing brace back at the value's indent, so 40 bytes give one line of
        // 32 bytes and one of 8.
        constexpr std::size_t PerLine = 32;
        FOut += '{';
        if (bytes.size() <= PerLine) {
            FOut += HexBytes(bytes.data(), bytes.size());
        } else {
            for (std::size_t i = 0; i < bytes.size(); i += PerLine) {
                FOut += '\n';
                Indent(indent + 2);
                FOut += HexBytes(bytes.data() + i, std::min(PerLine, bytes.size() - i));
            }
            FOut += '\n';
            Indent(indent);
        }
        FOut += '}';
    }

    void Value(int indent)
    {
        const TValueType tag = FReader.ReadValue();
        switch (tag) {
        case vaNull:
            FOut += "null";
            return;
        case vaList:
            FReader.EnterLevel();
            // An empty list prints as "()" on the same line.
            if (FReader.EndOfList()) {
                FOut += "()";
            } else {
                FOut += "(\n";
                while (!FReader.EndOfList()) {
                    Indent(indent + 2);
                    Value(indent + 2);
                    FOut += '\n';
                }
                Indent(indent);
                FOut += ')';
            }
            FReader.ReadListEnd();
            FReader.LeaveLevel();
            return;
        case vaInt8:
        case vaInt16:
        case vaInt32:
            // All three integer widths go through ReadIntegerPayload, which uses the tag to pick
            // the width.
            FOut += std::to_string(FReader.ReadIntegerPayload(tag));
            return;
        case vaExtended: {
            std::uint8_t bytes[10];
            FReader.Read(bytes, 10);
            const double value = TExtended::ToDouble(bytes);
            // Only a finite value that a double holds exactly prints as a decimal, and ".0" is
            // added when the text has neither a point nor an exponent, so 5 prints "5.0" and is
            // not mistaken for an integer. Any other value keeps its 10 raw bytes.
            if (std::isfinite(value) && TExtended::IsExactDouble(bytes)) {
                std::string text = Shortest(value);
                if (text.find_first_of(".e") == std::string::npos)
                    text += ".0";
                FOut += text;
            } else {
                FOut += "extended(#" + HexBytes(bytes, 10) + ")";
            }
            return;
        }
        case vaString:
        case vaLString:
            FOut += FPage ? TStreamText::Quote(FReader.ReadLengthString(tag), *FPage)
                          : TStreamText::Quote(FReader.ReadLengthString(tag));
            return;
        case vaIdent: {
            const std::string ident = FReader.ReadStr();
            // An identifier that spells a fixed value or a structure word, such as True, is
            // wrapped as ident("True") so that it is not read as the boolean.
            if (TStreamText::IsPlainWord(ident, true) && !TStreamText::IsReservedValue(ident))
                FOut += ident;
            else
                FOut += "ident(" + TStreamText::Quote(ident) + ")";
            return;
        }
        case vaFalse:
            FOut += "False";
            return;
        case vaTrue:
            FOut += "True";
            return;
        case vaBinary:
            Binary(FReader.ReadBinaryPayload(), indent);
            return;
        case vaSet: {
            FOut += '[';
            bool first = true;
            // The set's elements run until an empty string, which ends the set.
            for (std::string element = FReader.ReadStr(); !element.empty(); element = FReader.ReadStr()) {
                if (!first)
                    FOut += ", ";
                first = false;
                FOut += TStreamText::Name(element, false);
            }
            FOut += ']';
            return;
        }
        case vaNil:
            FOut += "nil";
            return;
        case vaCollection:
            Collection(indent);
            return;
        case vaSingle: {
            std::uint8_t bytes[4];
            FReader.Read(bytes, 4);
            const std::uint32_t bits = TLittleEndian::U32(bytes);
            const float value = std::bit_cast<float>(bits);
            // Infinity and NaN have no decimal form, so they show as their 4 bytes in stream
            // order.
            FOut += std::isfinite(value) ? "single(" + Shortest(value) + ")" : "single(#" + HexBytes(bytes, 4) + ")";
            return;
        }
        case vaCurrency: {
            const std::int64_t scaled = FReader.ReadInt64();
            // The magnitude is taken in unsigned arithmetic so that the most negative value does
            // not overflow. The value is scaled by 10000, so -12345 prints currency(-1.2345), and
            // -5 pads its fraction to "0005" and prints currency(-0.0005), keeping the sign.
            const std::uint64_t magnitude = scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
            std::string fraction = std::to_string(magnitude % 10000);
            fraction.insert(0, 4 - fraction.size(), '0');
            FOut += "currency(" + std::string(scaled < 0 ? "-" : "") + std::to_string(magnitude / 10000) + "." + fraction + ")";
            return;
        }
        case vaDate: {
            const std::int64_t bits = FReader.ReadInt64();
            const double value = std::bit_cast<double>(bits);
            if (std::isfinite(value)) {
                FOut += "date(" + Shortest(value) + ")";
            } else {
                std::uint8_t bytes[8];
                // The bytes are rebuilt from the bits lowest byte first, to show the date's raw
                // bytes in little-endian order.
                for (int i = 0; i < 8; ++i)
                    bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(bits) >> (8 * i));
                FOut += "date(#" + HexBytes(bytes, 8) + ")";
            }
            return;
        }
        case vaWString: {
            const std::u16string text = FReader.ReadWideStringPayload();
            FOut += "wide(\"";
            for (char16_t unit : text) {
                if (unit == u'"' || unit == u'\\') {
                    FOut += '\\';
                    FOut += static_cast<char>(unit);
                } else if (unit >= 0x20 && unit < 0x7F) {
                    FOut += static_cast<char>(unit);
                } else {
                    FOut += "\\u";
                    for (int shift = 12; shift >= 0; shift -= 4)
                        FOut += Hex[(unit >> shift) & 15];
                }
            }
            FOut += "\")";
            return;
        }
        }
    }

    void Collection(int indent)
    {
        FReader.EnterLevel();
        if (FReader.EndOfList()) {
            FReader.ReadListEnd();
            FOut += "<>";
            FReader.LeaveLevel();
            return;
        }
        FOut += "<\n";
        while (!FReader.EndOfList()) {
            Indent(indent + 2);
            FOut += "item";
            std::int32_t order = 0;
            // The order number is printed only when the item carries one.
            if (FReader.ReadCollectionItemBegin(order))
                FOut += ' ' + std::to_string(order);
            FOut += '\n';
            Properties(indent + 4);
            Indent(indent + 2);
            FOut += "end\n";
        }
        FReader.ReadListEnd();
        Indent(indent);
        FOut += '>';
        FReader.LeaveLevel();
    }

    TReader FReader;
    const TCodePage* FPage;
    std::string FOut;
};

} // namespace

std::string TStreamDumper::Dump(TStream& stream, const TCodePage* page)
{
    Dumper dumper(stream, page);
    return dumper.Run();
}
