// What the saves do beyond writing the files, seen as the user sees it: under a file-size limit
// the designer (as a child process, with the signal at its default) survives, reports "File too
// large" and keeps the design and the files, new or written in place; a previous version that
// cannot be removed after Save project is reported in a warning once the save is done, and so is
// one that an interrupted save left.
#include "DesignerTestSupport.h"
#include "FileDialogAnswer.h"
#include "designer/TApplication.h"
#include "support/SystemCallFault.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace DesignerTest;

namespace {

// The argument that makes this program the child that saves under the limit.
constexpr char kChildFlag[] = "--save-under-file-size-limit";
// The limit: far below the menu file of the design that the child saves.
constexpr rlim_t kLimitBytes = 2048;
constexpr int kItems = 150;

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Answers a question before files are replaced, should Save project ask one, with Replace.
std::unique_ptr<ModalAnswer> AnswerReplaceQuestion()
{
    return std::make_unique<ModalAnswer>(
        [](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            for (QAbstractButton* button : box->buttons())
                if (button->text().remove('&').startsWith("Replace") || box->buttonRole(button) == QMessageBox::YesRole) {
                    button->click();
                    return;
                }
            box->reject();
        },
        false, "QMessageBox",
        [](QWidget* w) { return qobject_cast<QMessageBox*>(w)->text().contains("already exist"); });
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The existing menu file (larger than the limit, with a second hard link, so written in place)
// that the child saves over, and its contents.
const char* const kLinkedMenu = "old.pum";
const char* const kSecondLink = "old-link.pum";
const QByteArray kOldMenu(3000, 'o');

// The child: the designer's application object and window; Save project of a design larger than
// the limit as new files, then Save menu over an existing file. Prints what went wrong and
// returns 1, or returns 0.
int SaveUnderLimit(int argc, char** argv, const QString& folder)
{
    TApplication application(argc, argv);
    TMainForm form;
    form.show();
    for (int i = 0; i < kItems; ++i)
        AddNode(form, Root(form), "Item " + std::to_string(i) + " with a caption long enough to fill the file");
    const std::string outline = Dump(Root(form));
    const QStringList before = Entries(folder);
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    QStringList problems;
    const auto save = [&](QAction* command, const QString& file, const QString& expected) {
        ModalAnswer report(PressOk, false, "QMessageBox", IsReport);
        const auto replace = AnswerReplaceQuestion();
        FileDialogAnswer answer(file);
        command->trigger();
        if (!answer.Answered())
            problems << command->text() + ": the file dialog did not show";
        if (!report.Answered())
            problems << command->text() + ": no error was reported";
        if (report.Text() != expected)
            problems << command->text() + ": reported \"" + report.Text() + "\", not \"" + expected + "\"";
        if (Entries(folder) != before)
            problems << command->text() + ": the folder holds " + Entries(folder).join(", ");
        if (!form.Unsaved())
            problems << command->text() + ": the design counts as saved";
        if (Dump(Root(form)) != outline || form.State().DesignMenu()->Items()->Count() != kItems)
            problems << command->text() + ": the design changed";
    };
    save(form.N2, folder + "/big.mp", "Cannot write " + folder + "/big.pum: " + tooLarge + ".");
    const QString linked = folder + "/" + kLinkedMenu;
    save(form.Savemenu1, linked, "Cannot write " + linked + ": " + tooLarge + ". The file was left as it was.");
    if (ReadBytes(linked) != kOldMenu || ReadBytes(folder + "/" + kSecondLink) != kOldMenu)
        problems << "the existing menu file changed";
    for (const QString& problem : problems)
        std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
    return problems.isEmpty() ? 0 : 1;
}

// Runs this program as the child under the file-size limit, with SIGXFSZ at its default as a
// shell would leave it. Returns "" when it exited with 0, else how it ended and what it printed.
QString RunChildUnderLimit(const QString& folder)
{
    int output[2];
    if (pipe(output) != 0)
        return "cannot make a pipe";
    const QByteArray folderBytes = QFile::encodeName(folder);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return "cannot fork";
    if (child == 0) {
        dup2(output[1], STDERR_FILENO);
        close(output[0]);
        close(output[1]);
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = kLimitBytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        execl("/proc/self/exe", "SaveOutcome_test", kChildFlag, folderBytes.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (waitpid(child, &status, WNOHANG) != child) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            close(output[0]);
            return "the child did not end within two minutes";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    QByteArray printed;
    char buffer[512];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, got);
    close(output[0]);
    if (WIFSIGNALED(status))
        return QString("the designer was ended by signal %1 (%2)").arg(WTERMSIG(status)).arg(strsignal(WTERMSIG(status)));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QString("the child exited with %1: %2").arg(WEXITSTATUS(status)).arg(QString::fromLocal8Bit(printed));
    return QString();
}

}  // namespace

class SaveOutcomeTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
    }
    void cleanup()
    {
        SystemCallFault::Clear();
        form.reset();
        folder.reset();
    }

