// The designer's command line: which arguments are options, which are files, and what the options
// print.
#include "designer/TDesignerCommandLine.h"

#include <QTest>

using TAction = TDesignerCommandLine::TAction;
// Registers TAction with Qt's meta-type system, so that it can be a column type in addColumn and
// be read back by QFETCH.
Q_DECLARE_METATYPE(TAction)

class DesignerCommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void arguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<TAction>("action");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("nothing") << QStringList{} << TAction::Open << QStringList{};
        QTest::newRow("a file") << QStringList{"shop.mp"} << TAction::Open << QStringList{"shop.mp"};
        QTest::newRow("two files stay two") << QStringList{"a.mp", "b.pum"} << TAction::Open
                                            << QStringList{"a.mp", "b.pum"};
        QTest::newRow("--help") << QStringList{"--help"} << TAction::Help << QStringList{};
        // An option anywhere wins over the files: even after "shop.mp", -h gives Help with an
        // empty file list.
        QTest::newRow("-h after a file") << QStringList{"shop.mp", "-h"} << TAction::Help << QStringList{};
        QTest::newRow("Windows' /?") << QStringList{"/?"} << TAction::Help << QStringList{};
        QTest::newRow("--version") << QStringList{"--version"} << TAction::Version << QStringList{};
        QTest::newRow("-v") << QStringList{"-v"} << TAction::Version << QStringList{};
        // "--" ends the options, so an argument after it is a file even when it reads like an
        // option.
        QTest::newRow("a file named --help after --")
            << QStringList{"--", "--help"} << TAction::Open << QStringList{"--help"};
        // Only the first "--" is the marker; a second one is taken as a file named "--".
        QTest::newRow("-- once, then a file named --")
            << QStringList{"--", "--"} << TAction::Open << QStringList{"--"};
        // Only the listed options count; any other argument that starts with a dash is a file
        // name.
        QTest::newRow("other dashes are files") << QStringList{"-x.pum"} << TAction::Open << QStringList{"-x.pum"};
    }

    void arguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(TAction, action);
        QFETCH(QStringList, files);
        const TDesignerCommandLine commandLine(arguments);
        QCOMPARE(commandLine.Action(), action);
        QCOMPARE(commandLine.Files(), files);
    }

    void texts()
    {
        const QString help = TDesignerCommandLine({"--help"}).Text();
        QVERIFY(help.startsWith("Usage: vantrel [FILE]\n"));
        QVERIFY(help.contains("--version"));
        QVERIFY(help.endsWith('\n'));
        // VANTREL_VERSION is joined to the adjacent literals at compile time, so it must expand to
        // a string literal.
        QCOMPARE(TDesignerCommandLine({"--version"}).Text(), QStringLiteral("vantrel " VANTREL_VERSION "\n"));
    }
};

// A QCoreApplication is enough here: the command line needs no widgets.
QTEST_GUILESS_MAIN(DesignerCommandLineTest)
#include "DesignerCommandLine_test.moc"
