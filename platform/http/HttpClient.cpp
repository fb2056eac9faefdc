#include "platform/http/HttpClient.h"

#include "platform/ByteText.h"
#include "platform/http/CurlMulti.h"
#include "platform/http/CurlTransfer.h"
#include "platform/http/HttpUrl.h"

#include <QTimer>

#include <charconv>
#include <chrono>
#include <exception>
#include <set>
#include <stdexcept>

namespace platform {

using detail::CurlMulti;
using detail::CurlTransfer;

namespace {

std::string gExtraCaFile;

// Redirections followed for one transfer; the answer after the last one
// counts as the final answer.
constexpr int kMaxRelocations = 20;
// Body bytes of a redirecting response read and thrown away before the
// relocation is announced regardless: enough for any note that goes with a
// redirection, and an endless or huge body cannot hold the transfer.
constexpr std::int64_t kMaxDiscardedBody = 64 * 1024;
const char* const kAbortText = "Request aborted";
const char* const kHeaderCutText = "The connection closed inside the answer's header";
const char* const kTimeOutText = "Operation timed out";
const char* const kClosedText = "The server closed the connection without an answer";
const char* const kHeaderTooLargeText =
    "The answer's header was too large (a header line over 100 KB)";

// The origins (scheme, host and port) that asked for a Basic login during
// this program's life: later requests to them carry the login at once, as
// browsers do, instead of sending each request twice. Only the origin is
// kept, never a login.
std::set<std::string>& BasicOrigins() {
    static std::set<std::string> origins;
    return origins;
}

std::string OriginKey(const detail::HttpOrigin& origin) {
    return origin.Scheme + "://" + origin.Host + ":" + std::to_string(origin.Port);
}

// Whether a WWW-Authenticate value offers the Basic scheme among its
// challenges (RFC 9110 section 11.6.1).
bool OffersBasic(std::string_view value) {
    const std::string lower = AsciiLowerCase(std::string(value));
    for (std::size_t at = lower.find("basic"); at != std::string::npos;
         at = lower.find("basic", at + 1)) {
        const bool starts = at == 0 || lower[at - 1] == ' ' || lower[at - 1] == ',';
        const std::size_t after = at + 5;
        const bool ends = after == lower.size() || lower[after] == ' ' || lower[after] == ',';
        if (starts && ends) {
            return true;
        }
    }
    return false;
}

bool IsFollowedStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A whole file, or a range from a known begin to the end or to a later byte.
bool IsValidRange(std::int64_t begin, std::int64_t end) {
    return (begin == -1 && end == -1) || (begin >= 0 && (end == -1 || end >= begin));
}

} // namespace

void SetHttpExtraCaFile(const std::string& path) {
    gExtraCaFile = path;
}
const std::string& HttpExtraCaFile() {
    return gExtraCaFile;
}

struct HttpClient::Impl final : detail::CurlTransferOwner {
    explicit Impl(HttpClient& self);
    ~Impl();

    void Start(bool isPost, std::string body);
    void StartHop();
    void Finish(HttpFailure failure, const std::string& text);
    void FailLater(HttpFailure failure, const std::string& text);
    void Relocate();
    void ResetResponse();
    bool HeaderEnd();
    bool SetState(HttpState state);
    void Activity() { LastActivity = std::chrono::steady_clock::now(); }
    void TimeOutTick();
    void ArmTimeOut(std::chrono::milliseconds delay) {
        TimeOutDue = std::chrono::steady_clock::now() + delay;
        TimeOutTimer.start(delay);
    }
    std::string HeaderValue(std::string_view name) const;

    // Runs an event handler. False when the transfer it belonged to is over
    // afterwards (stopped, restarted or the client destroyed): the caller
    // must then leave at once without touching anything.
    template <typename Call> bool Raise(Call&& call, HttpFailure onException);

    void Connected(CurlTransfer& transfer) override;
    bool Header(CurlTransfer& transfer, std::string_view line) override;
    bool Write(CurlTransfer& transfer, std::string_view data) override;
    void Done(CurlTransfer& transfer, CURLcode result) override;

