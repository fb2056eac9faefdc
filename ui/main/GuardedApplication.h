#pragma once

#include <QApplication>

#include <functional>
#include <string>

// The program's application object: an error that an event handler lets
// escape is handed to OnException (the main window shows it, or files it
// in automatic mode) instead of ending the program.
class TGuardedApplication : public QApplication {
public:
    TGuardedApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}

    bool notify(QObject* Receiver, QEvent* Event) override;

    std::function<void(const std::string& Message)> OnException;
};
