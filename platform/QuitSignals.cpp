/*
 * Carries SIGTERM and SIGHUP from the signal handler to the Qt event loop over a socket pair: the
 * handler writes to one end, and a notifier on the other calls the stored function.
 */
#include "platform/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// The write end the signal handler uses.
volatile sig_atomic_t gWriteEnd = -1;

void OnSignal(int) {
    // The interrupted code may be about to read errno, so write must not change it.
    const int Saved = errno;
    const char Byte = 1;
    // A full pipe needs nothing more: a quit is already waiting.
    [[maybe_unused]] const ssize_t Written = write(gWriteEnd, &Byte, 1);
    errno = Saved;
}

struct TQuitPipe {
    TQuitPipe() {
        // Non-blocking, so that a full buffer cannot stall the signal handler and the emptying
        // loop below ends.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, Ends) != 0)
            throw std::runtime_error("Cannot create the signal pipe");
        gWriteEnd = Ends[0];
        // Lives as long as the application object.
        auto* Notifier =
            new QSocketNotifier(Ends[1], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(Notifier, &QSocketNotifier::activated, [this] {
            char Buffer[16];
            // Several signals may have left bytes; taking them together makes one call.
            while (read(Ends[1], Buffer, sizeof Buffer) > 0) {
            }
            if (Handler)
                Handler();
        });
        struct sigaction Action = {};
        Action.sa_handler = OnSignal;
        sigemptyset(&Action.sa_mask);
        Action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &Action, nullptr);
        sigaction(SIGHUP, &Action, nullptr);
    }
    int Ends[2] = {-1, -1};
    std::function<void()> Handler;
};

} // namespace

void SetQuitSignalHandler(std::function<void()> Handler) {
    static TQuitPipe Pipe;
    Pipe.Handler = std::move(Handler);
}

} // namespace platform
