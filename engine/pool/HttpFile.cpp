#include "engine/pool/HttpFile.h"

#include "foundation/DateUtil.h"
#include "foundation/Exception.h"
#include "platform/ByteText.h"
#include "platform/http/HttpErrors.h"
#include "sites/FilterList.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

const char* const kTimeOutText = "Operation timed out";
const char* const kUnableToConnect = "Unable to connect";
const char* const kSocketError = "Socket Error";

// A whole decimal number, or nothing.
bool ReadInt64(std::string_view text, std::int64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The system's words for a socket error; none for no error, whose text
// ("Success") would only mislead.
std::string SocketErrorWords(int code) {
    return code == 0 ? std::string() : platform::SocketErrorText(code);
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    return text;
}

// A size limit in kilobytes as bytes; a limit beyond what 64 bits hold is as
// good as none.
std::int64_t KilobytesAsBytes(std::int64_t kilobytes) {
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max() / 1024;
    return kilobytes > most ? std::numeric_limits<std::int64_t>::max() : kilobytes * 1024;
}

// The FileTypes bit a content type needs: 0 for one that is always wanted.
std::uint8_t TypeBit(const std::string& contentType) {
    const auto slash = contentType.find('/');
    if (slash == std::string::npos) {
        return 0;
    }
    const std::string kind = platform::AsciiLowerCase(contentType.substr(0, slash));
    if (kind.empty()) {
        return 0;
    }
    if (kind == "text") {
        return 1;
    }
    if (kind == "image") {
        return 2;
    }
    if (kind == "audio" || kind == "video") {
        return 4;
    }
    return 8;
}

} // namespace

TMyHTTP::TMyHTTP() {
    QObject::connect(&FTimer, &QTimer::timeout, [this] { TimerTick(); });
    Http.OnStateChange = [this] { Activity(); };
    Http.OnHeaderEnd = [this] { HeaderEnd(); };
    Http.OnData = [this](std::string_view data) { Data(data); };
    Http.OnRequestDone = [this] { LayerDone(); };
    Http.OnRelocation = [this](const std::string& newUrl) {
        Activity();
        const TLifeToken::TWatch alive = FLife.Watch();
        if (OnRelocation) {
            OnRelocation(newUrl);
        }
        // An owner that takes the target up itself has set StopOnRelocation:
        // the layer then ends here, without requesting the target at all.
        if (alive.Alive()) {
            Http.Settings.FollowRelocations = !StopOnRelocation;
        }
    };
    Http.OnCookie = [this](const std::string& cookie, const std::string& url) {
        if (OnCookie) {
            OnCookie(cookie, url);
        }
    };
}

TMyHTTP::~TMyHTTP() {
    // No event of a transfer cut off here may reach the half-destroyed owner.
    Http.OnStateChange = nullptr;
    Http.OnHeaderEnd = nullptr;
    Http.OnData = nullptr;
    Http.OnRequestDone = nullptr;
    Http.OnRelocation = nullptr;
    Http.OnCookie = nullptr;
}

void TMyHTTP::Get() {
    Start(false, std::string());
}

void TMyHTTP::Post(std::string body) {
    Start(true, std::move(body));
}