    HttpClient& Self;
    std::shared_ptr<char> Alive = std::make_shared<char>();
    std::uint64_t Generation = 0; // moves on whenever a transfer starts or ends
    HttpState State = HttpState::Ready;
    std::unique_ptr<CurlTransfer> Transfer;
    QTimer TimeOutTimer;
    std::chrono::milliseconds TimeOut{0};
    std::chrono::steady_clock::time_point TimeOutDue; // when TimeOutTimer fires
    std::chrono::steady_clock::time_point LastActivity;

    // The transfer.
    std::string Url;
    int Relocations = 0;
    detail::HttpOrigin Origin;    // of the first address: the login's and cookie's owner
    detail::HttpOrigin HopOrigin; // of Url, or of RedirectTarget once that is set
    bool IsPost = false;
    std::string Body;

    // The response now being read.
    int StatusCode = 0;
    std::string Reason;
    std::string StatusLine;
    std::vector<std::string> Lines;
    bool HeaderDone = false;
    // The empty line that ends the final response's header arrived.
    bool HeaderTerminated = false;
    std::int64_t ContentLength = -1;
    std::string RedirectTarget; // set when this response is a redirection to follow
    std::int64_t Discarded = 0; // body bytes of a redirection thrown away

    // The end.
    HttpFailure Failure = HttpFailure::None;
    std::string ErrorText;
    std::string ErrorMessage;
    int SocketError = 0;
    bool DataRefused = false;
};

HttpClient::Impl::Impl(HttpClient& self) : Self(self) {
    TimeOutTimer.setSingleShot(true);
    QObject::connect(&TimeOutTimer, &QTimer::timeout, [this] { TimeOutTick(); });
}

HttpClient::Impl::~Impl() {
    CurlMulti::Release(std::move(Transfer));
}

template <typename Call> bool HttpClient::Impl::Raise(Call&& call, HttpFailure onException) {
    const std::weak_ptr<char> alive = Alive;
    const std::uint64_t generation = Generation;
    std::string failed;
    try {
        call();
    } catch (const std::exception& error) {
        failed = error.what();
    } catch (...) {
        failed = "Unknown error";
    }
    if (alive.expired() || generation != Generation) {
        return false;
    }
    if (!failed.empty() && State != HttpState::Ready) {
        if (onException == HttpFailure::WriteError) {
            DataRefused = true;
        }
        ErrorMessage = failed;
        Finish(onException, failed);
        return false;
    }
    return true;
}

bool HttpClient::Impl::SetState(HttpState state) {
    if (State == state) {
        return true;
    }
    State = state;
    return Raise(
        [this] {
            if (Self.OnStateChange) {
                Self.OnStateChange();
            }
        },
        HttpFailure::Aborted);
}

void HttpClient::Impl::ResetResponse() {
    StatusCode = 0;
    Reason.clear();
    StatusLine.clear();
    Lines.clear();
    HeaderDone = false;
    HeaderTerminated = false;
    ContentLength = -1;
    RedirectTarget.clear();
    Discarded = 0;
}

void HttpClient::Impl::Start(bool isPost, std::string body) {
    if (State != HttpState::Ready) {
        throw std::logic_error("HttpClient: a transfer is running already");
    }
    CurlMulti::Instance(); // needs the application object; throws before anything changes
    ++Generation;
    Failure = HttpFailure::None;
    ErrorText.clear();
    ErrorMessage.clear();
    SocketError = 0;
    DataRefused = false;
    Relocations = 0;
    Url = detail::EncodeUnsafeUrlBytes(Self.Settings.Url);
    IsPost = isPost;
    Body = std::move(body);
    ResetResponse();
    State = HttpState::Connecting;
    TimeOut = Self.Settings.TimeOut;
    Activity();
    // The check is left armed between transfers: one that comes before
    // this transfer's time-out re-arms itself from the last activity, so
    // only a later one is moved (arming a timer costs more than a request
    // on a kept-alive connection).
    if (TimeOut.count() <= 0) {
        TimeOutTimer.stop();
    } else if (!TimeOutTimer.isActive() || TimeOutDue > LastActivity + TimeOut) {
        ArmTimeOut(TimeOut);
    }
    std::string error;
    if (!detail::ParseHttpOrigin(Url, Origin, error)) {
        FailLater(HttpFailure::ConnectError, error);
        return;
    }
    HopOrigin = Origin;
    if (!IsValidRange(Self.Settings.RangeBegin, Self.Settings.RangeEnd)) {
        FailLater(HttpFailure::ConnectError, "Invalid byte range " +
                                                 std::to_string(Self.Settings.RangeBegin) + " to " +
                                                 std::to_string(Self.Settings.RangeEnd));
        return;
    }
    StartHop();
}

void HttpClient::Impl::StartHop() {
    // Url was parsed into HopOrigin when it was taken up.
    if (detail::IsReservedInvalidHost(HopOrigin.Host)) {
        FailLater(HttpFailure::CantResolve, "Could not resolve host: " + HopOrigin.Host);
        return;
    }
    // The login and the cookies belong to the first address's scheme, host
    // and port; a redirection elsewhere goes without them.
    const bool sameOrigin = HopOrigin == Origin;
    const bool basicAtOnce = sameOrigin && BasicOrigins().contains(OriginKey(Origin));
    Transfer = std::make_unique<CurlTransfer>(
        this, Self.Settings,
        detail::CurlRequest{Url, IsPost, Body, sameOrigin, sameOrigin, basicAtOnce});
    CurlMulti::Instance().Add(Transfer.get());
}

void HttpClient::Impl::FailLater(HttpFailure failure, const std::string& text) {
    const std::weak_ptr<char> alive = Alive;
    const std::uint64_t generation = Generation;
    CurlMulti::Instance().Post([this, alive, generation, failure, text] {
        if (!alive.expired() && generation == Generation) {
            Finish(failure, text);
        }
    });
}

void HttpClient::Impl::Finish(HttpFailure failure, const std::string& text) {
    CurlMulti::Release(std::move(Transfer));
    ++Generation;
    Failure = failure;
    ErrorText = text;
    if (failure != HttpFailure::None) {
        StatusCode = 404;
        Reason = text;
    }
    State = HttpState::Ready;
    const std::weak_ptr<char> alive = Alive;
    const std::uint64_t generation = Generation;
    if (Self.OnStateChange) {
        try {
            Self.OnStateChange();
        } catch (...) {
            // The transfer is over; there is nothing left to end.
        }
    }
    if (alive.expired() || generation != Generation || !Self.OnRequestDone) {
        return;
    }
    try {
        Self.OnRequestDone();
    } catch (...) {
        // As above.
    }
}

void HttpClient::Impl::TimeOutTick() {
    if (State == HttpState::Ready || TimeOut.count() <= 0) {
        return;
    }
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - LastActivity);
    if (idle < TimeOut) {
        ArmTimeOut(TimeOut - idle);
        return;
    }
    Finish(HttpFailure::TimedOut, kTimeOutText);
}

