// vantrel-tool bmp IN.bmp [--encode OUT.bmp] [--pam OUT.pam] [--json]
// Decodes IN with the project's BMP decoder and prints what its headers state; optionally writes
// the re-encoded image (the bytes a menu file carries after the image size) and the decoded
// pixels as a PAM file (TUPLTYPE RGB_ALPHA) for comparison with other tools.
#include "base/Exception.h"
#include "graphics/TBitmap.h"
#include "graphics/TBmpDecoder.h"
#include "graphics/TBmpInfo.h"
#include "tool/TToolCommands.h"
#include "tool/TToolIo.h"
#include "tool/TToolText.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Printed alone on every usage error, which returns status 2, and as the first line of the help
// text.
const char* const Usage = "usage: vantrel-tool bmp IN.bmp [--encode OUT.bmp] [--pam OUT.pam] [--json]\n";

// Run returns 0 right after this, so --help or -h ends parsing wherever it appears, even after
// arguments that would be errors.
void PrintHelp()
{
    std::cout << Usage
              << "Decodes IN.bmp with the designer's BMP decoder and prints what its headers state\n"
                 "(--json: as one JSON document). --encode writes the image as the designer stores it\n"
                 "in a menu file; --pam writes the decoded pixels as a PAM file (RGB_ALPHA, top row\n"
                 "first) for comparison with other programs. IN \"-\" is standard input; one of the\n"
                 "outputs may be \"-\", standard output, and the report then goes to standard error.\n"
                 "Exit status: 0 done; 1 the image is not valid; 2 wrong usage, or a file that cannot\n"
                 "be opened, read or written.\n";
}