void TMyHTTP::Start(bool isPost, std::string body) {
    if (FRunning) {
        throw std::logic_error("TMyHTTP: a transfer is running already");
    }
    FLastModifiedText.clear();
    FLastModified = 0;
    FContentLengthText.clear();
    FContentLength = -1;
    FContentType.clear();
    FContentRangeTotalText.clear();
    FContentRangeTotal = 0;
    FBytesReceived = 0;
    StopOnRelocation = false;
    FStatusCode = 0;
    FReasonPhrase.clear();
    FStatusLine.clear();
    FSocketErrorCode = 0;
    FSocketErrorText.clear();
    FEndCause = TEndCause::None;
    FTimedOut = false;
    FLayerStarted = false;
    Http.Settings.FollowRelocations = true;
    // A server that honours the stored copy's date answers an unchanged file
    // with 304 and no body; one that ignores it is caught by the date
    // comparison at the header end.
    Http.Settings.IfModifiedSince =
        FileDate > 0 ? DateTimeToInternetStr("GMT", FileDate) : std::string();
    ++FGeneration;

    if (TimeOut > 0) {
        FTimer.start(std::chrono::seconds(TimeOut));
    } else {
        FTimer.stop();
    }
    FIdleTick = false;
    FHeaderReceived = false;
    FPhase = TTransferPhase::Requested;
    FDownloadState = TDownloadState::Downloading;
    FRunning = true;
    FLastActivity = std::chrono::steady_clock::now();

    std::string error;
    // A request for a stored copy's update mostly keeps the copy: its file
    // is made when a body comes. Any other is made before the request, so
    // that a file that cannot be written costs no request.
    if (!Http.Settings.IfModifiedSince.empty()) {
        DeferReceiveFile(FileName, KeepPartialFile);
    } else if (!OpenReceiveFile(FileName, KeepPartialFile, error)) {
        EndBeforeRequest(TDownloadState::CreateError, StatusStreamError, error);
        return;
    }
    // The filters are asked before anything is sent, as far as the address
    // alone decides, and again at the header end with the type and size.
    if (FilterRefuses(false)) {
        EndBeforeRequest(TDownloadState::FilteredOut, 0, std::string());
        return;
    }
    // The idle time is this client's to watch (CheckTimeOut); the floor
    // on a trickling transfer is the layer's, over the same window.
    Http.Settings.TimeOut = std::chrono::milliseconds(0);
    Http.Settings.LowSpeedTime = std::chrono::seconds(std::max(TimeOut, 0));
    FLayerStarted = true;
    if (isPost) {
        Http.Post(std::move(body));
    } else {
        Http.Get();
    }
    FLastActivity = std::chrono::steady_clock::now();
}

void TMyHTTP::EndBeforeRequest(TDownloadState state, int statusCode, const std::string& reason) {
    FDownloadState = state;
    FStatusCode = statusCode;
    FReasonPhrase = reason;
    // The owner hears of the end from the event loop, as of every other end,
    // never from inside Get.
    const std::uint64_t generation = FGeneration;
    QTimer::singleShot(0, &FTimer, [this, generation] {
        if (generation == FGeneration && FRunning) {
            Finish();
        }
    });
}

void TMyHTTP::Activity() {
    FLastActivity = std::chrono::steady_clock::now();
    FIdleTick = false;
}

void TMyHTTP::TakeLayerActivity() {
    // The layer sees progress this client hears nothing of (the body of a
    // redirection it throws away): that counts too.
    if (FLayerStarted && Http.LastActivity() > FLastActivity) {
        FLastActivity = Http.LastActivity();
        FIdleTick = false;
    }
}

void TMyHTTP::TimerTick() {
    if (!FRunning) {
        FTimer.stop();
        return;
    }
    TakeLayerActivity();
    if (FIdleTick) {
        TimeOutNow();
    } else {
        FIdleTick = true;
    }
}

void TMyHTTP::CheckTimeOut() {
    TakeLayerActivity();
    if (FRunning && FPhase != TTransferPhase::Idle && TimeOut > 0 &&
        FLastActivity + std::chrono::seconds(TimeOut) < std::chrono::steady_clock::now()) {
        TimeOutNow();
    }
}

void TMyHTTP::TimeOutNow() {
    // The end state and the status are set before the layer is stopped: the
    // layer's stop raises the done event before it returns.
    FDownloadState = TDownloadState::TimedOut;
    FTimedOut = true;
    Stop();
}

void TMyHTTP::Stop() {
    FTimer.stop();
    FPhase = TTransferPhase::Idle;
    if (FDownloadState == TDownloadState::Downloading) {
        FDownloadState = TDownloadState::Aborted;
    }
    if (Http.IsBusy()) {
        Http.Stop();
    } else if (FRunning) {
        Finish();
    }
}

void TMyHTTP::CloseConnection() {
    if (FRunning && FPhase != TTransferPhase::Idle && Http.IsBusy()) {
        Http.Stop();
    }
}

bool TMyHTTP::IsRelocating() const {
    const int status = Http.StatusCode();
    const bool followed =
        status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    return followed && !Http.HeaderValue("location").empty();
}

