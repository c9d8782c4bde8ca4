#pragma once
// The font setting of a control, held by value: character set, colour, height in pixels
// (negative: character height without internal leading), face name, pitch and styles.
#include <cstdint>
#include <string>

enum TFontPitch : std::uint8_t { fpDefault = 0, fpVariable = 1, fpFixed = 2 };
enum TFontStyle : std::uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };

class TFont {
public:
    // A set of TFontStyle values, bit (1 << style) for each member.
    using TFontStyles = std::uint8_t;

    static constexpr std::uint8_t DefaultCharset = 1;                                  // DEFAULT_CHARSET
    static constexpr std::int32_t DefaultColor = static_cast<std::int32_t>(0x80000008u); // the window text colour
    static constexpr std::int32_t DefaultHeight = -11;
    static constexpr const char* DefaultName = "MS Sans Serif";

    std::uint8_t Charset() const { return FCharset; }
    void SetCharset(std::uint8_t value) { FCharset = value; }
    // A colour value: 0x00BBGGRR, or a system colour (high bit set, low byte its index).
    std::int32_t Color() const { return FColor; }
    void SetColor(std::int32_t value) { FColor = value; }
    std::int32_t Height() const { return FHeight; }
    void SetHeight(std::int32_t value) { FHeight = value; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& value) { FName = value; }
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch value) { FPitch = value; }
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value) { FStyle = value; }
    bool HasStyle(TFontStyle style) const { return (FStyle & (1u << style)) != 0; }

    bool operator==(const TFont&) const = default;

private:
    std::uint8_t FCharset = DefaultCharset;
    std::int32_t FColor = DefaultColor;
    std::int32_t FHeight = DefaultHeight;
    std::string FName = DefaultName;
    TFontPitch FPitch = fpDefault;
    TFontStyles FStyle = 0;
};