// Hands the vector's bytes to TToolIo::Write as a character view over the same storage, under the
// command name "bmp"; path may be "-".
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    TToolIo::Write("bmp", path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// netpbm PAM, 8 bits a sample, RGB_ALPHA, top row first.
std::vector<std::uint8_t> ToPam(const TBitmap& bitmap)
{
    // Width and height are written in decimal, e.g. a 16x8 image gives "WIDTH 16\nHEIGHT 8"; DEPTH
    // 4 matches the four samples pushed for each pixel below.
    const std::string header = "P7\nWIDTH " + std::to_string(bitmap.Width) + "\nHEIGHT " +
                               std::to_string(bitmap.Height) + "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    std::vector<std::uint8_t> out(header.begin(), header.end());
    // Reserved after the header is copied in, so the pixel loop adds four bytes per pixel without
    // reallocating.
    out.reserve(out.size() + bitmap.Pixels.size() * 4);
    // Each pixel is read as alpha in the top byte, then red, green and blue, and is reordered to
    // PAM's R, G, B, A; e.g. 0x80FF4020 becomes FF 40 20 80.
    for (const std::uint32_t p : bitmap.Pixels) {
        out.push_back(static_cast<std::uint8_t>(p >> 16));
        out.push_back(static_cast<std::uint8_t>(p >> 8));
        out.push_back(static_cast<std::uint8_t>(p));
        out.push_back(static_cast<std::uint8_t>(p >> 24));
    }
    return out;
}

// Always ten characters, upper case and zero padded: digits fill positions 9 down to 2, four bits
// at a time, so 0xF800 gives "0x0000F800".
std::string Hex(std::uint32_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x00000000";
    for (int i = 9; i >= 2; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = digits[value & 0xF];
    return text;
}

int Run(const std::vector<std::string>& args)
{
    // A repeated --encode or --pam replaces the earlier path; only one input is taken.
    std::optional<std::string> in, encodePath, pamPath;
    bool json = false;
    // --encode or --pam as the last argument, a second input, or an unknown option all fall to the
    // final branch and return 2.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            PrintHelp();
            return 0;
        } else if (a == "--json") {
            json = true;
        } else if ((a == "--encode" || a == "--pam") && i + 1 < args.size()) {
            (a == "--encode" ? encodePath : pamPath) = args[++i];
        } else if ((a == "-" || (!a.empty() && a[0] != '-')) && !in) {
            in = a;
        } else {
            std::cerr << Usage;
            return 2;
        }
    }
    if (!in) {
        std::cerr << Usage;
        return 2;
    }
    // Both images on standard output would mix their bytes, so that combination is refused before
    // anything is read.
    if (encodePath && pamPath && TToolIo::IsStandard(*encodePath) && TToolIo::IsStandard(*pamPath)) {
        std::cerr << "vantrel-tool bmp: only one output can be standard output (\"-\")\n" << Usage;
        return 2;
    }
    // The help text states that the report moves to standard error when either image goes to
    // standard output.
    std::ostream& report = TToolIo::Report((encodePath && TToolIo::IsStandard(*encodePath))
                                           || (pamPath && TToolIo::IsStandard(*pamPath)));

    // Reading happens before the try below, so the status-1 handler covers only decoding.
    const std::vector<std::uint8_t> bytes = TToolIo::IsStandard(*in) ? [] {
        const std::string read = TToolIo::Read("-");
        return std::vector<std::uint8_t>(read.begin(), read.end());
    }() : TBmpDecoder::ReadFile(*in);
    TBitmap bitmap;
    TBmpInfo info;
    try {
        // Decode fills bitmap with the pixels and returns what the headers state.
        info = TBmpDecoder::Decode(bytes, bitmap);
    } catch (const Exception& e) {
        std::cerr << "vantrel-tool bmp: " << TToolText::FileNameText(*in) << ": " << e.ClassName() << ": " << e.what()
                  << "\n";
        return 1;
    }
    // The images are written before the report is printed.
    if (encodePath)
        WriteFile(*encodePath, bitmap.SaveToBmp());
    if (pamPath)
        WriteFile(*pamPath, ToPam(bitmap));

    if (json) {
        nlohmann::ordered_json j;
        j["file"] = TToolText::FileNameText(*in);
        // fileSize is the number of bytes actually read, while sizeField is the size the header
        // claims, so the two can differ.
        j["fileSize"] = bytes.size();
        j["sizeField"] = info.FileSize;
        j["pixelOffset"] = info.PixelOffset;
        j["headerSize"] = info.HeaderSize;
        j["width"] = info.Width;
        j["height"] = info.Height;
        j["bitsPerPixel"] = info.BitsPerPixel;
        j["compression"] = TBmpInfo::CompressionName(info.Compression);
        j["imageSize"] = info.ImageSize;
        j["colorsUsed"] = info.ColorsUsed;
        j["paletteSize"] = info.PaletteSize;
        j["topDown"] = info.TopDown;
        j["masks"] = {{"red", Hex(info.RedMask)}, {"green", Hex(info.GreenMask)}, {"blue", Hex(info.BlueMask)},
                      {"alpha", Hex(info.AlphaMask)}};
        j["transparentColor"] = Hex(bitmap.TransparentColor());
        // error_handler_t::replace substitutes invalid UTF-8, e.g. in a file name, instead of
        // throwing from dump.
        report << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    } else {
        report << "file:           " << TToolText::FileNameText(*in) << " (" << bytes.size() << " bytes)\n"
                  << "width:          " << info.Width << "\n"
                  << "height:         " << info.Height << "\n"
                  << "bits per pixel: " << info.BitsPerPixel << "\n"
                  << "header size:    " << info.HeaderSize << "\n"
                  << "compression:    " << TBmpInfo::CompressionName(info.Compression) << "\n"
                  << "palette size:   " << info.PaletteSize << "\n"
                  << "top-down:       " << (info.TopDown ? "yes" : "no") << "\n";
        // The text form shows masks only for 16 and 32 bits per pixel; the JSON form always
        // includes them.
        if (info.BitsPerPixel == 16 || info.BitsPerPixel == 32)
            report << "masks:          red " << Hex(info.RedMask) << " green " << Hex(info.GreenMask) << " blue "
                      << Hex(info.BlueMask) << " alpha " << Hex(info.AlphaMask) << "\n";
    }
    return 0;
}

// Built during static initialisation, which registers "bmp" with its description and Run.
const TToolCommands::Registration registration("bmp", "decode a BMP file, print its facts, re-encode it", Run);

}  // namespace
