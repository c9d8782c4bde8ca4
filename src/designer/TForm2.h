#pragma once
// The About box: a fixed dialog with a short user's guide in an editable, wrapping text field.
// A fresh box is made for every showing, so edits to the text never outlive it.
#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* owner = nullptr);

    // The guide, one entry per line of the text field.
    static QStringList GuideLines();

    QPlainTextEdit* Memo1 = nullptr;
};
