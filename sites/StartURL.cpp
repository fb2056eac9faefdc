#include "sites/StartURL.h"

#include "foundation/ScramblePassword.h"
#include "foundation/UrlAddress.h"
#include "foundation/Variables.h"
#include "platform/ProtectedData.h"
#include "sites/Site.h"
#include "sites/StoredValue.h"

#include <memory>

// ---- TStartURL ----

void TStartURL::SetURL(std::string Value) {
    // A login written into the address ("http://user:secret@host/") would be
    // sent on in every Referer and written into every log and list: it goes
    // into the site's login, and the address is kept without it.
    const bool NoScheme = Value.find("://") == std::string::npos;
    const std::string Full = NoScheme ? "http://" + Value : Value;
    std::string User, Password;
    std::string Bare = WithoutUserInfo(Full, &User, &Password);
    if (Bare.size() != Full.size()) {
        Value = NoScheme ? Bare.substr(7) : std::move(Bare);
        if (FOwner != nullptr && FOwner->Owner() != nullptr)
            FOwner->Owner()->TakeAddressLogin(User, Password);
    }
    FURL = std::move(Value);
    Changed();
}

void TStartURL::SetPostData(std::string Value) {
    if (Value != FPostData)
        FKeptPostData.clear();
    FPostData = std::move(Value);
    Changed();
}

void TStartURL::SetIsLoginURL(bool Value) {
    FIsLoginURL = Value;
    Changed();
}

void TStartURL::Changed() {
    if (FOwner != nullptr)
        FOwner->Changed();
}

TWebAction* TStartURL::GetWebAction() const {
    if (WebActionName.empty() || FOwner == nullptr || FOwner->Owner() == nullptr)
        return nullptr;
    return FOwner->Owner()->WebActionList().FindByName(WebActionName);
}

void TStartURL::SetWebAction(const TWebAction* Action) {
    WebActionName = Action == nullptr ? std::string() : Action->DisplayName();
}

bool TStartURL::ReadAttribute(std::string_view Name, const std::string& Value) {
    if (Name == "url") {
        // Read as stored; a login in it is taken out once the whole site is
        // read, so that the site's own login values read later do not clear
        // it.
        FURL = Value;
        Changed();
    } else if (Name == "postdata") {
        // Older files hold it in the clear.
        const bool Protected = platform::IsProtectedForm(Value);
        const std::optional<std::string> Plain =
            Protected ? TryUnscramblePassword(Value) : std::optional<std::string>(Value);
        SetPostData(Plain.value_or(std::string()));
        if (!Plain)
            FKeptPostData = Value;
    } else if (Name == "isloginurl") {
        // Read as the typed variables read a boolean: a non-zero integer, or
        // a text beginning with T, Y, t or y.
        TVariable Flag;
        Flag.SetAsString(Value);
        SetIsLoginURL(Flag.AsBoolean());
    } else if (Name == "webactionname") {
        WebActionName = Value;
    } else {
        return false;
    }
    return true;
}

void TStartURL::WriteAttributes(std::string& Text) const {
    AppendQuotedValue(Text, "url", FURL);
    if (!FKeptPostData.empty())
        AppendQuotedValue(Text, "postdata", FKeptPostData);
    else if (!FPostData.empty())
        AppendQuotedValue(Text, "postdata", ScramblePassword(FPostData));
    if (FIsLoginURL)
        Text += " isloginurl=Yes";
    if (!WebActionName.empty())
        AppendBareValue(Text, "webactionname", WebActionName);
}

std::string TStartURL::GetAttributesText() const {
    std::string Text;
    WriteAttributes(Text);
    return Text;
}

// ---- TStartURLList ----

TStartURL* TStartURLList::Add() {
    return FItems.Items(FItems.Add(std::make_unique<TStartURL>(this)));
}

bool TStartURLList::ReadAttribute(std::string_view Name, const std::string& Value) {
    if (Name == "url")
        return Add()->ReadAttribute(Name, Value);
    return FItems.Count() > 0 && FItems.Items(FItems.Count() - 1)->ReadAttribute(Name, Value);
}

std::string TStartURLList::GetAttributesText() const {
    std::string Text;
    WriteAttributes(Text);
    return Text;
}

void TStartURLList::WriteAttributes(std::string& Text) const {
    for (const auto& Item : FItems.List())
        Item->WriteAttributes(Text);
}

void TStartURLList::Changed() {
    if (FOwner != nullptr)
        FOwner->Changed();
}
