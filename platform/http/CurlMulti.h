#pragma once

#include <functional>
#include <memory>

#include <curl/curl.h>

namespace platform::detail {

class CurlTransfer;

// The one libcurl multi handle of the main thread. Its sockets are watched by
// QSocketNotifiers and its timer is a single-shot QTimer, so transfers move
// on only while the Qt event loop runs; nothing here blocks. It lives as long
// as the QCoreApplication.
//
// libcurl must not be re-entered from its own callbacks. While it runs, adding
// or giving up a transfer is deferred until it has returned; callbacks of a
// transfer given up meanwhile end that transfer.
class CurlMulti {
public:
    // Throws std::logic_error when there is no QCoreApplication.
    static CurlMulti& Instance();
    // The instance if it exists, else nullptr (after the application ended).
    static CurlMulti* Current();

    ~CurlMulti();
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

    // Starts a transfer; its owner hears of the end through Done.
    void Add(CurlTransfer* transfer);
    // Gives a transfer up (running or not) and frees it; no Done follows.
    static void Release(std::unique_ptr<CurlTransfer> transfer);
    // Runs fn from the event loop later (never inside the caller).
    void Post(std::function<void()> fn);

    // An easy handle with every option at its default: one a finished
    // transfer gave back when there is one (making and freeing a handle per
    // request costs more than resetting one), else a new one. nullptr when
    // libcurl has no memory left.
    static CURL* TakeEasy();
    // Takes back the handle of a transfer that is not (or no longer) in the
    // multi handle, and frees it when there is no multi handle any more or
    // enough are kept.
    static void GiveBackEasy(CURL* easy);

    struct Impl;

private:
    CurlMulti();
    std::unique_ptr<Impl> FImpl;
};

} // namespace platform::detail
