#pragma once

#include <cstdint>
#include <string>

struct TSiteParseSettings;

// Everything a page's rewrite reads besides the page's bytes, its own record
// and what its links translate to. A parse takes it once when it starts and
// sets its rewriters and its link translation from it alone; the links it
// keeps of each page (PageLinks.dat) are keyed with all of it, so that a
// change of any input makes an update read the pages again.
struct TRewriteInputs {
    // The address the site folder mirrors, from which the local names of
    // links are made.
    std::string RemoteRoot;
    // The site folder, ending in "/".
    std::string LocalRoot;
    // The page protected links lead to.
    std::string ProtectedPage;
    bool RewriteHTTPS = false;
    bool IgnoreQuery = false;
    bool ChangeExtensions = false;
    bool UseFastStripParser = true;
    std::int32_t DialProtection = 0;

    static TRewriteInputs Of(const TSiteParseSettings& Settings);

    // A hash of every field.
    std::uint64_t Key() const;
};
