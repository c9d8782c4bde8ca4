#pragma once
// Answers to the designer's file dialogs in the window tests: what the dialog showed, and the
// name chosen in it.
#include "DesignerTestSupport.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QStringList>

namespace DesignerTest {

// What a file dialog showed when it opened.
struct DialogSeen {
    QString Object;      // "SaveDialog" or "OpenDialog"
    QString Title;
    QStringList Filters;
    QString FilterShown; // what the filter box shows
    QString FileName;    // the file name field's text
    QStringList Selected; // the files selected in its list
    QString Suffix;
    QString Folder;
    bool ConfirmOverwrite = true;
    QFileDialog::FileMode Mode = QFileDialog::ExistingFile;
    QFileDialog::AcceptMode Accept = QFileDialog::AcceptOpen;
};

// Answers the next file dialog: records its settings, then chooses fileName (typed into its
// file name field) or, for an empty name, cancels. Asked whether to replace existing files
// ("... already exists" from the dialog itself, or the command's "... already exist(s).
// Replace ...?" after it), it answers replace: Yes, else No or Cancel.
class FileDialogAnswer {
public:
    explicit FileDialogAnswer(const QString& fileName, bool replace = true)
        : FQuestion(
              [this, replace](QWidget* w) {
                  auto* box = qobject_cast<QMessageBox*>(w);
                  ReplaceAsked = true;
                  ReplaceQuestion = box->text();
                  for (QAbstractButton* button : box->buttons())
                      ReplaceButtons << button->text();
                  const bool no = box->button(QMessageBox::No) != nullptr;
                  Press(replace ? QMessageBox::Yes : no ? QMessageBox::No : QMessageBox::Cancel)(box);
              },
              false, "QMessageBox",
              [](QWidget* box) {
                  const QString text = qobject_cast<QMessageBox*>(box)->text();
                  return text.contains("already exist") && text.contains("eplace");
              }),
          FAnswer(
              [this, fileName, replace](QWidget* w) {
                  auto* dialog = qobject_cast<QFileDialog*>(w);
                  QVERIFY(dialog);
                  auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
                  QVERIFY(edit);
                  Seen.Object = dialog->objectName();
                  Seen.Title = dialog->windowTitle();
                  Seen.Filters = dialog->nameFilters();
                  if (auto* box = dialog->findChild<QComboBox*>("fileTypeCombo"))
                      Seen.FilterShown = box->currentText();
                  Seen.FileName = edit->text();
                  if (auto* list = dialog->findChild<QListView*>("listView"))
                      for (const QModelIndex& row : list->selectionModel()->selectedRows())
                          Seen.Selected << row.data().toString();
                  Seen.Suffix = dialog->defaultSuffix();
                  Seen.Folder = dialog->directory().absolutePath();
                  Seen.ConfirmOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
                  Seen.Mode = dialog->fileMode();
                  Seen.Accept = dialog->acceptMode();
                  if (fileName.isEmpty()) {
                      dialog->reject();
                      return;
                  }
                  edit->setText(fileName);
                  QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
                  // A dialog that refused the name stays open: close it so the test goes on.
                  if (dialog->isVisible()) {
                      Refused = true;
                      dialog->reject();
                  }
              },
              false, "QFileDialog")
    {
    }
    bool Answered() const { return FAnswer.Answered(); }
    DialogSeen Seen;
    bool Refused = false;
    bool ReplaceAsked = false;
    QString ReplaceQuestion;    // the question's text
    QStringList ReplaceButtons; // and its buttons' texts, in the box's order

private:
    ModalAnswer FQuestion;
    ModalAnswer FAnswer;
};

} // namespace DesignerTest