void TMyHTTP::ReadHeaderLines() {
    FLastModifiedText.clear();
    FLastModified = 0;
    FContentLengthText.clear();
    FContentType.clear();
    FContentRangeTotalText.clear();
    FContentRangeTotal = 0;
    for (const std::string& line : Http.HeaderLines()) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const std::string name = platform::AsciiLowerCase(line.substr(0, colon));
        const std::string value(TrimLeft(std::string_view(line).substr(colon + 1)));
        if (name == "last-modified") {
            FLastModifiedText = value;
            try {
                FLastModified = InternetStrToDateTime(value);
            } catch (const Exception&) {
                FLastModified = 0;
            }
        } else if (name == "content-length") {
            FContentLengthText = value;
        } else if (name == "content-type") {
            FContentType = value;
        } else if (name == "content-range") {
            const auto slash = value.find('/');
            if (slash != std::string::npos) {
                FContentRangeTotalText = value.substr(slash + 1);
                std::int64_t total = 0;
                if (ReadInt64(FContentRangeTotalText, total)) {
                    FContentRangeTotal = total;
                }
            }
        }
    }
    FContentLength = Http.ContentLength();
}

TDownloadState TMyHTTP::HeaderDecision() const {
    if (FileDate > 0 && FLastModified != 0 && SameDateTime(FileDate, FLastModified)) {
        return TDownloadState::TooOld;
    }
    if (MaxFileSize > 0 && KilobytesAsBytes(MaxFileSize) < FContentLength) {
        return TDownloadState::TooLarge;
    }
    if (FContentLength > 0 && MinFileSize > 0 && KilobytesAsBytes(MinFileSize) > FContentLength &&
        FContentType != "text/html") {
        return TDownloadState::TooSmall;
    }
    const std::uint8_t bit = TypeBit(FContentType);
    if (bit != 0 && (FileTypes & bit) == 0) {
        return TDownloadState::WrongType;
    }
    if (FilterRefuses(true)) {
        return TDownloadState::FilteredOut;
    }
    return TDownloadState::Downloading;
}

bool TMyHTTP::FilterRefuses(bool withResponse) const {
    if (Filter == nullptr || Filter->Count() == 0) {
        return false;
    }
    if (!withResponse) {
        return Filter->EvaluateAddress(Http.Settings.Url) == TFilterTruth::False;
    }
    const std::int64_t kilobytes = FContentLength > 0 ? FContentLength / 1024 : 0;
    return !Filter->Evaluate(Http.Url(), FContentType, kilobytes);
}

void TMyHTTP::HeaderEnd() {
    Activity();
    FHeaderReceived = true;
    ReadHeaderLines();
    if (FileDate > 0 && Http.StatusCode() == 304) {
        // Not modified since the stored copy's date: the answer has no body,
        // so the layer is left to end the request by itself, which keeps the
        // connection for the next file instead of closing it as a stop would.
        FDownloadState = TDownloadState::TooOld;
        FPhase = TTransferPhase::Idle;
        return;
    }
    const TDownloadState decision = HeaderDecision();
    if (decision != TDownloadState::Downloading) {
        FDownloadState = decision;
        Stop();
        return;
    }
    FPhase = TTransferPhase::Receiving;
    const std::uint64_t generation = FGeneration;
    const TLifeToken::TWatch alive = FLife.Watch();
    if (OnHeaderEnd) {
        OnHeaderEnd();
    }
    if (!alive.Alive() || generation != FGeneration) {
        return; // the owner ended the transfer, or freed this client
    }
    // Nothing of a redirection's target is stored under the redirected file.
    if (StopOnRelocation && !IsRelocating()) {
        FDownloadState = TDownloadState::LocationChange;
        Stop();
    }
}

void TMyHTTP::Data(std::string_view data) {
    Activity();
    const auto length = static_cast<std::int64_t>(data.size());
    // A body without a length, or with a false one, is held to the limit too.
    if (MaxFileSize > 0 && FBytesReceived + length > KilobytesAsBytes(MaxFileSize)) {
        FDownloadState = TDownloadState::TooLarge;
        Stop();
        return;
    }
    StoreData(data);
    FBytesReceived += length;
    if (OnData) {
        OnData(length);
    }
}

void TMyHTTP::LayerDone() {
    Activity();
    if (FRunning && !Http.IsBusy()) {
        Finish();
    }
}

