// Every file the tool writes goes through the protected save: a file-size limit (with SIGXFSZ at
// its default, as a shell leaves it) and a full disk are ordinary write errors that leave an
// existing output file as it was, replaced or written in place (a file with a second hard link).
#include "support/FileContents.h"
#include "support/TmpfsMount.h"
#include "tool/ToolRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs `vantrel-tool COMMAND ARGS` through the shell with the file-size limit set (0: none) and
// SIGXFSZ at its default. Status -1 means that the tool was ended by a signal.
ToolRun RunToolLimited(const std::string& command, const std::string& args, rlim_t limit)
{
    const std::string out = ToolTempPath("vantrel_saveout", command + "_stdout.txt");
    const std::string err = ToolTempPath("vantrel_saveout", command + "_stderr.txt");
    const std::string line = "exec '" + std::string(VANTREL_TOOL) + "' " + command + " " + args + " >'" + out +
                             "' 2>'" + err + "'";
    ToolRun run;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return run;
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        if (limit > 0) {
            rlimit value {};
            getrlimit(RLIMIT_FSIZE, &value);
            value.rlim_cur = limit;
            setrlimit(RLIMIT_FSIZE, &value);
        }
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (WIFSIGNALED(status))
        run.Err = "ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")\n";
    run.Out = ReadFileBytes(out);
    run.Err += ReadFileBytes(err);
    fs::remove(out);
    fs::remove(err);
    return run;
}

// A name quoted for the shell.
std::string Quoted(const std::string& name)
{
    std::string quoted(1, '\'');
    quoted.append(name);
    quoted.push_back('\'');
    return quoted;
}