std::string HttpClient::Impl::HeaderValue(std::string_view name) const {
    for (const std::string& line : Lines) {
        const auto colon = line.find(':');
        if (colon != std::string::npos &&
            AsciiSameText(TrimSpaceOrTab(std::string_view(line).substr(0, colon)), name)) {
            return std::string(TrimSpaceOrTab(std::string_view(line).substr(colon + 1)));
        }
    }
    return {};
}

void HttpClient::Impl::Connected(CurlTransfer&) {
    Activity();
    if (State == HttpState::Connecting) {
        SetState(HttpState::WaitingHeader);
    }
}

bool HttpClient::Impl::Header(CurlTransfer& transfer, std::string_view line) {
    Activity();
    if (line.substr(0, 5) == "HTTP/") {
        // A new response: after an informational one, or a server's
        // challenge that the login answers.
        ResetResponse();
        StatusLine = std::string(line);
        const auto space = line.find(' ');
        if (space != std::string_view::npos) {
            std::string_view rest = line.substr(space + 1);
            int code = 0;
            const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), code);
            if (error == std::errc()) {
                StatusCode = code;
                Reason = std::string(TrimSpaceOrTab(rest.substr(end - rest.data())));
            }
        }
        return true;
    }
    if (line.empty()) {
        if (StatusCode < 200 || HeaderDone) {
            return true;
        }
        HeaderTerminated = true;
        // A challenge may be answered by libcurl with a new request on the
        // spot; its header end waits until it is known to be the final one
        // (its body begins or the request ends).
        const bool challenge = (StatusCode == 401 && transfer.Request().SendLogin &&
                                !Self.Settings.Username.empty()) ||
                               (StatusCode == 407 && !Self.Settings.ProxyUsername.empty());
        return challenge || HeaderEnd();
    }
    if ((line.front() == ' ' || line.front() == '\t') && !Lines.empty()) {
        Lines.back() += ' ';
        Lines.back() += TrimSpaceOrTab(line);
        return true;
    }
    Lines.emplace_back(line);
    const auto colon = line.find(':');
    if (StatusCode == 401 && colon != std::string_view::npos && transfer.Request().SendLogin &&
        !Self.Settings.Username.empty() &&
        AsciiSameText(TrimSpaceOrTab(line.substr(0, colon)), "www-authenticate") &&
        OffersBasic(TrimSpaceOrTab(line.substr(colon + 1)))) {
        BasicOrigins().insert(OriginKey(HopOrigin));
    }
    if (colon != std::string_view::npos &&
        AsciiSameText(TrimSpaceOrTab(line.substr(0, colon)), "set-cookie")) {
        const std::string cookie(TrimSpaceOrTab(line.substr(colon + 1)));
        return Raise(
            [this, &cookie] {
                if (Self.OnCookie) {
                    Self.OnCookie(cookie, Url);
                }
            },
            HttpFailure::Aborted);
    }
    return true;
}

