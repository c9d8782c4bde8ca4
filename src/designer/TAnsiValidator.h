#pragma once
// Accepts a text only when the ANSI code page can hold every character of it and its bytes
// fit the limit: a character the code page lacks is refused where it is typed or pasted.
#include <QValidator>

class TAnsiCodec;

class TAnsiValidator : public QValidator {
    Q_OBJECT
public:
    TAnsiValidator(const TAnsiCodec& codec, int maxBytes, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;

private:
    const TAnsiCodec& FCodec;
    int FMaxBytes;
};
