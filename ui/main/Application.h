#pragma once

#include <QApplication>

#include <functional>
#include <string>

// The program's application object. An exception that escapes an event
// handler ends there instead of ending the program: it goes to OnException
// (or, while none is set, to the event log) and the event counts as not
// handled.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& Argc, char** Argv);

    std::function<void(const std::string& Message)> OnException;

    bool notify(QObject* Receiver, QEvent* Event) override;
};
