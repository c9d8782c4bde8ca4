#pragma once
// The application object. Whatever exception an event handler lets through ends here, in the
// default error report: a message box with the exception's text, after which the program goes on.
#include <QApplication>

#include <exception>

class QWidget;

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The default error report for the exception being handled (call it from a catch block).
    static void ShowException(std::exception_ptr error, QWidget* parent = nullptr);
    // The text that the report shows for an exception.
    static QString MessageOf(std::exception_ptr error);
};