bool HttpClient::Impl::HeaderEnd() {
    HeaderDone = true;
    const std::string length = HeaderValue("content-length");
    std::int64_t value = -1;
    if (!length.empty()) {
        const auto [end, error] =
            std::from_chars(length.data(), length.data() + length.size(), value);
        if (error != std::errc() || end != length.data() + length.size() || value < 0) {
            value = -1;
        }
    }
    ContentLength = value;
    RedirectTarget.clear();
    const std::string location = HeaderValue("location");
    if (IsFollowedStatus(StatusCode) && !location.empty() && Relocations < kMaxRelocations) {
        const std::string target = detail::EncodeUnsafeUrlBytes(
            detail::ResolveUrl(Url, detail::EncodeUnsafeUrlBytes(location)));
        std::string error;
        if (!target.empty() && detail::ParseHttpOrigin(target, HopOrigin, error)) {
            RedirectTarget = target;
        }
    }
    if (!Raise(
            [this] {
                if (Self.OnHeaderEnd) {
                    Self.OnHeaderEnd();
                }
            },
            HttpFailure::Aborted)) {
        return false;
    }
    return SetState(HttpState::WaitingBody);
}

bool HttpClient::Impl::Write(CurlTransfer&, std::string_view data) {
    Activity();
    if (!HeaderDone && !HeaderEnd()) {
        return false;
    }
    if (!RedirectTarget.empty()) {
        // The body of a redirection is not the document. Past the cap the
        // rest is not waited for: the connection closes instead.
        Discarded += static_cast<std::int64_t>(data.size());
        if (Discarded > kMaxDiscardedBody) {
            Relocate();
            return false;
        }
        return true;
    }
    return Raise(
        [this, data] {
            if (Self.OnData) {
                Self.OnData(data);
            }
        },
        HttpFailure::WriteError);
}

