// Saving a pair of files as one transaction: both are written completely before either target
// changes; when the second fails, the first keeps (or gets back) its previous contents; nothing
// is left behind in the folder either way.
#include "base/EFCreateError.h"
#include "base/EWriteError.h"
#include "stream/TSaveTransaction.h"
#include "stream/TStream.h"
#include "support/ChildProcess.h"
#include "support/TmpfsMount.h"
#include "support/FileContents.h"
#include "support/SystemCallFault.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TSaveTransaction::TWriteFunction Writes(const std::string& bytes)
{
    return [bytes](TStream& stream) { stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())); };
}

// What a failed save reported: the class and the message.
template <class Body> std::string Failure(Body&& body)
{
    try {
        body();
        return "";
    } catch (const Exception& e) {
        return std::string(e.ClassName()) + ": " + e.what();
    }
}

class SaveTransaction : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "vantrel-pair-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
        fs::permissions(Folder, fs::perms(0755));
        Menu = Folder / "pair.pum";
        Project = Folder / "pair.mp";
        WriteAll(Menu, "previous menu");
        WriteAll(Project, "previous project");
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(Folder, fs::perms(0755), ignored);
        fs::remove_all(Folder, ignored);
    }

    // The pair as Save project writes it: the menu file first, then the project file.
    void AddPair(TSaveTransaction& save, const std::string& menu = "new menu",
                 const std::string& project = "new project")
    {
        save.Add(Menu.string(), Writes(menu));
        save.Add(Project.string(), Writes(project));
    }

    fs::path Folder;
    fs::path Menu;
    fs::path Project;
};

TEST_F(SaveTransaction, BothFilesAreReplaced)
{
    TSaveTransaction save;
    AddPair(save);
    EXPECT_EQ(save.Commit(), std::vector<std::string>{});
    EXPECT_EQ(ReadAll(Menu), "new menu");
    EXPECT_EQ(ReadAll(Project), "new project");
    EXPECT_EQ(Entries(Folder), (std::set<std::string>{"pair.mp", "pair.pum"}));
}

// A project file that cannot be written stops the save before the menu file changes.
TEST_F(SaveTransaction, ProjectFileRefusedBeforeAnythingChanges)
{
    const std::string project = Project.string();
    // A folder or a named pipe in the project file's place: refused whoever saves.
    for (const char* kind : {"folder", "pipe"}) {
        SCOPED_TRACE(kind);
        fs::remove_all(Project);
        if (std::string(kind) == "folder")
            fs::create_directories(Project);
        else
            ASSERT_EQ(mkfifo(Project.c_str(), 0644), 0);
        TSaveTransaction save;
        AddPair(save);
        const std::string failure = Failure([&] { (void)save.Commit(); });
        EXPECT_EQ(failure.rfind("EFCreateError: Cannot create file \"" + project + "\".", 0), 0u) << failure;
        EXPECT_EQ(ReadAll(Menu), "previous menu");
        EXPECT_EQ(Entries(Folder), (std::set<std::string>{"pair.mp", "pair.pum"}));
    }
}

// chmod 444 stops only an ordinary user: root may write any file.
TEST_F(SaveTransaction, ReadOnlyProjectFileAsAnOrdinaryUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "changing owners and users needs root";
    ASSERT_EQ(chown(Folder.c_str(), ChildProcess::kNobody, ChildProcess::kNobody), 0);
    ASSERT_EQ(chown(Menu.c_str(), ChildProcess::kNobody, ChildProcess::kNobody), 0);
    ASSERT_EQ(chown(Project.c_str(), ChildProcess::kNobody, ChildProcess::kNobody), 0);
    ASSERT_EQ(chmod(Project.c_str(), 0444), 0);
    const ChildProcess::Outcome outcome = ChildProcess::Run(
        [&]() -> std::string {
            TSaveTransaction save;
            AddPair(save);
            const std::string failure = Failure([&] { (void)save.Commit(); });
            const std::string expected =
                "EFCreateError: Cannot create file \"" + Project.string() + "\". " + std::strerror(EACCES);
            return failure == expected ? "" : "reported: " + failure;
        },
        ChildProcess::kNobody);
    if (outcome.CannotSwitch)
        GTEST_SKIP() << "cannot switch to the unprivileged user";
    EXPECT_EQ(outcome.Failure, "");
    EXPECT_EQ(ReadAll(Menu), "previous menu");
    EXPECT_EQ(ReadAll(Project), "previous project");
    EXPECT_EQ(Entries(Folder), (std::set<std::string>{"pair.mp", "pair.pum"}));
}

