/*
 * Passes events on to Qt and logs an escaping std::exception before telling OnException;
 * exceptions of other types still propagate.
 */
#include "ui/main/GuardedApplication.h"

#include "foundation/Logging.h"

bool TGuardedApplication::notify(QObject* Receiver, QEvent* Event) {
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception& Error) {
        GetLog().Add(std::string("Exception: ") + Error.what());
        if (OnException)
            OnException(Error.what());
        return false;
    }
}
