#pragma once

#include <string>
#include <string_view>

// The local file name that a downloaded address gets below a site folder.
//
// The address is first brought into the form under which it is fetched:
// backslashes count as "/", the dot segments of its path are removed (RFC
// 3986), and it is normalised (`NormalizedWebAddress`: lower-case host, no
// default port, "/" for an empty path). When it then begins with `BaseURL`
// (cleaned the same way; compared ignoring case) the name is `LocalRoot`
// followed by the rest of the address; otherwise it is `LocalRoot` followed
// by what comes after "://", so an address on another host keeps its host
// name as the first folder ("http://other/x" gives LocalRoot + "other/x").
// A "user:password@" in the address is no part of the name.
//
// What follows the folder is the address's path and query with their
// percent-escapes decoded (but "%2F" and "%5C", which would make folders),
// so that the relative link to the file, escaped again, reads back as the
// same address. The fragment is dropped, and every "/" of the query is
// written "%2F": a query never makes a folder. A segment longer than 200
// bytes, or a name that would make the path longer than 3800 bytes, is
// shortened to a readable beginning, "~", a hash and the extension: the same
// address gets the same name on every run.
//
// The result is empty, and the address must stay remote, when it cannot be
// stored safely: when it is not an http or https address (nothing else is
// ever downloaded), when `LocalRoot` is empty, when the name would lie
// outside `LocalRoot` (see foundation/PathContainment.h) or hold a zero byte,
// or when not even a shortened name fits below `LocalRoot`.
std::string URLToLocalFileName(std::string_view URL, std::string_view LocalRoot,
                               std::string_view BaseURL);

// A site folder and the address it mirrors, prepared once for the local names
// of many addresses: the base address is cleaned as every address is, once
// instead of per name. The names are those of `URLToLocalFileName`.
class TLocalNameRoot {
public:
    TLocalNameRoot() = default;
    TLocalNameRoot(std::string_view LocalRoot, std::string_view BaseURL);

    // True when made from these very texts.
    bool IsFor(std::string_view LocalRoot, std::string_view BaseURL) const {
        return LocalRoot == FLocalRoot && BaseURL == FBaseURL;
    }
    // The local name of `URL` into `Result`, whose capacity is reused (empty
    // when the address must stay remote). `URL` must not lie inside `Result`.
    void LocalFileName(std::string_view URL, std::string& Result) const;
    // The same for an address known to need no cleaning: it holds no
    // backslash, `URLMayHaveDotSegments` is false for it and it is normalised
    // (`IsNormalizedWebAddress`).
    void CleanLocalFileName(std::string_view URL, std::string& Result) const;

private:
    std::string FLocalRoot;
    std::string FBaseURL;
    std::string FCleanBase;
};
