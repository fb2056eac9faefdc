#include "ui/main/Application.h"

#include "foundation/Logging.h"

#include <exception>

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception& Error) {
        GetLog().Add(std::string("Exception: ") + Error.what());
        if (OnException)
            OnException(Error.what());
    }
    return false;
}
