#pragma once

#include "foundation/Classes2.h"
#include "foundation/DateTime.h"
#include "foundation/Exception.h"

#include <memory>
#include <string>
#include <string_view>

// Raised when the cookie file cannot be read or written. Messages name the
// file, never a cookie's value.
class ECookieListError : public Exception {
public:
    using Exception::Exception;
};

// One cookie. A Domain beginning with "." came from a Domain attribute and
// covers that domain and every host below it; any other Domain is the one
// host the cookie came from, and only that host gets it back.
struct TCookie {
    std::string Path;
    std::string Name;
    std::string Domain;
    bool Secure = false;
    std::string Value;
    // When the cookie expires (local time); below 0 for a session cookie.
    TDateTime Expires = -1.0;
};

// The cookies of one site: filled from the Set-Cookie headers of its answers,
// giving the Cookie header of each request, kept between runs in the XML file
// "Cookies.dat" (readable by its owner only).
class TCookieList {
public:
    TCookieList() = default;
    TCookieList(const TCookieList&) = delete;
    TCookieList& operator=(const TCookieList&) = delete;

    // Stores the cookies of one Set-Cookie header (with or without its
    // "Set-Cookie:" name) that the answer from Address set. Path, Domain,
    // Expires, Max-Age, Secure, HttpOnly, SameSite, Priority, Partitioned
    // and the older Version, Comment, CommentURL, Discard and Port are
    // attributes of the cookie before them; any other pair starts a further
    // cookie. A cookie is kept only when its domain may be set by that host;
    // one that has already expired removes its stored namesake instead. A
    // header holding control characters is ignored as a whole.
    void StoreCookies(std::string_view HeaderText, std::string_view Address);

    // The Cookie header text for a request to Address: "name=value" of each
    // cookie in list order that belongs to its host and path, joined by
    // "; ". Expired cookies are left out, and Secure ones unless Address is
    // https. Empty when none applies.
    std::string GetCookies(std::string_view Address) const;

    // Puts Cookie in its place: it replaces a stored cookie of the same
    // Domain, Path and Name; otherwise it goes after the last cookie whose
    // Path is longer than its own (longest paths first, newest first among
    // equal lengths).
    void Insert(std::unique_ptr<TCookie> Cookie);

    // Whether a Domain attribute may be set by Host: the domain needs one
    // label under com, edu, net, org, gov, mil or int, two under any other
    // top-level label, and Host must be the domain or lie below it. Leading
    // dots of both are ignored; letter case is ignored. An IP address
    // matches only itself.
    static bool DomainMatches(std::string_view Domain, std::string_view Host);
    // Whether a cookie Path covers a request path: "/" and "\" are both
    // separators, a path of one separator covers everything, otherwise the
    // request path must be the cookie path (less a final separator) or
    // continue it after a separator. Case counts.
    static bool PathMatches(std::string_view CookiePath, std::string_view RequestPath);

    void Clear() { FItems.Clear(); }
    int Count() const { return FItems.Count(); }
    TCookie* Items(int Index) const { return FItems.Items(Index); }
    // Removes the cookies that end with the session (Expires below 0).
    void DeleteSessionCookies();

    // Adds the cookies of the file (nothing when it does not exist); with
    // DropExpired, those expired by now, session cookies among them, are
    // then removed. Raises ECookieListError for a file that is no XML.
    void LoadFromFile(const std::string& FileName);
    // Writes every cookie to the file with mode 0600, replacing it safely;
    // raises ECookieListError when that fails.
    void SaveToFile(const std::string& FileName) const;

    // The handler for the HTTP client's cookie event.
    void CookieEvent(void* Sender, const std::string& HeaderText, const std::string& URL);

    const std::string& FileName() const { return FFileName; }
    void SetFileName(std::string_view Value) { FFileName = Value; }
    bool DropExpired() const { return FDropExpired; }
    void SetDropExpired(bool Value) { FDropExpired = Value; }

private:
    // Removes the cookie of the same Domain, Path and Name as Cookie.
    void RemoveLike(const TCookie& Cookie);
    int IndexOfLike(const TCookie& Cookie) const;

    TObjectList<TCookie> FItems;
    std::string FFileName;
    bool FDropExpired = true;
};
