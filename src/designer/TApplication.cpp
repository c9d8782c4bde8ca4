#include "designer/TApplication.h"

#include "base/Exception.h"
#include "platform/TFileSizeSignal.h"

#include <QMessageBox>
#include <QWidget>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName("Vantrel");
    // A file-size limit makes a save fail as a write ("File too large", the file left as it was)
    // instead of ending the designer and losing the unsaved design.
    TFileSizeSignal::Ignore();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception(), activeWindow());
        return true;
    }
}

QString TApplication::MessageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return QString::fromStdString(e.Message());
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void TApplication::ShowException(std::exception_ptr error, QWidget* parent)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), MessageOf(error), QMessageBox::Ok, parent);
    box.exec();
}
