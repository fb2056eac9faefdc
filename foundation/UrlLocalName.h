#pragma once

#include <string>
#include <string_view>

// The local file name that a downloaded address gets below a site folder.
//
// When `URL` begins with `BaseURL` (ignoring case) the name is `LocalRoot`
// followed by the rest of the address; otherwise it is `LocalRoot` followed
// by what comes after "://", so an address on another host keeps its host
// name as the first folder ("http://other/x" gives LocalRoot + "other/x").
// Backslashes in the address count as "/", and the dot segments of its path
// are removed (RFC 3986) before the name is formed. The query stays in the
// name.
//
// The result is empty, and the address must stay remote, when it cannot be
// stored safely: when it is not an http or https address (nothing else is
// ever downloaded), when `LocalRoot` is empty, or when the name would lie
// outside `LocalRoot` (see foundation/PathContainment.h).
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
    // backslash and `URLMayHaveDotSegments` is false for it.
    void CleanLocalFileName(std::string_view URL, std::string& Result) const;

private:
    std::string FLocalRoot;
    std::string FBaseURL;
    std::string FCleanBase;
};
