#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

// The program's application object. An exception that escapes an event
// handler ends there instead of ending the program: it is logged, goes to
// OnException and the event counts as not handled. The program ends when
// its main window accepts a close, whatever other windows are still open.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& Argc, char** Argv);

    std::function<void(const std::string& Message)> OnException;
    void SetMainWindow(QWidget* Window) { FMainWindow = Window; }

    bool notify(QObject* Receiver, QEvent* Event) override;

private:
    QPointer<QWidget> FMainWindow;
};