void TMyHTTP::Finish() {
    FTimer.stop();
    FRunning = false;
    ++FGeneration;
    if (FLayerStarted) {
        FStatusCode = Http.StatusCode();
        FReasonPhrase = Http.ReasonPhrase();
        FStatusLine = Http.StatusLine();
        // The layer ended at an announced redirection (or this client
        // stopped it there): the file is redirected.
        const bool relocated =
            StopOnRelocation && (FPhase == TTransferPhase::Idle ||
                                 (Http.Failure() == platform::HttpFailure::None && IsRelocating()));
        if (relocated) {
            FDownloadState = TDownloadState::LocationChange;
            FStatusCode = 404;
            FReasonPhrase = std::string(DownloadStateDescription(TDownloadState::LocationChange));
            FSocketErrorCode = Http.SocketErrorCode();
            FSocketErrorText = SocketErrorWords(FSocketErrorCode);
        } else if (FPhase != TTransferPhase::Idle) {
            MapLayerEnd();
        } else if (FTimedOut) {
            FStatusCode = StatusTimedOut;
            FReasonPhrase = kTimeOutText;
        }
    }
    // Only a success replaces the stored copy; anything else leaves it as it
    // was.
    std::string storeError;
    if (!FinishReceiveFile(FDownloadState == TDownloadState::Success, storeError) &&
        FDownloadState == TDownloadState::Success) {
        FDownloadState = TDownloadState::StreamError;
        FStatusCode = StatusStreamError;
        FReasonPhrase = storeError;
    }
    FPhase = TTransferPhase::Idle;
    if (OnDone) {
        OnDone();
    }
}

void TMyHTTP::MapLayerEnd() {
    FSocketErrorCode = Http.SocketErrorCode();
    FSocketErrorText = SocketErrorWords(FSocketErrorCode);
    using platform::HttpFailure;
    switch (Http.Failure()) {
    case HttpFailure::WriteError:
        FDownloadState = TDownloadState::StreamError;
        FStatusCode = StatusStreamError;
        FReasonPhrase = Http.ErrorMessage();
        if (DiskWasLow()) {
            FEndCause = TEndCause::DiskLow;
        }
        return;
    case HttpFailure::Closed:
        // The server was there and took the connection: the request was cut
        // off under the transfer, which is no sign of a server gone.
        FDownloadState = TDownloadState::Aborted;
        FStatusCode = StatusAborted;
        FEndCause = TEndCause::ServerClosed;
        return;
    case HttpFailure::TooSlow:
        // Another try would trickle as slowly: the layer's text says how slow.
        FDownloadState = TDownloadState::TimedOut;
        FStatusCode = StatusTimedOut;
        FEndCause = TEndCause::TooSlow;
        return;
    case HttpFailure::Aborted:
        // The connection went away under the transfer, also in the middle of
        // the body: never a success with a cut-off file.
        FDownloadState = TDownloadState::Aborted;
        FStatusCode = StatusAborted;
        return;
    case HttpFailure::CantResolve:
        FDownloadState = TDownloadState::CantResolve;
        FStatusCode = StatusCantResolve;
        return;
    case HttpFailure::CantConnect:
        FDownloadState = TDownloadState::CantConnect;
        FStatusCode = StatusCantConnect;
        return;
    case HttpFailure::ConnectError:
        FDownloadState = TDownloadState::ConnectError;
        FStatusCode = StatusConnectError;
        return;
    case HttpFailure::TimedOut:
        FDownloadState = TDownloadState::TimedOut;
        FStatusCode = StatusTimedOut;
        FReasonPhrase = kTimeOutText;
        return;
    case HttpFailure::None:
        break;
    }
    if (!Http.HeaderReceived()) {
        FDownloadState = TDownloadState::CantConnect;
        FStatusCode = StatusCantConnect;
        FReasonPhrase = kUnableToConnect;
    } else if (FSocketErrorCode != 0) {
        FDownloadState = TDownloadState::SocketError;
        FReasonPhrase = kSocketError;
    } else if (FStatusCode >= 300 && FStatusCode < 400) {
        // A redirection the layer did not follow (too many hops, another
        // scheme): nothing of the file arrived.
        FDownloadState = TDownloadState::Failed;
    } else if (FStatusCode < 400) {
        FDownloadState = TDownloadState::Success;
    } else {
        FDownloadState = TDownloadState::Failed;
    }
}
