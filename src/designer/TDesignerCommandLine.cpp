/*
 * Splits the command-line arguments into an action and the files to open, and gives the text that
 * the Help and Version actions print.
 */
#include "designer/TDesignerCommandLine.h"

TDesignerCommandLine::TDesignerCommandLine(const QStringList& arguments)
{
    // Options are recognised only until "--". From then on every argument, "-h" included, is a
    // file.
    bool options = true;
    for (const QString& argument : arguments) {
        if (options && argument == QStringLiteral("--")) {
            options = false;
        } else if (options && (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")
                               || argument == QStringLiteral("/?"))) {
            // The first help or version option wins and drops any files gathered so far, so
            // ["a.mp", "-v"] gives Version with no files.
            FAction = TAction::Help;
            FFiles.clear();
            return;
        } else if (options && (argument == QStringLiteral("--version") || argument == QStringLiteral("-v"))) {
            FAction = TAction::Version;
            FFiles.clear();
            return;
        } else {
            // Any other argument, an unknown option such as "-x" included, is kept as a file.
            FFiles.append(argument);
        }
    }
}

QString TDesignerCommandLine::Text() const
{
    // Every action other than Version, Open included, gets the usage text.
    if (FAction == TAction::Version)
        return QStringLiteral("vantrel " VANTREL_VERSION "\n");
    return QStringLiteral("Usage: vantrel [FILE]\n"
                          "The popup menu designer. FILE, a project (*.mp) or a menu file (*.pum), is opened\n"
                          "when the window appears.\n"
                          "\n"
                          "  -h, --help     show this help and exit\n"
                          "  -v, --version  show the version and exit\n"
                          "  --             the next argument is a file, even if it starts with -\n"
                          "\n"
                          "vantrel-tool checks, lints, dumps, builds and renders menu files from the command line.\n");
}
