#pragma once
// What the designer's command line asks for: `vantrel [FILE]` opens the design FILE (what the main
// window's OpenArguments does with the rest), `vantrel --help` and `vantrel --version` print their
// text and end. An argument after `--` is a file whatever it starts with.
#include <QString>
#include <QStringList>

class TDesignerCommandLine {
public:
    enum class TAction { Open, Help, Version };

    explicit TDesignerCommandLine(const QStringList& arguments);

    TAction Action() const { return FAction; }
    // The files to open (none for Help and Version).
    const QStringList& Files() const { return FFiles; }
    // The text that Help or Version prints, with its final line end.
    QString Text() const;

private:
    TAction FAction = TAction::Open;
    QStringList FFiles;
};
