/*
 * Runs a small HTTP server on its own thread, where one ppoll loop serves listeners and
 * connections. Accept makes a Connection, ReadAvailable fills its In, Progress turns a complete
 * request into a queue of Steps through Answer and Lookup, and Flush sends what the steps put into
 * Out. A connection from the SOCKS port passes through Socks first. The test's thread adds routes
 * and reads the log under Mutex, while connections belong to the server thread until it is joined.
 * Ports, listeners and the TLS context are set before that thread starts, so they are read without
 * a lock.
 */
#include "tests/support/HttpTestServer.h"

#include "tests/support/HttpTestTls.h"
#include "tests/support/HttpTestWire.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;
using wire::Step;

struct Listener {
    int Fd = -1;
    std::string Address;
    bool Socks = false;
};

// State of one client, advanced by Progress as far as input, output and timers allow. Nothing in
// it is locked, as the server thread alone uses it while running.
struct Connection {
    int Fd = -1;
    SSL* Ssl = nullptr;
    int Id = 0;
    std::string LocalAddress;
    bool SocksPhase = false;
    // 0 awaits the method offer, 1 the login, 2 the connect request.
    int SocksStage = 0;
    std::string SocksTarget, SocksUser;
    std::string In;
    std::string Out;
    // Bytes of Out before OutPos are already sent; Flush resets both once all has gone.
    std::size_t OutPos = 0;
    std::deque<Step> Steps;
    // Set from Answer until the steps have run out, when KeepAlive decides whether the connection
    // goes on.
    bool Responding = false;
    bool KeepAlive = true;
    bool Stalled = false;
    bool Waiting = false;
    Clock::time_point WakeAt;
    // TLS may need to write even while reading, so Run then polls for POLLOUT although Out may be
    // empty.
    bool SslWantsWrite = false;
    // Only noted when reading ends, so that requests already in In still get their answers.
    bool PeerClosed = false;
    // Marks the connection for removal at the end of the loop pass; Drop then frees its handles.
    bool Dead = false;
};

// Returns a non-blocking listening socket, or -1 with errno in error. On success error is left
// alone, so callers check the result first.
int ListenOn(const std::string& address, int port, int& error) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    const int yes = 1;
    // Lets a server bind a port again while old connections on it linger in TIME_WAIT, which a
    // fixed Options::Port relies on.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 512) != 0) {
        // Saved before close, which may change errno.
        error = errno;
        close(fd);
        return -1;
    }
    return fd;
}

// Tells which port the system chose when ListenOn was given port 0.
int PortOf(int fd) {
    sockaddr_in addr{};
    socklen_t length = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    return ntohs(addr.sin_port);
}

} // namespace

struct HttpTestServer::Impl {
    explicit Impl(Options options);
    ~Impl();

    void Run();
    void Accept(const Listener& listener);
    void ReadAvailable(Connection& c);
    void Flush(Connection& c);
    void Progress(Connection& c);
    bool Socks(Connection& c);
    void Answer(Connection& c, HttpTestRequest request);
    HttpTestResponse Lookup(const HttpTestRequest& request);
    void Drop(Connection& c);

    Options Opts;
    std::vector<Listener> Listeners;
    int Port = 0;
    int SocksPort = 0;
    bool OtherHost = false;
    int WakeFd = -1;
    SSL_CTX* Ctx = nullptr;
    std::thread Thread;
    bool Stopping = false; // written under Mutex, read by the thread through WakeFd

    // Guards Stopping, Routes, Log and Accepted, the members both threads touch while the server
    // runs.
    mutable std::mutex Mutex;
    std::map<std::string, HttpTestHandler> Routes;
    std::vector<HttpTestRequest> Log;
    int Accepted = 0;

    std::vector<std::unique_ptr<Connection>> Connections; // the thread's own
};

