// Reading Set-Cookie headers into the cookie list.
#include "sites/CookieList.h"

#include "foundation/DateUtil.h"
#include "foundation/TextScan.h"
#include "platform/ByteText.h"
#include "sites/CookieAddress.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <optional>

namespace {

enum class TAttribute { None, Expires, MaxAge, Domain, Path, Secure, Ignored };

TAttribute AttributeOf(std::string_view Name) {
    struct TEntry {
        std::string_view Name;
        TAttribute Kind;
    };
    // HttpOnly, SameSite, Priority and Partitioned restrict what a browser's
    // scripts and other sites may do, and the RFC 2109/2965 names are
    // obsolete; all of them qualify the cookie before them and are never a
    // cookie of their own.
    static constexpr std::array<TEntry, 14> Table = {{
        {"expires", TAttribute::Expires},
        {"max-age", TAttribute::MaxAge},
        {"domain", TAttribute::Domain},
        {"path", TAttribute::Path},
        {"secure", TAttribute::Secure},
        {"httponly", TAttribute::Ignored},
        {"samesite", TAttribute::Ignored},
        {"priority", TAttribute::Ignored},
        {"partitioned", TAttribute::Ignored},
        {"version", TAttribute::Ignored},
        {"comment", TAttribute::Ignored},
        {"commenturl", TAttribute::Ignored},
        {"discard", TAttribute::Ignored},
        {"port", TAttribute::Ignored},
    }};
    for (const TEntry& Entry : Table) {
        if (platform::AsciiSameText(Name, Entry.Name)) {
            return Entry.Kind;
        }
    }
    return TAttribute::None;
}

// RFC 6265bis §5.7: a header with a control character other than HTAB is
// ignored entirely; nothing such could be stored or sent back cleanly.
bool HasControlCharacter(std::string_view S) {
    for (const char C : S) {
        const auto B = static_cast<unsigned char>(C);
        if ((B < 0x20 && B != '\t') || B == 0x7F) {
            return true;
        }
    }
    return false;
}

// The latest date a cookie can carry; later ones are clamped to it.
TDateTime LatestExpiry() {
    return EncodeDate(9999, 12, 31);
}

// An HTTP date (which is UTC) as a local date-time; nothing for a text that
// does not read as one. A date before the epoch of TDateTime gives 0, so
// that it reads as long expired rather than as a session cookie.
std::optional<TDateTime> ReadExpires(std::string_view Text) {
    // Shorter texts are no date of any of the forms (and would read as 0).
    if (Text.size() < 24) {
        return std::nullopt;
    }
    TDateTime Utc = 0;
    try {
        Utc = InternetStrToDateTime(Text);
    } catch (const Exception&) {
        return std::nullopt;
    }
    if (Utc < 0) {
        return 0.0;
    }
    // Read as if it were local time, then moved by the zone's offset at
    // that moment, the wall time becomes the UTC instant it names.
    const std::time_t AsIfLocal = DateTimeToTimeT(Utc);
    std::tm Zone{};
    if (localtime_r(&AsIfLocal, &Zone) == nullptr) {
        return Utc;
    }
    const TDateTime Local = TimeTToDateTime(AsIfLocal + Zone.tm_gmtoff);
    // Out of the range local time can show (the year 9999 east of UTC):
    // keep the date unconverted.
    return Local == 0 ? Utc : Local;
}

// Max-Age's delta-seconds (RFC 6265 §5.2.2): an optional "-" and digits;
// nothing for any other text. Huge values saturate.
std::optional<int64_t> ReadDeltaSeconds(std::string_view Text) {
    const bool Negative = !Text.empty() && Text.front() == '-';
    const std::string_view Digits = Negative ? Text.substr(1) : Text;
    if (Digits.empty()) {
        return std::nullopt;
    }
    constexpr int64_t Limit = INT64_C(1) << 50;
    int64_t Value = 0;
    for (const char C : Digits) {
        if (C < '0' || C > '9') {
            return std::nullopt;
        }
        Value = Value < Limit ? Value * 10 + (C - '0') : Limit;
    }
    return Negative ? -Value : Value;
}

// The cookie being read, with what its attributes said so far.
struct TPendingCookie {
    std::unique_ptr<TCookie> Cookie;
    bool DomainGiven = false;
    bool MaxAgeGiven = false;
};

void ApplyAttribute(TPendingCookie& Pending, TAttribute Attribute, std::string_view Value,
                    const TCookieAddress& Where) {
    TCookie& Cookie = *Pending.Cookie;
    switch (Attribute) {
    case TAttribute::Expires:
        // Max-Age wins over Expires whatever their order (RFC 6265 §5.3).
        if (!Pending.MaxAgeGiven) {
            if (const auto Date = ReadExpires(Value)) {
                Cookie.Expires = *Date;
            }
        }
        break;
    case TAttribute::MaxAge:
        if (const auto Seconds = ReadDeltaSeconds(Value)) {
            Pending.MaxAgeGiven = true;
            Cookie.Expires = *Seconds <= 0 ? 0.0
                                           : std::min(Now() + static_cast<double>(*Seconds) / 86400,
                                                      LatestExpiry());
        }
        break;
    case TAttribute::Domain: {
        // RFC 6265 §5.2.3: a leading dot means nothing, an empty value
        // leaves the cookie to its host.
        const std::string_view Domain =
            !Value.empty() && Value.front() == '.' ? Value.substr(1) : Value;
        Pending.DomainGiven = !Domain.empty();
        Cookie.Domain = Pending.DomainGiven ? "." + platform::AsciiLowerCase(Domain) : Where.Host;
        break;
    }
    case TAttribute::Path:
        Cookie.Path = Value;
        break;
    case TAttribute::Secure:
        Cookie.Secure = true;
        break;
    case TAttribute::Ignored:
    case TAttribute::None:
        break;
    }
}

} // namespace