// Inputs whose outputs take several kilobytes: the text form of a menu of 400 items, that menu
// built, and a 64 x 64 bitmap of 24 bits a pixel.
class ToolInputs {
public:
    ToolInputs()
    {
        std::string pattern = (fs::temp_directory_path() / "vantrel-tool-inputs-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        Folder = pattern;
        std::string text = "object TPopupMenu\n";
        for (int i = 0; i < 400; ++i)
            text += "  object TMenuItem\n    Caption = \"Item " + std::to_string(i) + " of the long menu\"\n  end\n";
        text += "end\n";
        WriteAll(Text(), text);
        Built = RunToolLimited("build", Quoted(Text()) + " -o " + Quoted(Menu()), 0).Status == 0;
        std::string bmp = "BM";
        const auto put32 = [&bmp](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bmp.push_back(static_cast<char>(v >> (8 * i)));
        };
        const std::uint32_t pixels = 64 * 64 * 3;
        put32(54 + pixels);
        put32(0);
        put32(54);
        put32(40);
        put32(64);
        put32(64);
        put32(1 | (24u << 16));  // planes, bits per pixel
        put32(0);                // no compression
        put32(pixels);
        put32(2835);
        put32(2835);
        put32(0);
        put32(0);
        for (std::uint32_t i = 0; i < pixels; ++i)
            bmp.push_back(static_cast<char>(i * 7));
        WriteAll(Bitmap(), bmp);
    }
    ~ToolInputs()
    {
        std::error_code ignored;
        if (!Folder.empty())
            fs::remove_all(Folder, ignored);
    }
    std::string Text() const { return (Folder / "long.txt").string(); }
    std::string Menu() const { return (Folder / "long.pum").string(); }
    std::string Bitmap() const { return (Folder / "image.bmp").string(); }

    fs::path Folder;
    bool Built = false;
};

// A command that writes OUT, with its arguments for an output file.
struct Output {
    const char* Name;
    const char* Command;
    std::string (*Args)(const ToolInputs& inputs, const std::string& out);
};

const Output kOutputs[] = {
    {"build -o", "build", [](const ToolInputs& in, const std::string& out) { return Quoted(in.Text()) + " -o " + Quoted(out); }},
    {"dump -o", "dump", [](const ToolInputs& in, const std::string& out) { return Quoted(in.Menu()) + " -o " + Quoted(out); }},
    {"bmp --encode", "bmp",
     [](const ToolInputs& in, const std::string& out) { return Quoted(in.Bitmap()) + " --encode " + Quoted(out); }},
    {"check --save", "check",
     [](const ToolInputs& in, const std::string& out) { return Quoted(in.Menu()) + " --save " + Quoted(out); }},
};

// Each output, over an existing file, replaced and in place.
template <class Check> void ForEachOutput(const ToolInputs& inputs, const fs::path& folder, const std::string& old, Check check)
{
    const fs::path target = folder / "out.bin";
    const fs::path link = folder / "link.bin";
    for (const Output& output : kOutputs) {
        for (const bool inPlace : {false, true}) {
            SCOPED_TRACE(std::string(output.Name) + (inPlace ? ", in place" : ", replaced"));
            fs::remove(target);
            fs::remove(link);
            WriteAll(target, old);
            if (inPlace)
                fs::create_hard_link(target, link);
            check(output.Command, output.Args(inputs, target.string()));
            EXPECT_TRUE(ReadAll(target) == old) << "the file changed: " << ReadAll(target).size() << " bytes";
            if (inPlace) {
                EXPECT_TRUE(ReadAll(link) == old) << "its second link changed";
            }
        }
    }
    fs::remove(target);
    fs::remove(link);
}

TEST(SaveOutputs, FileSizeLimitIsAWriteErrorThatKeepsTheOutputFile)
{
    const ToolInputs inputs;
    ASSERT_TRUE(inputs.Built);
    std::string pattern = (fs::temp_directory_path() / "vantrel-tool-limit-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    // The existing file is larger than the limit too; every new output is larger still.
    const std::string old(3000, 'o');
    ForEachOutput(inputs, folder, old, [&](const char* command, const std::string& args) {
        const ToolRun run = RunToolLimited(command, args, 2048);
        EXPECT_EQ(run.Status, 2) << run.Err;
        const std::string reported = run.Out + run.Err;
        EXPECT_NE(reported.find(": " + std::string(std::strerror(EFBIG)) + ". The file was left as it was."),
                  std::string::npos)
            << reported;
        std::set<std::string> names {"out.bin"};
        if (fs::exists(folder / "link.bin"))
            names.insert("link.bin");
        EXPECT_EQ(Entries(folder), names);
    });
    // Without the limit the same commands write their files.
    for (const Output& output : kOutputs) {
        SCOPED_TRACE(output.Name);
        const fs::path target = folder / "out.bin";
        WriteAll(target, old);
        const ToolRun run = RunToolLimited(output.Command, output.Args(inputs, target.string()), 0);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_GT(fs::file_size(target), 2048u);
    }
    fs::remove_all(folder);
}

TEST(SaveOutputs, FullDiskIsAWriteErrorThatKeepsTheOutputFile)
{
    const ToolInputs inputs;
    ASSERT_TRUE(inputs.Built);
    TmpfsMount disk("size=256k");
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();
    const std::string old = "the previous output";
    ForEachOutput(inputs, disk.Path(), old, [&](const char* command, const std::string& args) {
        // Everything left on the disk is taken, down to the last page.
        const fs::path filler = disk.Path() / "filler";
        const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        close(fd);
        const ToolRun run = RunToolLimited(command, args, 0);
        EXPECT_EQ(run.Status, 2) << run.Err;
        const std::string reported = run.Out + run.Err;
        EXPECT_NE(reported.find(": " + std::string(std::strerror(ENOSPC)) + ". The file was left as it was."),
                  std::string::npos)
            << reported;
        std::set<std::string> names {"filler", "out.bin"};
        if (fs::exists(disk.Path() / "link.bin"))
            names.insert("link.bin");
        EXPECT_EQ(Entries(disk.Path()), names);
        fs::remove(filler);
    });
}


// The previous version of an output that an interrupted save left under its marked name is named
// on standard error by each command that writes a file, and kept; the save itself succeeds.
TEST(SaveOutputs, PreviousVersionLeftByAnInterruptedSaveIsNamed)
{
    const ToolInputs inputs;
    ASSERT_TRUE(inputs.Built);
    const fs::path target = inputs.Folder / "out.bin";
    const fs::path left = inputs.Folder / ".out.bin.~vantrel-old-Left01";
    WriteAll(left, "older output");
    for (const Output& output : kOutputs) {
        SCOPED_TRACE(output.Name);
        WriteAll(target, "previous output");
        const ToolRun run = RunToolLimited(output.Command, output.Args(inputs, target.string()), 0);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "vantrel-tool " + std::string(output.Command) +
                               ": An interrupted save left the previous version of out.bin as " + left.filename().string() +
                               "\n");
        EXPECT_NE(ReadAll(target), "previous output");
    }
    EXPECT_EQ(ReadAll(left), "older output");
}

}  // namespace
