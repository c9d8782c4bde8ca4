// vantrel-tool bmp: facts, --json, --encode, --pam and errors, run as a separate process.
#include "graphics/TBitmap.h"
#include "tool/ToolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace {

// The stored sample images, found under the folder that the build passes in as VANTREL_TEST_DATA.
const std::string Corpus = std::string(VANTREL_TEST_DATA) + "/graphics/corpus/";

using TRun = ToolRun;

std::string Slurp(const std::string& path) { return ReadFileBytes(path); }

std::string Temp(const std::string& name) { return ToolTempPath("vantrel_bmpcmd", name); }

// The arguments go as one string, so the tests wrap each path in single quotes to keep a name with
// spaces, such as "no such file.bmp", as a single argument.
TRun Tool(const std::string& args) { return RunTool("bmp", args); }

}  // namespace

TEST(BmpCommand, PrintsTheFacts)
{
    // The expected size is read from the sample itself, so the check does not fix its byte count.
    const TRun run = Tool("'" + Corpus + "im_rle8.bmp'");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "file:           " + Corpus + "im_rle8.bmp (" +
                           std::to_string(std::filesystem::file_size(Corpus + "im_rle8.bmp")) +
                           " bytes)\n"
                           "width:          13\n"
                           "height:         7\n"
                           "bits per pixel: 8\n"
                           "header size:    40\n"
                           "compression:    BI_RLE8\n"
                           "palette size:   256\n"
                           "top-down:       no\n");
}

TEST(BmpCommand, PrintsMasksForBitFieldImages)
{
    const TRun run = Tool("'" + Corpus + "im_565.bmp'");
    EXPECT_EQ(run.Status, 0) << run.Err;
    // The output is searched rather than compared whole, so only the masks line is pinned down
    // here.
    EXPECT_NE(run.Out.find("masks:          red 0x0000F800 green 0x000007E0 blue 0x0000001F alpha 0x00000000\n"),
              std::string::npos)
        << run.Out;
}

TEST(BmpCommand, JsonCarriesTheSameFacts)
{
    // A sample with a 108-byte header and bit fields, whose JSON carries the masks as hex text
    // with the alpha mask set.
    const TRun run = Tool("'" + Corpus + "gm_32bit_v4.bmp' --json");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const auto j = nlohmann::json::parse(run.Out);
    EXPECT_EQ(j["width"], 13);
    EXPECT_EQ(j["height"], 7);
    EXPECT_EQ(j["bitsPerPixel"], 32);
    EXPECT_EQ(j["headerSize"], 108);
    EXPECT_EQ(j["compression"], "BI_BITFIELDS");
    EXPECT_EQ(j["paletteSize"], 0);
    EXPECT_EQ(j["topDown"], false);
    EXPECT_EQ(j["masks"]["alpha"], "0xFF000000");
}

TEST(BmpCommand, EncodeWritesWhatTheMenuFileCarriesAndPamThePixels)
{
    const std::string bmp = Temp("out.bmp"), pam = Temp("out.pam");
    const TRun run = Tool("'" + Corpus + "im_24bit.bmp' --encode '" + bmp + "' --pam '" + pam + "'");
    ASSERT_EQ(run.Status, 0) << run.Err;
    TBitmap bitmap;
    bitmap.LoadFromFile(Corpus + "im_24bit.bmp");
    // The expected --encode output is what the library's own SaveToBmp makes of the same input, so
    // the tool is checked against the library and not against fixed bytes.
    const std::vector<std::uint8_t> expected = bitmap.SaveToBmp();
    EXPECT_EQ(Slurp(bmp), std::string(expected.begin(), expected.end()));
    // ImageMagick's decode of the same file, in the same PAM layout.
    EXPECT_EQ(Slurp(pam), Slurp(Corpus + "im_24bit.im.pam"));
    std::filesystem::remove(bmp);
    std::filesystem::remove(pam);
}

TEST(BmpCommand, InvalidFileReportsClassAndMessageWithStatus1)
{
    // A PAM file passed as a bitmap is a content error: status 1, an empty stdout, and the error
    // class and message on stderr, prefixed with the command and the path.
    const TRun run = Tool("'" + Corpus + "im_24bit.im.pam'");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "vantrel-tool bmp: " + Corpus + "im_24bit.im.pam: EInvalidGraphic: Bitmap image is not valid: the file does not begin with \"BM\" at offset 0\n");
}

TEST(BmpCommand, MissingFileReportsFOpenErrorWithStatus2)
{
    // A file that cannot be opened gives status 2, not the 1 of bad content, and its message
    // carries the system's reason.
    const TRun run = Tool("'" + Corpus + "no such file.bmp'");
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "vantrel-tool bmp: EFOpenError: Cannot open file \"" + Corpus + "no such file.bmp\". No such file or directory\n");
}

TEST(BmpCommand, WrongArgumentsPrintUsageWithStatus2)
{
    // The cases are no file, two files, --encode without its path, and an unknown flag. Each is
    // held as a std::string by value because the list holds character pointers.
    for (const std::string args : {"", "a.bmp b.bmp", "a.bmp --encode", "a.bmp --frobnicate"}) {
        const TRun run = Tool(args);
        EXPECT_EQ(run.Status, 2) << args;
        EXPECT_EQ(run.Err, "usage: vantrel-tool bmp IN.bmp [--encode OUT.bmp] [--pam OUT.pam] [--json]\n") << args;
    }
}
