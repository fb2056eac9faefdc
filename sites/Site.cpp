#include "sites/Site.h"

#include "foundation/GlobalNames.h"

TSite::TSite(TSiteOwner* Owner, std::int32_t RefNo) : FOwner(Owner) {
    F.RefNo = RefNo;
    SetDefaults();
}

void TSite::SetDefaults() {
    const std::int32_t RefNo = F.RefNo;
    F = TSiteSettings();
    F.RefNo = RefNo;
    FStartURLs->Clear();
    FCookieList.SetDropExpired(true);
    SetCookieFileName();
    RecomputeNextDownloadTime();
    Changed();
}

void TSite::SetOnChange(TSiteNotifyEvent Value) {
    FOnChange = std::move(Value);
    Changed();
}

void TSite::Changed() {
    if (FOnChange)
        FOnChange(this);
}

void TSite::TakeAddressLogin(const std::string& User, const std::string& Password) {
    if (!User.empty())
        SetUserName(User);
    if (!Password.empty())
        SetPassword(Password);
    if (!Login()) {
        SetLogin(true);
        SetHTTPLogin(true);
    }
}

std::string TSite::StartURL() const {
    return FStartURLs->Count() == 0 ? std::string() : FStartURLs->Items(0)->URL();
}

void TSite::SetStartURL(std::string Value) {
    TStartURL* First = FStartURLs->Count() == 0 ? FStartURLs->Add() : FStartURLs->Items(0);
    // The address's setter raises the site's change event.
    First->SetURL(std::move(Value));
}

void TSite::SetAdvancedFiltering(bool Value) {
    FFilterList->SetAdvancedFiltering(Value);
    Changed();
}

void TSite::SetAdvancedExpression(std::string Value) {
    FFilterList->SetAdvancedExpression(std::move(Value));
    Changed();
}

void TSite::SetFolder(std::string Value) {
    if (!Value.empty() && Value.back() != '/')
        Value += '/';
    F.Folder = std::move(Value);
    SetCookieFileName();
    Changed();
}

void TSite::SetCookieFileName() {
    // An empty folder names no file: never one relative to the working
    // folder.
    FCookieList.SetFileName(F.Folder.empty()
                                ? std::string()
                                : F.Folder + "Siteloom/" + std::string(SiteDataFileNames[10]));
}

void TSite::SetLastAttempt(TDateTime Value) {
    F.LastAttempt = Value;
    RecomputeNextDownloadTime();
}

void TSite::RecomputeNextDownloadTime() {
    F.NextDownloadTime = GetNextDownloadTime(0);
}
