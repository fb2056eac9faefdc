#include "platform/http/CurlMulti.h"

#include "platform/http/CurlTransfer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace platform::detail {

namespace {

// Idle connections kept for reuse: more than the transfers a program runs at
// once (the pool's slots and the odd single transfer beside them).
constexpr long kKeptConnections = 64;

CurlMulti* gMulti = nullptr;

// Ties the multi handle to the application object's lifetime.
class MultiHolder : public QObject {
public:
    explicit MultiHolder(QObject* parent) : QObject(parent) {}
    ~MultiHolder() override {
        Multi.reset();
        gMulti = nullptr;
    }
    std::unique_ptr<CurlMulti> Multi;
};

// The notifiers of one socket number libcurl asked us to watch.
struct SocketWatch {
    QSocketNotifier* Read = nullptr;
    QSocketNotifier* Write = nullptr;
    bool WantRead = false;
    bool WantWrite = false;
};

} // namespace

struct CurlMulti::Impl {
    CURLM* Multi = nullptr;
    // TLS sessions and DNS answers shared by every transfer, so that a new
    // connection to a known host resumes its TLS session instead of a full
    // handshake. (Connections themselves are shared by the multi handle.)
    CURLSH* Share = nullptr;
    MultiHolder* Holder = nullptr;
    QTimer Timer;
    std::unordered_map<curl_socket_t, SocketWatch> Watches;
    std::unordered_map<CURL*, CurlTransfer*> Live;
    std::vector<CurlTransfer*> PendingAdds;
    std::vector<std::unique_ptr<CurlTransfer>> Retired;
    std::vector<curl_socket_t> Suspended;
    std::vector<CURL*> SpareEasy;
    bool TimerMissed = false;
    int Inside = 0;

    void SocketAction(curl_socket_t socket, int events, QSocketNotifier* notifier);
    void AfterCurl();
    void Watch(curl_socket_t socket, int what);
    void Unwatch(curl_socket_t socket);
    void Apply(curl_socket_t socket, SocketWatch& watch);
    QSocketNotifier* MakeNotifier(curl_socket_t socket, QSocketNotifier::Type type);

    static int SocketCallback(CURL*, curl_socket_t socket, int what, void* self, void*);
    static int TimerCallback(CURLM*, long timeoutMs, void* self);
};

CurlMulti& CurlMulti::Instance() {
    if (gMulti == nullptr) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) {
            throw std::logic_error("the HTTP layer needs a QCoreApplication");
        }
        static std::once_flag globalInit;
        std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_ALL); });
        auto* holder = new MultiHolder(app);
        holder->Multi.reset(new CurlMulti());
        holder->Multi->FImpl->Holder = holder;
        gMulti = holder->Multi.get();
    }
    return *gMulti;
}

CurlMulti* CurlMulti::Current() {
    return gMulti;
}

