#pragma once

#include "engine/pool/Downloader.h"
#include "engine/pool/URLData.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

class TCookieList;

// Single GET and POST requests outside a site run (the news feed, the
// browser wizard) through a pool of the owner's: queued and run in order,
// with their cookies kept in a cookie store when the owner gives one, and
// redirections followed into the same local file. The owner frees the
// downloader before the pool.
class TAdHocDownloader {
public:
    // Redirections followed for one request before its result is reported
    // as it stands.
    static constexpr int MaxRedirects = 20;

    explicit TAdHocDownloader(TDownloader& Pool);
    // Takes the client out of the pool, which ends its running transfer.
    ~TAdHocDownloader();
    TAdHocDownloader(const TAdHocDownloader&) = delete;
    TAdHocDownloader& operator=(const TAdHocDownloader&) = delete;

    void SetUserAgent(const std::string& Text);
    const std::string& UserAgent() const { return FUserAgent; }

    // An HTTP login for one request. It is sent only to the scheme, host and
    // port of the address it was given with, never to a redirection's target
    // elsewhere, and never becomes part of an address.
    struct TLogin {
        std::string Username;
        std::string Password;
    };

    // Queues a GET of URL into FileName; Number comes back as the result's
    // file index.
    void Get(const std::string& URL, const std::string& FileName, int Number,
             const TLogin& Login = {});
    // Queues a POST of PostData to URL.
    void Post(const std::string& URL, const std::string& PostData, int Number,
              const std::string& FileName, const TLogin& Login = {});
    // Drops the queued requests and aborts the running transfer, whose
    // result (Aborted) is still reported.
    void Abort();

    bool FollowRedirects = true;
    bool RedirectPending() const { return FRedirectPending; }
    // The cookie store of the requests; not owned, may be null.
    TCookieList* Cookies = nullptr;
    // Requests waiting for a slot.
    int QueueCount() const { return static_cast<int>(FQueue.size()); }

    std::function<void(TAdHocDownloader& Sender, const TDownloadResult& Result)> OnDone;
    std::function<void(TAdHocDownloader& Sender, const std::string& NewURL)> OnRelocation;
    std::function<void(TAdHocDownloader& Sender, const std::string& CookieText,
                       const std::string& URL)>
        OnCookie;

private:
    // A request with the number of redirections that led to it.
    struct TRequest {
        TURLData Data;
        int Redirects = 0;
        TLogin Login;
        std::string LoginURL; // the address the login belongs to
    };

    void AddRequest(TRequest Request);
    void GetNextFile(TURLData& Request, bool& Found);
    void CookieReceived(const std::string& CookieText, const std::string& URL);
    void Relocated(const std::string& NewURL);
    void FileDone(const TDownloadResult& Result);

    TDownloader& FPool;
    TDownloadClient* FClient;
    std::deque<TRequest> FQueue;
    // The request handed to the pool last.
    TRequest FCurrent;
    std::string FUserAgent;
    bool FRedirectPending = false;
    // Expires with the downloader, for the cookie handler that slots keep.
    std::shared_ptr<TAdHocDownloader*> FAlive;
};