HttpTestServer::Impl::Impl(Options options) : Opts(std::move(options)) {
    // A client that hangs up while we write must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    if (Opts.Tls) {
        Ctx = NewTestServerContext();
    }
    // Both addresses must share one port. The system picks it for the first, and if it turns out
    // to be taken on the second, both are given up and another is tried, up to 20 times.
    for (int attempt = 0; attempt < 20 && Port == 0; ++attempt) {
        int error = 0;
        const int first = ListenOn("127.0.0.1", Opts.Port, error);
        if (first < 0) {
            throw std::runtime_error("test server: cannot listen on 127.0.0.1");
        }
        const int port = PortOf(first);
        const int second = ListenOn("127.0.0.2", port, error);
        if (second < 0 && error == EADDRINUSE && Opts.Port == 0) {
            close(first);
            continue;
        }
        Port = port;
        Listeners.push_back({first, "127.0.0.1", false});
        if (second >= 0) {
            OtherHost = true;
            Listeners.push_back({second, "127.0.0.2", false});
        }
    }
    if (Port == 0) {
        throw std::runtime_error("test server: no port free on both loopback addresses");
    }
    if (Opts.Socks5) {
        int error = 0;
        const int fd = ListenOn("127.0.0.1", 0, error);
        if (fd < 0) {
            throw std::runtime_error("test server: cannot listen for SOCKS");
        }
        SocksPort = PortOf(fd);
        Listeners.push_back({fd, "127.0.0.1", true});
    }
    WakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Started last, because Run reads the listeners, WakeFd and Ctx at once.
    Thread = std::thread([this] { Run(); });
}

HttpTestServer::Impl::~Impl() {
    {
        std::lock_guard lock(Mutex);
        // The flag is set before the wake-up is written, so the thread, once woken, finds it on
        // its next pass.
        Stopping = true;
    }
    const std::uint64_t one = 1;
    (void)!write(WakeFd, &one, sizeof one);
    // After the join nothing else uses the connections or sockets, so they can be released without
    // the lock.
    Thread.join();
    for (auto& c : Connections) {
        Drop(*c);
    }
    for (const Listener& listener : Listeners) {
        close(listener.Fd);
    }
    close(WakeFd);
    SSL_CTX_free(Ctx);
}

void HttpTestServer::Impl::Run() {
    std::vector<pollfd> fds;
    for (;;) {
        {
            std::lock_guard lock(Mutex);
            if (Stopping) {
                return;
            }
        }
        fds.clear();
        // The order of entries matters: WakeFd, then the listeners, then the connections. The
        // results below are matched to their owners by position alone.
        fds.push_back({WakeFd, POLLIN, 0});
        for (const Listener& listener : Listeners) {
            fds.push_back({listener.Fd, POLLIN, 0});
        }
        // The earliest wake-up of a waiting answer, to the nanosecond: a
        // delay is kept as given, not rounded up to the next millisecond.
        std::optional<Clock::time_point> wakeAt;
        for (const auto& c : Connections) {
            short events = POLLIN;
            if (c->OutPos < c->Out.size() || c->SslWantsWrite) {
                events |= POLLOUT;
            }
            fds.push_back({c->Fd, events, 0});
            if (c->Waiting && (!wakeAt || c->WakeAt < *wakeAt)) {
                wakeAt = c->WakeAt;
            }
        }
        timespec wait{};
        if (wakeAt) {
            // A moment already past gives 0, so ppoll returns at once. 1,500,000,000 ns become 1 s
            // and 500,000,000 ns.
            const auto ns = std::max<std::int64_t>(
                0, std::chrono::duration_cast<std::chrono::nanoseconds>(*wakeAt - Clock::now())
                       .count());
            wait.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
            wait.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        }
        // Without a waiting answer the timeout is null and ppoll sleeps until there is traffic or
        // the destructor writes to WakeFd.
        if (ppoll(fds.data(), fds.size(), wakeAt ? &wait : nullptr, nullptr) < 0 &&
            errno != EINTR) {
            return;
        }
        std::size_t index = 1;
        for (const Listener& listener : Listeners) {
            if (fds[index++].revents & POLLIN) {
                Accept(listener);
            }
        }
        // Accept may have appended connections since the poll set was built. With three listeners
        // and two polled connections, fds holds 6 entries and index is 4, so known is 2 and newer
        // ones are not matched with foreign results.
        const std::size_t known = fds.size() - index;
        for (std::size_t i = 0; i < known; ++i) {
            Connection& c = *Connections[i];
            const short revents = fds[index + i].revents;
            if (revents & (POLLIN | POLLHUP | POLLERR)) {
                ReadAvailable(c);
            }
            if (revents & POLLOUT) {
                // An SSL_read that stopped because it had to write must be called again now that
                // the socket is writable.
                if (c.Ssl != nullptr && c.SslWantsWrite) {
                    ReadAvailable(c);
                }
                Flush(c);
            }
            // Called even without an event, since a wait may have run out.
            Progress(c);
        }
        for (std::size_t i = known; i < Connections.size(); ++i) {
            Progress(*Connections[i]);
        }
        // Removal waits until here, because erasing inside the loop would shift connections
        // against their poll entries.
        std::erase_if(Connections, [this](const std::unique_ptr<Connection>& c) {
            if (c->Dead) {
                Drop(*c);
                return true;
            }
            return false;
        });
    }
}

