#include "engine/run/ClientData.h"

#include "engine/pool/DownloadClient.h"
#include "parsing/FastHTMLParser.h"
#include "parsing/HTMLForms.h"
#include "platform/TempFiles.h"
#include "sites/Site.h"

#include <system_error>

void TClientData::StartLogin() {
    AddSecret(FSite.Password());
    ListState = TListState::LoginPage;
}

bool TClientData::FillLoginRequest(const std::string& URL, const std::string& PostData,
                                   TURLData& Request) {
    std::error_code Error;
    const std::string FileName = platform::CreateTempFile("TNW", Error);
    if (Error) {
        Log("Login: no temporary file: " + Error.message());
        ListState = TListState::Fetching;
        return false;
    }
    FTempFiles.push_back(FileName);
    LoginFile = FileName;
    Request = TURLData();
    Request.URL = URL;
    Request.PostData = PostData;
    Request.IsPost = !PostData.empty();
    Request.FileName = FileName;
    Request.FileIndex = LoginFileIndex;
    Request.Cookie = FSite.CookieList().GetCookies(URL);
    Request.OnCookie = [this](const std::string& Cookie, const std::string& From) {
        FSite.CookieList().StoreCookies(Cookie, From);
    };
    FLoginRequestURL = URL;
    LoginRequested = true;
    return true;
}

std::string TClientData::LoginAddress() const {
    std::string URL =
        FSite.UseLoginURL() && !FSite.LoginURL().empty() ? FSite.LoginURL() : FSite.StartURL();
    if (URL.find("://") == std::string::npos)
        URL = "http://" + URL;
    return URL;
}

bool TClientData::NextLoginFile(TURLData& Request) {
    if (LoginRequested)
        return false;
    if (ListState == TListState::LoginPage) {
        std::string URL;
        if (!LoginLocation.empty()) {
            URL = LoginLocation;
            LoginLocation.clear();
            Log("Login location change");
        } else {
            URL = LoginAddress();
        }
        Log("Login fetch: " + URL);
        return FillLoginRequest(URL, std::string(), Request);
    }
    if (!LoginLocation.empty()) {
        Log("Login Filling Form location change");
        const std::string URL = LoginLocation;
        LoginLocation.clear();
        return FillLoginRequest(URL, std::string(), Request);
    }
    Log("Login: Filling form: " + FormURL);
    // Only a form whose method is POST sends a body; a GET form carries its
    // fields in its address.
    return FillLoginRequest(FormURL, FormIsPost ? FormData : std::string(), Request);
}

void TClientData::LoginResult(const TDownloadResult& Result) {
    LoginRequested = false;
    if (ListState == TListState::LoginForm) {
        ListState = TListState::Fetching;
        LoginLocation.clear();
        if (OnNewFileAdded)
            OnNewFileAdded(*this);
        return;
    }
    // A redirected login page: its target is fetched next.
    if (Result.State == TDownloadState::LocationChange && !LoginLocation.empty())
        return;
    if (Result.StatusCode == 401 || FSite.HTTPLogin()) {
        // The login is sent only to the server it was given for: the
        // address the user gave, never one a redirect led to.
        FClient.Username = FSite.UserName();
        FClient.Password = FSite.Password();
        FClient.LoginURL = LoginAddress();
        Log("Login: Using HTTP Login protocol");
        ListState = TListState::Fetching;
    } else {
        Log("Login: Getting form");
        ReadLoginForm();
    }
    if (OnNewFileAdded)
        OnNewFileAdded(*this);
}

void TClientData::ReadLoginForm() {
    std::string URL;
    bool IsGet = true;
    FormData.clear();
    try {
        TFastHTMLParser Parser;
        Parser.PageURL = FLoginRequestURL;
        Parser.ReadHTMLFile(LoginFile, TFastHTMLParser::KindPage);
        // The parser owns its plug-in and frees it with itself.
        auto* Forms = new TFormsParser(&Parser);
        Forms->FillLoginForm(FSite.UserName(), FSite.Password(), IsGet, FormData, URL);
    } catch (const std::exception& Error) {
        Log(std::string("Login: ") + Error.what());
        URL.clear();
    }
    if (URL.empty()) {
        ListState = TListState::Fetching;
        return;
    }
    FormURL = URL;
    FormIsPost = !IsGet;
    if (FSite.UseLoginURL() && !FSite.LoginURL().empty()) {
        ListState = TListState::LoginForm;
        return;
    }
    // The form's target is fetched as a file of the site, before any other.
    // It is the login's own request: taken in as a start address is, whatever
    // the site's scope, and never moved from https to http.
    ListState = TListState::LoginFetch;
    const int Before = FFileList.Count();
    FLoginIntake = true;
    FLoginRecord = AddLink(FormURL, FormIsPost ? FormData : std::string(), std::string(),
                           TFileFlag::RootFile, 0, -1, FSite.Folder());
    FLoginIntake = false;
    if (FLoginRecord >= Before) {
        std::unique_ptr<PFileData> Item = FFileList.GetItem(FLoginRecord);
        Item->SetFileFlags(static_cast<TFileFlags>(Item->FileFlags() & ~TFileFlag::RootFile));
        FFileList.ReleaseItem(Item);
    }
    if (FLoginRecord < 0) {
        Log("Login: form target refused: " + FormURL);
        ListState = TListState::Fetching;
    }
}