CurlMulti::CurlMulti() : FImpl(std::make_unique<Impl>()) {
    Impl* impl = FImpl.get();
    impl->Multi = curl_multi_init();
    if (impl->Multi == nullptr) {
        throw std::runtime_error("libcurl could not make a multi handle");
    }
    curl_multi_setopt(impl->Multi, CURLMOPT_SOCKETFUNCTION, &Impl::SocketCallback);
    curl_multi_setopt(impl->Multi, CURLMOPT_SOCKETDATA, impl);
    curl_multi_setopt(impl->Multi, CURLMOPT_TIMERFUNCTION, &Impl::TimerCallback);
    curl_multi_setopt(impl->Multi, CURLMOPT_TIMERDATA, impl);
    curl_multi_setopt(impl->Multi, CURLMOPT_PIPELINING, static_cast<long>(CURLPIPE_NOTHING));
    // By default the cache of idle connections holds four per transfer
    // running at the moment a connection comes back, so each lull (the last
    // transfers of a burst) closes connections that the next burst opens
    // again. A fixed size keeps every connection of the busiest moment; an
    // idle one still closes after curl's maximum age.
    curl_multi_setopt(impl->Multi, CURLMOPT_MAXCONNECTS, kKeptConnections);
    impl->Share = curl_share_init();
    if (impl->Share == nullptr) {
        curl_multi_cleanup(impl->Multi);
        throw std::runtime_error("libcurl could not make a share handle");
    }
    // Everything runs on the main thread: the share needs no lock functions.
    curl_share_setopt(impl->Share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(impl->Share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    impl->Timer.setSingleShot(true);
    QObject::connect(&impl->Timer, &QTimer::timeout,
                     [impl] { impl->SocketAction(CURL_SOCKET_TIMEOUT, 0, nullptr); });
}

CurlMulti::~CurlMulti() {
    Impl* impl = FImpl.get();
    for (auto& [easy, transfer] : impl->Live) {
        curl_multi_remove_handle(impl->Multi, easy);
        // Its owner frees it later; it must not point at the share by then.
        curl_easy_setopt(easy, CURLOPT_SHARE, nullptr);
        transfer->Detach();
    }
    impl->Live.clear();
    for (const auto& transfer : impl->Retired) {
        curl_multi_remove_handle(impl->Multi, transfer->Easy());
    }
    impl->Retired.clear();
    // After the retired transfers, which give their handles back here.
    for (CURL* easy : impl->SpareEasy) {
        curl_easy_cleanup(easy);
    }
    impl->SpareEasy.clear();
    curl_share_cleanup(impl->Share);
    for (auto& [socket, watch] : impl->Watches) {
        delete watch.Read;
        delete watch.Write;
    }
    impl->Watches.clear();
    curl_multi_cleanup(impl->Multi);
}

void CurlMulti::Add(CurlTransfer* transfer) {
    Impl* impl = FImpl.get();
    curl_easy_setopt(transfer->Easy(), CURLOPT_SHARE, impl->Share);
    impl->Live[transfer->Easy()] = transfer;
    if (impl->Inside > 0) {
        impl->PendingAdds.push_back(transfer);
    } else {
        curl_multi_add_handle(impl->Multi, transfer->Easy());
    }
}

void CurlMulti::Release(std::unique_ptr<CurlTransfer> transfer) {
    if (!transfer) {
        return;
    }
    transfer->Detach();
    CurlMulti* multi = Current();
    if (multi == nullptr) {
        return;
    }
    Impl* impl = multi->FImpl.get();
    if (impl->Live.erase(transfer->Easy()) == 0) {
        return;
    }
    auto pending = std::find(impl->PendingAdds.begin(), impl->PendingAdds.end(), transfer.get());
    if (pending != impl->PendingAdds.end()) {
        impl->PendingAdds.erase(pending);
    } else if (impl->Inside > 0) {
        impl->Retired.push_back(std::move(transfer));
    } else {
        curl_multi_remove_handle(impl->Multi, transfer->Easy());
    }
}

void CurlMulti::Post(std::function<void()> fn) {
    QMetaObject::invokeMethod(FImpl->Holder, std::move(fn), Qt::QueuedConnection);
}

CURL* CurlMulti::TakeEasy() {
    CurlMulti* multi = Current();
    if (multi == nullptr || multi->FImpl->SpareEasy.empty()) {
        return curl_easy_init();
    }
    CURL* easy = multi->FImpl->SpareEasy.back();
    multi->FImpl->SpareEasy.pop_back();
    return easy;
}

void CurlMulti::GiveBackEasy(CURL* easy) {
    if (easy == nullptr) {
        return;
    }
    CurlMulti* multi = Current();
    if (multi == nullptr ||
        multi->FImpl->SpareEasy.size() >= static_cast<std::size_t>(kKeptConnections)) {
        curl_easy_cleanup(easy);
        return;
    }
    // A reset keeps the handle's buffers but none of its options (the share
    // stays; Add sets it anyway). Connections live in the multi handle.
    curl_easy_reset(easy);
    multi->FImpl->SpareEasy.push_back(easy);
}

void CurlMulti::Impl::SocketAction(curl_socket_t socket, int events, QSocketNotifier* notifier) {
    if (Inside > 0) {
        // An event handler runs a nested event loop while libcurl is on the
        // stack: come back once it has returned, and keep the level-triggered
        // notifier quiet until then.
        if (notifier != nullptr) {
            notifier->setEnabled(false);
            Suspended.push_back(socket);
        } else {
            TimerMissed = true;
        }
        return;
    }
    int running = 0;
    ++Inside;
    curl_multi_socket_action(Multi, socket, events, &running);
    --Inside;
    AfterCurl();
}

void CurlMulti::Impl::AfterCurl() {
    for (const auto& transfer : Retired) {
        curl_multi_remove_handle(Multi, transfer->Easy());
    }
    Retired.clear();
    for (CurlTransfer* transfer : PendingAdds) {
        curl_multi_add_handle(Multi, transfer->Easy());
    }
    PendingAdds.clear();
    for (curl_socket_t socket : Suspended) {
        auto found = Watches.find(socket);
        if (found != Watches.end()) {
            Apply(socket, found->second);
        }
    }
    Suspended.clear();
    if (TimerMissed) {
        TimerMissed = false;
        Timer.start(0);
    }

    struct Finished {
        CURL* Easy;
        std::uint64_t Serial;
        CURLcode Result;
    };
    std::vector<Finished> finished;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
            auto found = Live.find(message->easy_handle);
            if (found != Live.end()) {
                finished.push_back(
                    {message->easy_handle, found->second->Serial(), message->data.result});
            }
        }
    }
    for (const Finished& done : finished) {
        // An owner may have given up or replaced other transfers meanwhile.
        auto found = Live.find(done.Easy);
        if (found == Live.end() || found->second->Serial() != done.Serial) {
            continue;
        }
        CurlTransfer* transfer = found->second;
        Live.erase(found);
        curl_multi_remove_handle(Multi, done.Easy);
        if (CurlTransferOwner* owner = transfer->Owner()) {
            owner->Done(*transfer, done.Result);
        }
    }
}

