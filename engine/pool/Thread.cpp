#include "engine/pool/Thread.h"

#include "engine/pool/FileSegment.h"

#include "engine/pool/DownloadClient.h"
#include "foundation/UrlAddress.h"

#include <charconv>

namespace {

// Serial numbers of transfers, unique in the program (main thread only), so
// that a transfer is never mistaken for an earlier one in a slot made at the
// same address.
std::uint64_t gTransfers = 0;

// A byte offset of a request: -1 (open) when empty, -2 when it is not an
// offset at all, which the HTTP layer refuses rather than read as open.
std::int64_t RangeOffset(const std::string& text) {
    if (text.empty()) {
        return -1;
    }
    std::int64_t value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return -2;
    }
    return value;
}

} // namespace

TThread::TThread() {
    HTTP.OnDone = [this] {
        if (OnDone) {
            OnDone(*this);
        }
    };
    HTTP.OnData = [this](std::int64_t length) {
        BytesReceived += length;
        if (OnData) {
            OnData(*this, length);
        }
    };
    HTTP.OnRelocation = [this](const std::string& newUrl) {
        if (OnRelocation) {
            OnRelocation(*this, newUrl);
        }
    };
    HTTP.OnCookie = [this](const std::string& cookie, const std::string& url) {
        if (OnCookie) {
            OnCookie(cookie, url);
        }
    };
    HTTP.OnHeaderEnd = [this] {
        // The answer's length is known from here on, also while its body
        // keeps the slot waiting: whoever shows the slot hears of it as of a
        // block of data.
        const std::uint64_t transfer = Transfer;
        if (OnData) {
            OnData(*this, 0);
        }
        if (Transfer != transfer || !IsBusy()) {
            return;
        }
        // Only a whole body counts as a refusal: a redirection is followed to
        // where the range may be served, and an error ends the transfer.
        const int status = HTTP.Http.StatusCode();
        if (!IsSegment || status < 200 || status >= 300) {
            return;
        }
        if (status != 206) {
            if (OnSegmentRefused) {
                OnSegmentRefused(*this);
            }
        } else if (OnSegmentAccepted) {
            OnSegmentAccepted(*this);
        }
    };
}

void TThread::StartRequest(const TURLData& Request, TDownloadClient* NewClient) {
    Client = NewClient;
    State = TSlotState::Busy;
    Transfer = ++gTransfers;
    platform::HttpRequestSettings& settings = HTTP.Http.Settings;
    settings.Url = Request.URL;
    // Browsers never send the login of an address on to another page.
    settings.Referer = WithoutUserInfo(Request.Referer);
    settings.Cookie = Request.Cookie;
    settings.RangeBegin = RangeOffset(Request.RangeBegin);
    settings.RangeEnd = RangeOffset(Request.RangeEnd);
    settings.IfRange = Request.IfRange;
    settings.Username = Request.Username;
    settings.Password = Request.Password;
    settings.UserAgent.clear();
    if (NewClient != nullptr) {
        // A site's login belongs to the server it was given for: a server
        // elsewhere that asks for one gets nothing.
        const bool hasLogin = !NewClient->Username.empty() || !NewClient->Password.empty();
        if (hasLogin && (settings.Username.empty() || settings.Password.empty()) &&
            platform::SameHttpOrigin(Request.URL, NewClient->LoginURL)) {
            if (settings.Username.empty()) {
                settings.Username = NewClient->Username;
            }
            if (settings.Password.empty()) {
                settings.Password = NewClient->Password;
            }
        }
        settings.UserAgent = NewClient->UserAgent;
    }
    HTTP.FileName = Request.FileName;
    HTTP.FileDate = Request.FileDate;
    HTTP.FileTypes = Request.FileTypes;
    HTTP.MaxFileSize = Request.MaxFileSize;
    HTTP.MinFileSize = Request.MinFileSize;
    HTTP.Filter = Request.Filter;
    Tag = Request.Tag;
    FileIndex = Request.FileIndex;
    Segment = Request.Segment;
    OnCookie = Request.OnCookie;
    SegmentRefused = false;
    SegmentDropped = false;
    AbortRequested = false;
    HTTP.KeepPartialFile = IsSegment;
    // A whole file stopped by a full disk is resumed as the first range of
    // that file (a range keeps its own bytes anyway); a POST is not resumed.
    HTTP.KeepOnDiskLow = IsSegment || Request.IsPost || Request.FileIndex < 0
                             ? std::string()
                             : PartFileName(Request.FileName, 1);
    RangeBegin = settings.RangeBegin;
    BytesReceived = 0;
    PostStream.clear();
    if (Request.IsPost) {
        PostStream = Request.PostData;
        HTTP.Post(PostStream);
    } else {
        HTTP.Get();
    }
}

void TThread::Abort() {
    if (IsBusy()) {
        AbortRequested = true;
        HTTP.Stop();
    }
}

void TThread::CheckTimeOut() {
    if (IsBusy()) {
        HTTP.CheckTimeOut();
    }
}

void TThread::GetDownloadResult(TDownloadResult& Result) const {
    Result.StatusCode = HTTP.StatusCode();
    Result.ReasonPhrase = HTTP.ReasonPhrase();
    Result.LastResponse = HTTP.StatusLine();
    Result.ContentLength = HTTP.ContentLength();
    Result.LastModified = HTTP.LastModified();
    Result.SocketErrorCode = HTTP.SocketErrorCode();
    Result.SocketErrorText = HTTP.SocketErrorText();
    Result.ContentType = HTTP.ContentType();
    Result.State = HTTP.DownloadState();
    Result.FileIndex = static_cast<int>(FileIndex);
    Result.Cause = HTTP.EndCause();
}

void TThread::GetThreadInfo(TThreadInfo& Info) const {
    Info.Client = Client;
    Info.SiteName = Client != nullptr ? Client->Name : "[None]";
    Info.URL = HTTP.Http.Settings.Url;
    Info.ContentLength = HTTP.ContentLength();
    Info.HeaderReceived = HTTP.HeaderReceived();
    Info.FileName = HTTP.FileName;
    Info.State = State;
    Info.BytesReceived = BytesReceived;
    Info.Tag = Tag;
    Info.FileIndex = FileIndex;
}
