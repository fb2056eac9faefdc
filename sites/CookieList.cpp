/*
 * Chooses the cookies that go out with a request and keeps the stored list in sending order.
 * StoreCookies hands each cookie it has read to Insert or RemoveLike, which both find a namesake
 * through IndexOfLike. GetCookies walks the list front to back without sorting, so the order
 * Insert arranges is the order in the header. DomainMatches serves both ends: it judges a Domain
 * attribute on storing and a dotted domain on sending.
 */
#include "sites/CookieList.h"

#include "platform/ByteText.h"
#include "sites/CookieAddress.h"

#include <array>

namespace {

bool IsSeparator(char C) {
    return C == '/' || C == '\\';
}

std::string_view WithoutLeadingDot(std::string_view S) {
    if (!S.empty() && S.front() == '.') {
        S.remove_prefix(1);
    }
    return S;
}

bool IsGenericTopLevel(std::string_view Label) {
    static constexpr std::array<std::string_view, 7> Generic = {"com", "edu", "net", "org",
                                                                "gov", "mil", "int"};
    for (const std::string_view Name : Generic) {
        if (platform::AsciiSameText(Label, Name)) {
            return true;
        }
    }
    return false;
}

// Whether a stored cookie's Domain covers Host: a domain cookie (leading
// ".") covers the domain and the hosts below it, any other only its host.
bool CoversHost(const std::string& Domain, std::string_view Host) {
    if (!Domain.empty() && Domain.front() == '.') {
        return TCookieList::DomainMatches(Domain, Host);
    }
    return platform::AsciiSameText(Domain, Host);
}

bool HasExpired(const TCookie& Cookie, TDateTime Time) {
    // The sign is tested first because a session cookie's -1 would otherwise count as long past.
    return Cookie.Expires >= 0 && Cookie.Expires < Time;
}

} // namespace

std::string TCookieList::GetCookies(std::string_view Address) const {
    std::string Result;
    // Asked for every request: a jar without cookies has nothing to match.
    if (FItems.Count() == 0) {
        return Result;
    }
    const TCookieAddress Where = SplitCookieAddress(Address);
    if (Where.Host.empty()) {
        return Result;
    }
    const bool Secure = platform::AsciiSameText(Where.Scheme, "https");
    // Read once, so that all cookies of one header are judged against the same moment.
    const TDateTime Time = Now();
    for (const auto& Cookie : FItems.List()) {
        if ((Cookie->Secure && !Secure) || HasExpired(*Cookie, Time) ||
            !CoversHost(Cookie->Domain, Where.Host) || !PathMatches(Cookie->Path, Where.Folder)) {
            continue;
        }
        if (!Result.empty()) {
            Result += "; ";
        }
        Result += Cookie->Name;
        Result += '=';
        Result += Cookie->Value;
    }
    return Result;
}

int TCookieList::IndexOfLike(const TCookie& Cookie) const {
    for (int I = 0; I < FItems.Count(); ++I) {
        const TCookie& Stored = *FItems.Items(I);
        // Exact text, so ".example.com" and "example.com" are separate entries, and a request to
        // example.com can carry both.
        if (Stored.Domain == Cookie.Domain && Stored.Path == Cookie.Path &&
            Stored.Name == Cookie.Name) {
            return I;
        }
    }
    return -1;
}

void TCookieList::RemoveLike(const TCookie& Cookie) {
    const int Index = IndexOfLike(Cookie);
    if (Index >= 0) {
        FItems.Delete(Index);
    }
}

void TCookieList::Insert(std::unique_ptr<TCookie> Cookie) {
    const int Index = IndexOfLike(*Cookie);
    if (Index >= 0) {
        // Equal paths have equal lengths, so reusing the slot keeps the order. The old cookie goes
        // first; after an insertion, Index would name the new one.
        FItems.Delete(Index);
        FItems.Insert(Index, std::move(Cookie));
        return;
    }
    int Place = 0;
    // With path lengths 5, 3, 1 and a new 3, only the 5 is longer, so Place is 1, ahead of the
    // older 3.
    for (int I = 0; I < FItems.Count(); ++I) {
        if (FItems.Items(I)->Path.size() > Cookie->Path.size()) {
            Place = I + 1;
        }
    }
    FItems.Insert(Place, std::move(Cookie));
}

bool TCookieList::DomainMatches(std::string_view Domain, std::string_view Host) {
    const std::string_view D = WithoutLeadingDot(Domain);
    const std::string_view H = WithoutLeadingDot(Host);
    // Without this branch the suffix test would let ".0.0.1" match 127.0.0.1.
    if (IsIPAddressHost(H)) {
        return platform::AsciiSameText(D, H);
    }
    // A crude guard against domains that many sites share: one label under
    // a generic top-level name, two under a country's.
    const std::size_t Last = Domain.rfind('.');
    // Positions count the leading dot: ".com" has Last 0 and fails. ".co.uk" passes here but fails
    // below with Previous 0, while ".example.co.uk" has Previous 8 and passes.
    if (Last == std::string_view::npos || Last == 0) {
        return false;
    }
    if (!IsGenericTopLevel(Domain.substr(Last + 1))) {
        const std::size_t Previous = Domain.rfind('.', Last - 1);
        if (Previous == std::string_view::npos || Previous == 0) {
            return false;
        }
    }
    if (H.size() == D.size()) {
        return platform::AsciiSameText(H, D);
    }
    // The dot before the suffix keeps "badexample.com" from matching "example.com"; the size test
    // comes first so the index cannot wrap.
    return H.size() > D.size() && H[H.size() - D.size() - 1] == '.' &&
           platform::AsciiSameText(H.substr(H.size() - D.size()), D);
}

bool TCookieList::PathMatches(std::string_view CookiePath, std::string_view RequestPath) {
    if (CookiePath.size() == 1 && IsSeparator(CookiePath.front())) {
        return true;
    }
    if (CookiePath.size() > 1 && IsSeparator(CookiePath.back())) {
        CookiePath.remove_suffix(1);
    }
    if (RequestPath == CookiePath) {
        return true;
    }
    // The separator test keeps "/doc" from covering "/docs". An empty cookie path covers any
    // request path that begins with a separator.
    return RequestPath.size() > CookiePath.size() &&
           RequestPath.substr(0, CookiePath.size()) == CookiePath &&
           IsSeparator(RequestPath[CookiePath.size()]);
}

void TCookieList::DeleteSessionCookies() {
    // Runs backwards, since a deletion shifts only the entries already visited.
    for (int I = FItems.Count() - 1; I >= 0; --I) {
        if (FItems.Items(I)->Expires < 0) {
            FItems.Delete(I);
        }
    }
}

void TCookieList::CookieEvent(void* /*Sender*/, const std::string& HeaderText,
                              const std::string& URL) {
    StoreCookies(HeaderText, URL);
}
