#pragma once

#include <string>
#include <string_view>

// The program's own address arithmetic: resolving links, completing typed
// addresses, splitting addresses into parts. Addresses are byte strings; a
// search for a separator finds its first occurrence unless said otherwise;
// scheme and prefix comparisons ignore the case of ASCII letters. Nothing here
// decodes percent-escapes or touches the network or the disk.
//
// A local address is an absolute path ("/...") or a "file://" address of one.

// The absolute address of `Link` found on the page `Base`. The query of
// `Base` is ignored; a link beginning with "?" replaces it. A link with a
// scheme of its own ("http:", "HTTPS:", "mailto:", "javascript:", ...) is
// returned unchanged; so is a "file:///" link on a web page. "../" never
// climbs above the host (or above "/" on a local page). On a local base the
// result is a "file://" address and backslashes count as "/". Dot segments
// of the result's path are removed (RFC 3986 §5.2.4); the query is left
// alone. A fragment is not treated specially (callers split it off first);
// an empty link gives the folder of `Base`.
std::string MakeAbsoluteURL(std::string_view Link, std::string_view Base);

// The same into `Result`, whose capacity is reused; `Link` and `Base` must
// not lie inside `Result`. True when the result was found to have no dot
// segment (`URLMayHaveDotSegments` false), so that a caller need not look
// again; false says nothing (a link with a scheme is not looked at).
bool MakeAbsoluteURL(std::string_view Link, std::string_view Base, std::string& Result);

// A page address prepared once for the many links found on it: its query is
// cut off and its parts found once instead of per link.
class TURLBase {
public:
    TURLBase() = default;
    explicit TURLBase(std::string_view Base);

    // True when made from this very text.
    bool IsFor(std::string_view Base) const { return Base == FBase; }
    // `MakeAbsoluteURL`(Link, the base, Result).
    bool MakeAbsolute(std::string_view Link, std::string& Result) const;

private:
    std::string FBase;
    std::string FSchemePart;
    std::string FRest;
    bool FLocal = false;
    bool FPlainPath = false;
};

// True when `URL` begins with "http://" or "https://" in any case: the only
// addresses that are ever fetched.
bool IsWebAddress(std::string_view URL);

// `URL` without the "user:password@" of its authority (browsers never send
// it on, and it holds a secret); `User` and `Password` receive what was cut,
// percent-decoded, when given. Any other text comes back unchanged.
std::string WithoutUserInfo(std::string_view URL, std::string* User = nullptr,
                            std::string* Password = nullptr);

// `URL`, an http or https address, in the one form under which it is
// fetched, listed and stored: the scheme and the host in lower case, the
// default port dropped ("http://h:80/x" is "http://h/x", "https://h:443/" is
// "https://h/"), an empty path written "/" ("http://h" is "http://h/"), and
// every byte that cannot stand in an address as it is (control characters,
// the blank, DEL, both quotes, "<", ">" and "`") percent-encoded in its path
// and query. Percent-escapes already there stay, so the result is its own
// normal form; the text from a "#" on is left alone. Any other text comes
// back unchanged.
std::string NormalizedWebAddress(std::string_view URL);

// The same into `Result`, whose capacity is reused; `URL` must not lie inside
// `Result`.
void NormalizedWebAddress(std::string_view URL, std::string& Result);

// True when `NormalizedWebAddress` gives `URL` back unchanged.
bool IsNormalizedWebAddress(std::string_view URL);

// `URL` with the dot segments of its path removed (RFC 3986 §5.2.4, with
// "%2e" read as "."); the scheme, host, query and fragment are left alone.
std::string RemoveURLDotSegments(std::string_view URL);

// False when no segment of the path of `URL` begins with "." or "%2e", so
// that `RemoveURLDotSegments` would return it unchanged.
bool URLMayHaveDotSegments(std::string_view URL);

// A typed address completed: "http://" in front when it has no "://" (a
// local path is left without), and a final "/" when it names a host or a
// last segment without extension ("host" gives "http://host/",
// "http://host/dir" gives "http://host/dir/").
std::string NormalizeURL(std::string_view S);

// True when `Other` begins with the folder of `URL` (compared exactly). An
// address without query is completed by `NormalizeURL` first; one with a
// query is cut before its "?".
bool IsInURLFolder(std::string_view URL, std::string_view Other);

// A display name for a site: the middle label of a "www." host, else the
// first two labels when no "/" follows them, else the first label; first
// letter in upper case; "WebSite" for a bare "www". A host given as an IP
// address is kept whole, with its port ("127.0.0.1:8080"). A login in the
// address ("user:password@") never enters the name.
std::string MakeSiteName(std::string_view URL);

// True when `URL` contains "?".
bool URLHasQuery(std::string_view URL);

// `URL` up to (not including) its first "?".
std::string RemoveURLQuery(std::string_view URL);

// The text after the last "/"; all of it when it has none.
std::string ExtractURLDocument(std::string_view URL);

// The text up to and including the last "/"; empty when it has none.
std::string ExtractURLFolder(std::string_view URL);

// The folder of the address's path: ExtractURLFolder of the address without
// its query and fragment, whose "/" name no folder.
std::string ExtractURLPathFolder(std::string_view URL);

// True when the address names a page: it has no extension (a folder or a
// bare name) or one of ".html", ".htm", ".asp", ".shtml", ".dhtml", ".shm",
// ".php" in any case. A query after the extension makes it no page.
bool IsHTMLPageURL(std::string_view URL);

// True when the hosts of `A` and `B` (the text after "://" up to the next
// "/", empty without "://") differ, ignoring case. One host that equals the
// other with further labels in front ("www.example.com" and "example.com")
// does not differ from it; the match must end on a label boundary, so
// "evilexample.com" differs from "example.com".
bool HostsDiffer(std::string_view A, std::string_view B);

// Splits `URL` into the scheme (before "://"), the host (up to the first "/"
// after it), and the folder (up to and including the last "/") and document
// (after it) of the rest.
void SplitURL(std::string_view URL, std::string& Scheme, std::string& Host, std::string& Document,
              std::string& Folder);

// The parts of an address as views into it: scheme, host, query (after the
// first "?"), folder (from the first "/" after the host up to and including
// the last "/"), name and extension (the file name split at its last ".",
// extension without it). Read once, they serve every question asked of the
// address without copying it.
struct TURLParts {
    std::string_view Scheme;
    std::string_view Host;
    std::string_view Query;
    std::string_view Extension;
    std::string_view Name;
    std::string_view Folder;
};
TURLParts SplitURLParts(std::string_view URL);

// `SplitURLParts` into strings.
void ParseURLParts(std::string_view URL, std::string& Scheme, std::string& Host, std::string& Query,
                   std::string& Extension, std::string& Name, std::string& Folder);