    void designerSurvivesAFileSizeLimitAndKeepsTheDesign()
    {
        WriteBytes(folder->path() + "/" + kLinkedMenu, kOldMenu);
        QVERIFY(link(QFile::encodeName(folder->path() + "/" + kLinkedMenu).constData(),
                     QFile::encodeName(folder->path() + "/" + kSecondLink).constData()) == 0);
        QCOMPARE(RunChildUnderLimit(folder->path()), QString());
    }

    void previousVersionThatCannotBeRemovedIsShownAfterTheSave()
    {
        form = std::make_unique<TMainForm>();
        form->show();
        AddNode(*form, Root(*form), "File");
        AddNode(*form, Root(*form), "Edit");
        const QString project = folder->path() + "/shop.mp";
        const QString menu = folder->path() + "/shop.pum";
        WriteBytes(project, "old project");
        WriteBytes(menu, "old menu");
        SystemCallFault::FailUnlink(".shop.pum.", EBUSY);

        bool savedWhenShown = false;
        QString titleWhenShown;
        ModalAnswer note(
            [&](QWidget* w) {
                savedWhenShown = !form->Unsaved();
                titleWhenShown = form->windowTitle();
                PressOk(w);
            },
            false, "QMessageBox", [](QWidget* w) { return w->objectName() == "SaveNote"; });
        const auto replace = AnswerReplaceQuestion();
        FileDialogAnswer answer(project);
        form->N2->trigger();
        QVERIFY(answer.Answered());
        QTRY_VERIFY_WITH_TIMEOUT(note.Answered(), 20000);

        QStringList names = Entries(folder->path());
        QCOMPARE(names.size(), 3);
        names.removeAll("shop.mp");
        names.removeAll("shop.pum");
        QCOMPARE(names.size(), 1);
        const QString kept = names.front();
        QVERIFY2(kept.startsWith(".shop.pum."), qPrintable(kept));
        QFile keptFile(folder->path() + "/" + kept);
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), QByteArray("old menu"));
        QCOMPARE(note.Title(), QString("Vantrel"));
        QCOMPARE(note.Text(), menu + " was saved; its previous version could not be removed: " + folder->path() + "/" + kept +
                                  " (" + QString::fromLocal8Bit(std::strerror(EBUSY)) + ").");
        // The save counts as done: shown after the command, over a window that says so.
        QVERIFY(savedWhenShown);
        QCOMPARE(titleWhenShown, QString("Vantrel - shop.mp"));
    }

    void previousVersionLeftByAnInterruptedSaveIsShownAfterTheSave()
    {
        form = std::make_unique<TMainForm>();
        form->show();
        AddNode(*form, Root(*form), "File");
        const QString project = folder->path() + "/shop.mp";
        const QString menu = folder->path() + "/shop.pum";
        const QString left = ".shop.pum.~vantrel-old-Left01";
        WriteBytes(project, "old project");
        WriteBytes(menu, "old menu");
        WriteBytes(folder->path() + "/" + left, "older menu");

        ModalAnswer note([](QWidget* w) { PressOk(w); }, false, "QMessageBox",
                         [](QWidget* w) { return w->objectName() == "SaveNote"; });
        const auto replace = AnswerReplaceQuestion();
        FileDialogAnswer answer(project);
        form->N2->trigger();
        QVERIFY(answer.Answered());
        QTRY_VERIFY_WITH_TIMEOUT(note.Answered(), 20000);
        QCOMPARE(note.Text(), "An interrupted save left the previous version of shop.pum as " + left + ".");
        // Never removed: it may be the one copy of the menu that matches an older project.
        QCOMPARE(Entries(folder->path()), (QStringList{left, "shop.mp", "shop.pum"}));
        QFile kept(folder->path() + "/" + left);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("older menu"));
    }

private:
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TMainForm> form;
};

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kChildFlag) == 0) {
        int childArgc = 1;
        return SaveUnderLimit(childArgc, argv, QFile::decodeName(argv[2]));
    }
    TApplication application(argc, argv);
    SaveOutcomeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SaveOutcome_test.moc"