void HttpTestServer::Impl::Accept(const Listener& listener) {
    // The listener is non-blocking, so this takes all pending clients and ends when accept4 fails.
    for (;;) {
        const int fd = accept4(listener.Fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        const int yes = 1;
        // Without this, small writes might be held back and joined, which would spoil answers
        // meant to trickle.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto c = std::make_unique<Connection>();
        c->Fd = fd;
        c->LocalAddress = listener.Address;
        c->SocksPhase = listener.Socks;
        {
            std::lock_guard lock(Mutex);
            c->Id = ++Accepted;
        }
        // SOCKS clients begin with a plain-text exchange; Socks attaches TLS once that is over.
        if (Ctx != nullptr && !listener.Socks) {
            c->Ssl = SSL_new(Ctx);
            SSL_set_fd(c->Ssl, fd);
            SSL_set_accept_state(c->Ssl);
        }
        Connections.push_back(std::move(c));
    }
}

// Reads until the socket would block. For TLS this matters, as OpenSSL may hold decrypted bytes
// that poll on the socket cannot report.
void HttpTestServer::Impl::ReadAvailable(Connection& c) {
    char buffer[16384];
    c.SslWantsWrite = false;
    for (;;) {
        if (c.Ssl != nullptr) {
            const int n = SSL_read(c.Ssl, buffer, sizeof buffer);
            if (n > 0) {
                c.In.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            const int error = SSL_get_error(c.Ssl, n);
            if (error == SSL_ERROR_WANT_READ) {
                return;
            }
            if (error == SSL_ERROR_WANT_WRITE) {
                c.SslWantsWrite = true;
                return;
            }
            // OpenSSL's error queue belongs to the thread, so an entry left behind could distort
            // SSL_get_error for another connection.
            ERR_clear_error();
            c.PeerClosed = true;
            return;
        }
        const ssize_t n = recv(c.Fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            c.In.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return;
        }
        c.PeerClosed = true;
        return;
    }
}

// Sends as much of Out as the socket takes. The rest stays in place, and Run asks for POLLOUT
// while OutPos is short of the end.
void HttpTestServer::Impl::Flush(Connection& c) {
    while (c.OutPos < c.Out.size()) {
        const char* data = c.Out.data() + c.OutPos;
        const std::size_t size = c.Out.size() - c.OutPos;
        if (c.Ssl != nullptr) {
            const int n = SSL_write(c.Ssl, data, static_cast<int>(size));
            if (n > 0) {
                c.OutPos += static_cast<std::size_t>(n);
                continue;
            }
            const int error = SSL_get_error(c.Ssl, n);
            // The retry has to offer the same bytes. That holds because Progress adds no further
            // step to Out before it is drained.
            if (error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ) {
                c.SslWantsWrite = error == SSL_ERROR_WANT_WRITE;
                return;
            }
            ERR_clear_error();
            c.Dead = true;
            return;
        }
        // MSG_NOSIGNAL covers this call only; SSL_write does its own socket writes, for which the
        // constructor ignores SIGPIPE.
        const ssize_t n = send(c.Fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            c.OutPos += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return;
        }
        c.Dead = true;
        return;
    }
    c.Out.clear();
    c.OutPos = 0;
}

// Moves the connection on until it needs input, a writable socket or time. The order of the checks
// is the protocol: pending output goes first, then a running wait, then the next step, and a new
// request is looked at only when the answer before it is finished.
void HttpTestServer::Impl::Progress(Connection& c) {
    while (!c.Dead) {
        if (c.SocksPhase) {
            // While this phase lasts, replies in Out are sent by Run on POLLOUT, not from here.
            if (!Socks(c)) {
                break;
            }
            continue;
        }
        if (c.OutPos < c.Out.size()) {
            Flush(c);
            if (c.OutPos < c.Out.size()) {
                break;
            }
            continue;
        }
        if (c.Waiting) {
            if (Clock::now() < c.WakeAt) {
                break;
            }
            c.Waiting = false;
        }
        if (!c.Steps.empty()) {
            Step step = std::move(c.Steps.front());
            c.Steps.pop_front();
            switch (step.What) {
            case Step::Send:
                c.Out += step.Data;
                break;
            case Step::Wait:
                c.Waiting = true;
                // The pause counts from when the socket has taken the bytes before it, since a
                // step runs only with Out empty.
                c.WakeAt = Clock::now() + step.Duration;
                break;
            case Step::Close:
                // Data of earlier steps has been handed to the socket by now, so closing does not
                // cut it off.
                c.Dead = true;
                break;
            case Step::Stall:
                c.Stalled = true;
                // Dropping the remaining steps leaves the connection silent; it stays open until
                // the client closes it.
                c.Steps.clear();
                break;
            }
            continue;
        }
        if (c.Stalled) {
            c.Dead = c.PeerClosed;
            break;
        }
        if (c.Responding) {
            c.Responding = false;
            // Checked only after the last step, so the whole answer is out before the connection
            // closes.
            if (!c.KeepAlive) {
                c.Dead = true;
                break;
            }
        }
        if (auto request = wire::ParseRequest(c.In)) {
            Answer(c, std::move(*request));
            continue;
        }
        // No complete request is left, so a client that has closed can send no more and the
        // connection ends.
        c.Dead = c.PeerClosed;
        break;
    }
}

// Fills in what is known of the connection, logs the request, then queues the answer's steps;
// Progress sends them.
void HttpTestServer::Impl::Answer(Connection& c, HttpTestRequest request) {
    request.LocalAddress = c.LocalAddress;
    request.Connection = c.Id;
    request.SocksTarget = c.SocksTarget;
    request.SocksUser = c.SocksUser;
    request.TlsResumed = c.Ssl != nullptr && SSL_session_reused(c.Ssl) == 1;
    {
        std::lock_guard lock(Mutex);
        // Logged before the handler runs, so a client that has its answer finds the request in
        // Requests().
        Log.push_back(request);
    }
    HttpTestResponse response;
    const bool proxied = request.Target.find("://") != std::string::npos;
    if (proxied && !Opts.ProxyUser.empty() &&
        request.Header("Proxy-Authorization") !=
            "Basic " + wire::Base64(Opts.ProxyUser + ":" + Opts.ProxyPassword)) {
        response = HttpTestResponse::Text("proxy login required");
        response.Status = 407;
        response.Headers.emplace_back("Proxy-Authenticate", "Basic realm=\"proxy\"");
    } else {
        response = Lookup(request);
    }
    bool keepAlive = true;
    const auto steps = wire::BuildSteps(request, response, keepAlive);
    c.Steps.assign(steps.begin(), steps.end());
    c.KeepAlive = keepAlive;
    c.Responding = true;
}

// Finds the handler under the lock but calls it after release, so a handler may use Route or
// Requests without deadlock. It runs on the server thread, so a slow one holds up all connections.
HttpTestResponse HttpTestServer::Impl::Lookup(const HttpTestRequest& request) {
    HttpTestHandler handler;
    {
        std::lock_guard lock(Mutex);
        auto exact = Routes.find(request.Path);
        if (exact != Routes.end()) {
            handler = exact->second;
        } else {
            std::size_t best = 0;
            for (const auto& [path, route] : Routes) {
                // For "/a/b/c", "/a*" matches with length 2 and "/a/b*" with 4, so the latter
                // wins. The >= lets a bare "*", of length 0, match when nothing better has.
                if (!path.empty() && path.back() == '*' && path.size() - 1 >= best &&
                    request.Path.compare(0, path.size() - 1, path, 0, path.size() - 1) == 0) {
                    best = path.size() - 1;
                    handler = route;
                }
            }
        }
    }
    if (!handler) {
        HttpTestResponse missing = HttpTestResponse::Text("not found");
        missing.Status = 404;
        return missing;
    }
    return handler(request);
}

// RFC 1928 (and RFC 1929 for the login), CONNECT only; afterwards the
// connection carries HTTP (or TLS) as if the client had come straight here.
bool HttpTestServer::Impl::Socks(Connection& c) {
    auto& in = c.In;
    auto byte = [&in](std::size_t i) { return static_cast<unsigned char>(in[i]); };
    // The offer is a version byte, a count and that many methods. Until all have arrived, false is
    // returned and In stays untouched for the next try.
    if (c.SocksStage == 0) {
        if (in.size() < 2 || in.size() < 2u + byte(1)) {
            return false;
        }
        const std::string methods = in.substr(2, byte(1));
        in.erase(0, 2 + methods.size());
        // Method 0 means no login, 2 a user name and password.
        const char wanted = Opts.SocksUser.empty() ? '\0' : '\2';
        if (methods.find(wanted) == std::string::npos) {
            c.Out += std::string("\5\xff", 2);
            c.Steps.push_back({Step::Close, {}, {}});
            // Leaving the phase lets Progress send the refusal and then run the Close step.
            c.SocksPhase = false;
            c.Stalled = false;
            return true;
        }
        c.Out += std::string("\5", 1) + wanted;
        c.SocksStage = wanted == '\2' ? 1 : 2;
        return true;
    }
    if (c.SocksStage == 1) {
        // Each test guards the index used in the next. User "ab" with password "xyz" takes 3 + 2 +
        // 3 = 8 bytes, the password's length being at index 4.
        if (in.size() < 2 || in.size() < 3u + byte(1) ||
            in.size() < 3u + byte(1) + byte(2u + byte(1))) {
            return false;
        }
        const std::size_t userLength = byte(1);
        const std::string user = in.substr(2, userLength);
        const std::size_t passwordLength = byte(2 + userLength);
        const std::string password = in.substr(3 + userLength, passwordLength);
        in.erase(0, 3 + userLength + passwordLength);
        if (user != Opts.SocksUser || password != Opts.SocksPassword) {
            c.Out += std::string("\1\1", 2);
            c.Steps.push_back({Step::Close, {}, {}});
            c.SocksPhase = false;
            return true;
        }
        c.SocksUser = user;
        // The length is given explicitly, as the zero byte would otherwise end the string.
        c.Out += std::string("\1\0", 2);
        c.SocksStage = 2;
        return true;
    }
    if (in.size() < 5) {
        return false;
    }
    std::size_t addressLength = 0;
    switch (byte(3)) {
    case 1:
        addressLength = 4;
        break;
    case 3:
        // A host name is preceded by its length byte, which counts here: an 11-letter name gives
        // 12, so the port starts at index 16 and 18 bytes are needed.
        addressLength = 1 + byte(4);
        break;
    case 4:
        addressLength = 16;
        break;
    default:
        c.Dead = true;
        return false;
    }
    if (in.size() < 4 + addressLength + 2) {
        return false;
    }
    std::string host;
    if (byte(3) == 1) {
        host = std::to_string(byte(4)) + "." + std::to_string(byte(5)) + "." +
               std::to_string(byte(6)) + "." + std::to_string(byte(7));
    } else if (byte(3) == 3) {
        host = in.substr(5, byte(4));
    } else {
        host = "[ipv6]";
    }
    const std::size_t portAt = 4 + addressLength;
    // The port comes high byte first: 1 and 187 make 1 * 256 + 187 = 443. The target is only
    // recorded; this server answers whatever was asked for.
    c.SocksTarget = host + ":" + std::to_string(byte(portAt) * 256 + byte(portAt + 1));
    in.erase(0, portAt + 2);
    c.Out += std::string("\5\0\0\1\0\0\0\0\0\0", 10);
    c.SocksPhase = false;
    if (Ctx != nullptr) {
        // The success reply must go out in plain text, and Flush would encrypt it once Ssl is set.
        Flush(c);
        c.Ssl = SSL_new(Ctx);
        SSL_set_fd(c.Ssl, c.Fd);
        SSL_set_accept_state(c.Ssl);
    }
    return true;
}

// Frees the TLS object before closing its socket. Resetting both handles makes a second call
// harmless.
void HttpTestServer::Impl::Drop(Connection& c) {
    if (c.Ssl != nullptr) {
        SSL_free(c.Ssl);
        c.Ssl = nullptr;
    }
    if (c.Fd >= 0) {
        close(c.Fd);
        c.Fd = -1;
    }
}

HttpTestServer::HttpTestServer() : HttpTestServer(Options()) {}

HttpTestServer::HttpTestServer(Options options)
    : FImpl(std::make_unique<Impl>(std::move(options))) {}

// Defined here, where Impl is complete, as unique_ptr needs that to delete it.
HttpTestServer::~HttpTestServer() = default;

void HttpTestServer::Route(const std::string& path, HttpTestResponse response) {
    // The lambda keeps its own copy, so the same response is given each time, whatever the caller
    // does with the original.
    Route(path, [response](const HttpTestRequest&) { return response; });
}

void HttpTestServer::Route(const std::string& path, HttpTestHandler handler) {
    std::lock_guard lock(FImpl->Mutex);
    // An existing route of the same path is replaced, from the next lookup on.
    FImpl->Routes[path] = std::move(handler);
}

int HttpTestServer::Port() const {
    return FImpl->Port;
}
int HttpTestServer::SocksPort() const {
    // Stays 0 unless Options::Socks5 was set.
    return FImpl->SocksPort;
}
bool HttpTestServer::HasOtherHost() const {
    return FImpl->OtherHost;
}

std::string HttpTestServer::Url(const std::string& path) const {
    return std::string(FImpl->Ctx != nullptr ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(FImpl->Port) + path;
}

std::string HttpTestServer::OtherHostUrl(const std::string& path) const {
    return std::string(FImpl->Ctx != nullptr ? "https" : "http") +
           "://127.0.0.2:" + std::to_string(FImpl->Port) + path;
}

std::string HttpTestServer::CaFile() const {
    return TestCaFile();
}

std::vector<HttpTestRequest> HttpTestServer::Requests() const {
    std::lock_guard lock(FImpl->Mutex);
    // Returns a copy, which stays valid while the server thread goes on logging.
    return FImpl->Log;
}

std::size_t HttpTestServer::RequestCount() const {
    std::lock_guard lock(FImpl->Mutex);
    return FImpl->Log.size();
}

int HttpTestServer::ConnectionCount() const {
    std::lock_guard lock(FImpl->Mutex);
    return FImpl->Accepted;
}

void HttpTestServer::ClearRequests() {
    std::lock_guard lock(FImpl->Mutex);
    // Empties only the log; Accepted keeps counting, so connection numbers are not reused.
    FImpl->Log.clear();
}

} // namespace testsupport
