#include "engine/pool/AdHocDownloader.h"

#include "foundation/Logging.h"
#include "platform/ByteText.h"
#include "platform/http/HttpSettings.h"
#include "sites/CookieList.h"

namespace {

// The names of the "name=value" pairs of a Cookie header, joined by "; ":
// what the log may show of the cookies sent.
std::string CookieNames(std::string_view Header) {
    std::string Names;
    while (!Header.empty()) {
        const auto End = Header.find(';');
        const std::string_view Pair = platform::TrimSpaceOrTab(Header.substr(0, End));
        if (!Pair.empty()) {
            if (!Names.empty()) {
                Names += "; ";
            }
            Names += platform::TrimSpaceOrTab(Pair.substr(0, Pair.find('=')));
        }
        Header = End == std::string_view::npos ? std::string_view() : Header.substr(End + 1);
    }
    return Names;
}

} // namespace

TAdHocDownloader::TAdHocDownloader(TDownloader& Pool)
    : FPool(Pool), FClient(Pool.NewClient()), FAlive(std::make_shared<TAdHocDownloader*>(this)) {
    FClient->OnFileDone = [this](TDownloadClient&, const TDownloadResult& Result) {
        FileDone(Result);
    };
    FClient->OnGetNextFile = [this](TDownloadClient&, TURLData& Request, bool& Found) {
        GetNextFile(Request, Found);
    };
    FClient->OnRelocation = [this](TDownloadClient&, int, const std::string& NewURL) {
        Relocated(NewURL);
    };
    // Ahead of any site run in the same pool.
    FClient->SetPriority(0);
    FPool.Kick();
}

TAdHocDownloader::~TAdHocDownloader() {
    FAlive.reset();
    FPool.RemoveClient(FClient);
}

void TAdHocDownloader::SetUserAgent(const std::string& Text) {
    FUserAgent = Text;
    FClient->UserAgent = Text;
}

void TAdHocDownloader::Get(const std::string& URL, const std::string& FileName, int Number,
                           const TLogin& Login) {
    TRequest Request;
    Request.Login = Login;
    Request.LoginURL = URL;
    Request.Data.URL = URL;
    Request.Data.FileName = FileName;
    Request.Data.FileIndex = Number;
    AddRequest(std::move(Request));
}

void TAdHocDownloader::Post(const std::string& URL, const std::string& PostData, int Number,
                            const std::string& FileName, const TLogin& Login) {
    TRequest Request;
    Request.Login = Login;
    Request.LoginURL = URL;
    Request.Data.URL = URL;
    Request.Data.FileName = FileName;
    Request.Data.FileIndex = Number;
    Request.Data.IsPost = true;
    Request.Data.PostData = PostData;
    AddRequest(std::move(Request));
}

void TAdHocDownloader::Abort() {
    FQueue.clear();
    FRedirectPending = false;
    FClient->Abort();
}

void TAdHocDownloader::AddRequest(TRequest Request) {
    // The slot keeps a copy of the handler beyond this downloader's life.
    Request.Data.OnCookie = [Alive = std::weak_ptr<TAdHocDownloader*>(FAlive)](
                                const std::string& CookieText, const std::string& URL) {
        if (const auto Downloader = Alive.lock()) {
            (*Downloader)->CookieReceived(CookieText, URL);
        }
    };
    FQueue.push_back(std::move(Request));
    FPool.Kick();
}

void TAdHocDownloader::GetNextFile(TURLData& Request, bool& Found) {
    Found = !FQueue.empty();
    if (!Found) {
        return;
    }
    FCurrent = std::move(FQueue.front());
    FQueue.pop_front();
    // Taken as the request starts, so that it carries every cookie the
    // requests before it received.
    FCurrent.Data.Cookie = Cookies != nullptr ? Cookies->GetCookies(FCurrent.Data.URL) : "";
    GetLog().Add("Cookies: " + CookieNames(FCurrent.Data.Cookie));
    // The login goes only where it was given for: a redirection to another
    // origin is fetched without it.
    const bool Home = platform::SameHttpOrigin(FCurrent.Data.URL, FCurrent.LoginURL);
    FCurrent.Data.Username = Home ? FCurrent.Login.Username : std::string();
    FCurrent.Data.Password = Home ? FCurrent.Login.Password : std::string();
    Request.Assign(FCurrent.Data);
}

void TAdHocDownloader::CookieReceived(const std::string& CookieText, const std::string& URL) {
    GetLog().Add("RcvdCookie: " + CookieNames(CookieText.substr(0, CookieText.find(';'))));
    if (Cookies != nullptr) {
        Cookies->StoreCookies(CookieText, URL);
    }
    if (OnCookie) {
        OnCookie(*this, CookieText, URL);
    }
}

void TAdHocDownloader::Relocated(const std::string& NewURL) {
    const std::weak_ptr<TAdHocDownloader*> Alive = FAlive;
    if (OnRelocation) {
        OnRelocation(*this, NewURL);
        if (Alive.expired()) {
            return;
        }
    }
    if (!FollowRedirects) {
        return;
    }
    const int Redirects = ++FCurrent.Redirects;
    if (Redirects > MaxRedirects) {
        // The transfer's own result is reported.
        FRedirectPending = false;
        return;
    }
    // The transfer ends at this announcement; the follow-up fetches the new
    // address into the same file.
    TRequest Next = FCurrent;
    Next.Data.IsPost = false;
    Next.Data.PostData.clear();
    Next.Data.URL = NewURL;
    AddRequest(std::move(Next));
    FRedirectPending = true;
}

void TAdHocDownloader::FileDone(const TDownloadResult& Result) {
    if (FRedirectPending) {
        // The redirected transfer; its follow-up is queued.
        FRedirectPending = false;
        return;
    }
    if (OnDone) {
        OnDone(*this, Result);
    }
}