QSocketNotifier* CurlMulti::Impl::MakeNotifier(curl_socket_t socket, QSocketNotifier::Type type) {
    auto* notifier = new QSocketNotifier(socket, type);
    const int events = type == QSocketNotifier::Read ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
    QObject::connect(notifier, &QSocketNotifier::activated, Holder,
                     [this, socket, events, notifier] { SocketAction(socket, events, notifier); });
    return notifier;
}

void CurlMulti::Impl::Apply(curl_socket_t socket, SocketWatch& watch) {
    if (watch.WantRead && watch.Read == nullptr) {
        watch.Read = MakeNotifier(socket, QSocketNotifier::Read);
    }
    if (watch.WantWrite && watch.Write == nullptr) {
        watch.Write = MakeNotifier(socket, QSocketNotifier::Write);
    }
    if (watch.Read != nullptr) {
        watch.Read->setEnabled(watch.WantRead);
    }
    if (watch.Write != nullptr) {
        watch.Write->setEnabled(watch.WantWrite);
    }
}

void CurlMulti::Impl::Watch(curl_socket_t socket, int what) {
    SocketWatch& watch = Watches[socket];
    watch.WantRead = (what & CURL_POLL_IN) != 0;
    watch.WantWrite = (what & CURL_POLL_OUT) != 0;
    Apply(socket, watch);
}

void CurlMulti::Impl::Unwatch(curl_socket_t socket) {
    // The notifiers stay, disabled, for the next socket of the same number:
    // libcurl drops and takes up the sockets of kept-alive connections with
    // every transfer, and making notifiers anew each time costs more than
    // the transfer itself. (A notifier may also be the one whose signal is
    // running now.)
    auto found = Watches.find(socket);
    if (found != Watches.end()) {
        found->second.WantRead = false;
        found->second.WantWrite = false;
        Apply(socket, found->second);
    }
}

int CurlMulti::Impl::SocketCallback(CURL*, curl_socket_t socket, int what, void* self, void*) {
    auto* impl = static_cast<Impl*>(self);
    if (what == CURL_POLL_REMOVE) {
        impl->Unwatch(socket);
    } else {
        impl->Watch(socket, what);
    }
    return 0;
}

int CurlMulti::Impl::TimerCallback(CURLM*, long timeoutMs, void* self) {
    auto* impl = static_cast<Impl*>(self);
    if (timeoutMs < 0) {
        impl->Timer.stop();
    } else {
        impl->Timer.start(static_cast<int>(timeoutMs));
    }
    return 0;
}

} // namespace platform::detail