// The menu file's previous version, kept until the project file is in place, cannot be removed
// afterwards: the save is done, and the note names the kept file and the reason.
TEST_F(SaveTransaction, PreviousVersionThatCannotBeRemovedIsReported)
{
    SystemCallFault::Scope faults;
    SystemCallFault::FailUnlink(".pair.pum.", EBUSY);
    TSaveTransaction save;
    AddPair(save);
    const std::vector<std::string> notes = save.Commit();
    EXPECT_EQ(ReadAll(Menu), "new menu");
    EXPECT_EQ(ReadAll(Project), "new project");
    std::set<std::string> names = Entries(Folder);
    ASSERT_EQ(names.size(), 3u);
    names.erase("pair.pum");
    names.erase("pair.mp");
    const std::string kept = *names.begin();
    EXPECT_EQ(kept.rfind(".pair.pum.", 0), 0u) << kept;
    EXPECT_EQ(ReadAll(Folder / kept), "previous menu");
    EXPECT_EQ(notes, std::vector<std::string>{Menu.string() + " was saved; its previous version could not be removed: " +
                                              (Folder / kept).string() + " (" + std::strerror(EBUSY) + ")"});
}

// A disk with room for the menu file but not for the project file.
TEST(SaveTransactionOnTmpfs, FullDiskKeepsBothFiles)
{
    TmpfsMount disk("size=64k");
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();
    const fs::path menu = disk.Path() / "pair.pum";
    const fs::path project = disk.Path() / "pair.mp";
    WriteAll(menu, "previous menu");
    WriteAll(project, "previous project");
    TSaveTransaction save;
    save.Add(menu.string(), Writes(std::string(8000, 'm')));
    save.Add(project.string(), Writes(std::string(100000, 'p')));
    EXPECT_EQ(Failure([&] { (void)save.Commit(); }), "EWriteError: Cannot write " + project.string() + ": " +
                                                   std::strerror(ENOSPC) + ". The file was left as it was.");
    EXPECT_EQ(ReadAll(menu), "previous menu");
    EXPECT_EQ(ReadAll(project), "previous project");
    EXPECT_EQ(Entries(disk.Path()), (std::set<std::string>{"pair.mp", "pair.pum"}));
}

// The project file fails only as it is put in place, after the menu file was: the menu file gets
// its previous contents back, whether it was replaced (a kept hard link is renamed back), written
// in place (a file with two links; the kept contents are written back) or new (it is removed).
TEST_F(SaveTransaction, ProjectFileFailingLastPutsTheMenuFileBack)
{
    for (const char* menuKind : {"replaced", "in place", "new"}) {
        SCOPED_TRACE(menuKind);
        const std::string kind = menuKind;
        fs::remove_all(Project);
        WriteAll(Project, "previous project");
        const fs::path link = Folder / "link.pum";
        if (kind == "in place")
            fs::create_hard_link(Menu, link);
        if (kind == "new")
            fs::remove(Menu);
        struct stat before {};
        stat(Menu.c_str(), &before);
        TSaveTransaction save;
        AddPair(save);
        save.Prepare();
        // The project file turns into a folder (with something in it) after the preparation.
        fs::remove(Project);
        fs::create_directories(Project / "inside");
        const std::string failure = Failure([&] { (void)save.Commit(); });
        EXPECT_EQ(failure.rfind("EWriteError: Cannot write " + Project.string() + ": ", 0), 0u) << failure;
        std::set<std::string> expected {"pair.mp"};
        if (kind != "new") {
            EXPECT_EQ(ReadAll(Menu), "previous menu");
            struct stat after {};
            ASSERT_EQ(stat(Menu.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            expected.insert("pair.pum");
        }
        if (kind == "in place") {
            EXPECT_EQ(ReadAll(link), "previous menu");
            expected.insert("link.pum");
        }
        EXPECT_EQ(Entries(Folder), expected);
        fs::remove(link);
        fs::remove_all(Project);
        WriteAll(Menu, "previous menu");
    }
}

}  // namespace
