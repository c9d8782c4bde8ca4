// The helper program beside the running one: found in the executable's folder, run with its
// arguments passed word for word, its exit status returned; a missing one is named.
#include "base/EFOpenError.h"
#include "platform/THelperProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The suite runs in build/tests/; the tool it runs as a helper is build/vantrel-tool.
std::string Tool() { return THelperProgram::Beside("../vantrel-tool"); }

TEST(HelperProgram, FoundBesideTheRunningProgram)
{
    EXPECT_TRUE(THelperProgram::Exists(Tool())) << Tool();
#ifndef _WIN32
    EXPECT_TRUE(fs::equivalent(Tool(), VANTREL_TOOL));
#endif
    EXPECT_FALSE(THelperProgram::Exists(THelperProgram::Beside("no-such-helper")));
    // A folder is no program.
    EXPECT_FALSE(THelperProgram::Exists(THelperProgram::Beside("..")));
}

TEST(HelperProgram, ArgumentsArriveWordForWordAndTheExitStatusReturns)
{
    // Blanks, quotes and backslashes survive the trip (Windows file names hold no quotes and end
    // in no blank, and there a backslash separates folders).
#ifdef _WIN32
    const std::string folderName = "two words\\and\\x  y";
    const std::string fileName = "a  file.pum";
#else
    const std::string folderName = "two words\\ \"and\" \\\\\" back\\";
    const std::string fileName = "\"a\"\t file\\.pum";
#endif
    const fs::path folder = fs::temp_directory_path()
        / ("vantrel-helper-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    const fs::path file = folder / folderName / fileName;
    fs::create_directories(file.parent_path());
    fs::copy_file(VANTREL_TEST_DATA "/files/example.pum", file);
    const std::string path = file.string();

    EXPECT_EQ(THelperProgram::Run(Tool(), { "check", path }), 0) << path;
    EXPECT_EQ(THelperProgram::Run(Tool(), { "check", path, "--project" }), 1); // a menu is no project
    EXPECT_EQ(THelperProgram::Run(Tool(), { "check", path + ".pum" }), 2); // no such file
    EXPECT_EQ(THelperProgram::Run(Tool(), { "check" }), 2); // usage
    fs::remove_all(folder);
}

TEST(HelperProgram, MissingProgramIsNamed)
{
    const std::string missing = THelperProgram::Beside("no-such-helper");
    try {
        THelperProgram::Run(missing, {});
        FAIL() << "ran a missing program";
    } catch (const EFOpenError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
}

} // namespace