void TCookieList::StoreCookies(std::string_view HeaderText, std::string_view Address) {
    const TCookieAddress Where = SplitCookieAddress(Address);
    // The line as the HTTP layer hands it may still end in CR LF.
    std::string_view Text = platform::TrimBlankOrControl(HeaderText);
    if (AsciiStartsText(Text, "set-cookie")) {
        Text.remove_prefix(10);
        while (!Text.empty() && (Text.front() == ' ' || Text.front() == ':')) {
            Text.remove_prefix(1);
        }
    }
    if (HasControlCharacter(Text) || Where.Host.empty()) {
        return;
    }

    TPendingCookie Pending;
    auto Finish = [this, &Pending, &Where] {
        if (!Pending.Cookie) {
            return;
        }
        std::unique_ptr<TCookie> Cookie = std::move(Pending.Cookie);
        if (Pending.DomainGiven) {
            // A Domain naming the answering host itself leaves the cookie to
            // that host alone, as RFC 6265 §5.3 does where the domain rule
            // would refuse it (example.de); any other must pass the rule.
            if (platform::AsciiSameText(std::string_view(Cookie->Domain).substr(1), Where.Host)) {
                Cookie->Domain = Where.Host;
            } else if (!DomainMatches(Cookie->Domain, Where.Host)) {
                return;
            }
        }
        // How servers delete a cookie: they set it again, already expired.
        if (Cookie->Expires >= 0 && Cookie->Expires < Now()) {
            RemoveLike(*Cookie);
            return;
        }
        Insert(std::move(Cookie));
    };

    while (!Text.empty()) {
        const std::size_t End = Text.find(';');
        const std::string_view Segment = platform::TrimBlankOrControl(Text.substr(0, End));
        Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
        if (Segment.empty()) {
            continue;
        }
        const std::size_t Equals = Segment.find('=');
        const std::string_view Name = platform::TrimBlankOrControl(Segment.substr(0, Equals));
        const std::string_view Value =
            Equals == std::string_view::npos
                ? Name
                : platform::TrimBlankOrControl(Segment.substr(Equals + 1));
        const TAttribute Attribute = AttributeOf(Name);
        if (Attribute != TAttribute::None) {
            if (Pending.Cookie) {
                ApplyAttribute(Pending, Attribute, Value, Where);
            }
            continue;
        }
        Finish();
        Pending = TPendingCookie{};
        Pending.Cookie = std::make_unique<TCookie>();
        Pending.Cookie->Name = Name;
        Pending.Cookie->Value = Value;
        Pending.Cookie->Path = Where.Folder;
        Pending.Cookie->Domain = Where.Host;
    }
    Finish();
}