void HttpClient::Impl::Done(CurlTransfer& transfer, CURLcode result) {
    if (result == CURLE_OK) {
        // libcurl takes a connection closed inside the header for the end
        // of an answer without body: that is an answer cut short.
        if (!HeaderDone && !HeaderTerminated) {
            Finish(HttpFailure::Aborted, kHeaderCutText);
            return;
        }
        if (!HeaderDone && StatusCode >= 200 && !HeaderEnd()) {
            return;
        }
        if (!RedirectTarget.empty()) {
            Relocate();
        } else {
            Finish(HttpFailure::None, std::string());
        }
        return;
    }
    // A status line means the server answered: a break after it cuts the
    // answer short, whether or not its header was complete.
    const bool answering = HeaderDone || StatusCode > 0;
    // Below the speed floor after the answer began is a trickle; before it,
    // a server that took the request and sent nothing is only idle.
    HttpFailure failure =
        DataRefused ? HttpFailure::WriteError : FailureFromCurlCode(result, answering, answering);
    std::string text = DataRefused ? ErrorMessage : transfer.ErrorText();
    if (failure == HttpFailure::Closed) {
        text = kClosedText;
    } else if (failure == HttpFailure::TimedOut && State != HttpState::Connecting) {
        text = kTimeOutText;
    } else if (failure == HttpFailure::TooSlow) {
        const auto window = LowSpeedWindow(Self.Settings).count();
        text = "The server sent less than " + std::to_string(Self.Settings.LowSpeedLimit) +
               " bytes a second for " + std::to_string(window) +
               (window == 1 ? " second" : " seconds");
    } else if (result == CURLE_OUT_OF_MEMORY && State == HttpState::WaitingHeader) {
        // libcurl refuses a header line past its limit this way: the server
        // answered, with a header no client takes.
        failure = HttpFailure::Aborted;
        text = kHeaderTooLargeText;
    }
    if (text.empty()) {
        text = curl_easy_strerror(result);
    }
    if (failure == HttpFailure::CantConnect || failure == HttpFailure::ConnectError ||
        failure == HttpFailure::CantResolve) {
        SocketError = transfer.OsErrno();
    }
    Finish(failure, text);
}

void HttpClient::Impl::Relocate() {
    const std::string target = RedirectTarget;
    // See RFC 9110 section 15.4: 303 always, and 301 and 302 after a POST,
    // continue with GET; 307 and 308 repeat the request as it was.
    if (StatusCode == 303 || ((StatusCode == 301 || StatusCode == 302) && IsPost)) {
        IsPost = false;
        Body.clear();
    }
    CurlMulti::Release(std::move(Transfer));
    ++Relocations;
    if (!Raise(
            [this, &target] {
                if (Self.OnRelocation) {
                    Self.OnRelocation(target);
                }
            },
            HttpFailure::Aborted)) {
        return;
    }
    if (!Self.Settings.FollowRelocations) {
        // The owner asks for the target itself: the redirecting response is
        // the answer, and nothing is sent to the target from here.
        Finish(HttpFailure::None, std::string());
        return;
    }
    Url = target;
    ResetResponse();
    if (!SetState(HttpState::Connecting)) {
        return;
    }
    StartHop();
}

HttpClient::HttpClient() : FImpl(std::make_unique<Impl>(*this)) {}

HttpClient::~HttpClient() = default;

void HttpClient::Get() {
    FImpl->Start(false, std::string());
}
void HttpClient::Post(std::string body) {
    FImpl->Start(true, std::move(body));
}

void HttpClient::Stop() {
    if (FImpl->State != HttpState::Ready) {
        FImpl->Finish(HttpFailure::Aborted, kAbortText);
    }
}

HttpState HttpClient::State() const {
    return FImpl->State;
}
const std::string& HttpClient::Url() const {
    return FImpl->Url;
}
std::chrono::steady_clock::time_point HttpClient::LastActivity() const {
    return FImpl->LastActivity;
}
int HttpClient::RelocationCount() const {
    return FImpl->Relocations;
}
int HttpClient::StatusCode() const {
    return FImpl->StatusCode;
}
const std::string& HttpClient::ReasonPhrase() const {
    return FImpl->Reason;
}
const std::string& HttpClient::StatusLine() const {
    return FImpl->StatusLine;
}
bool HttpClient::HeaderReceived() const {
    return FImpl->HeaderDone;
}
const std::vector<std::string>& HttpClient::HeaderLines() const {
    return FImpl->Lines;
}
std::string HttpClient::HeaderValue(std::string_view name) const {
    return FImpl->HeaderValue(name);
}
std::int64_t HttpClient::ContentLength() const {
    return FImpl->ContentLength;
}
HttpFailure HttpClient::Failure() const {
    return FImpl->Failure;
}
const std::string& HttpClient::ErrorText() const {
    return FImpl->ErrorText;
}
const std::string& HttpClient::ErrorMessage() const {
    return FImpl->ErrorMessage;
}
int HttpClient::SocketErrorCode() const {
    return FImpl->SocketError;
}

} // namespace platform
