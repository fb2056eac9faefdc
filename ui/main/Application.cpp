#include "ui/main/Application.h"

#include "foundation/Logging.h"

#include <QEvent>

#include <exception>

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
    try {
        const bool Result = QApplication::notify(Receiver, Event);
        // A close the main window accepted ends the program; a close it
        // refused (hiding in the tray, a question first) does not.
        if (Event->type() == QEvent::Close && Receiver == FMainWindow && Event->isAccepted())
            QCoreApplication::quit();
        return Result;
    } catch (const std::exception& Error) {
        GetLog().Add(std::string("Exception: ") + Error.what());
        if (OnException)
            OnException(Error.what());
    }
    return false;
}
