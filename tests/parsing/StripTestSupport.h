#pragma once

#include "parsing/AbstractStripParser.h"
#include "tests/support/DialProtectionLevel.h"

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// One link reported in find mode.
struct TFoundLink {
    std::string URL;
    std::string LocalName;
    bool Navigational = false;
    uint8_t Flags = 0;
    bool operator==(const TFoundLink&) const = default;
};

void PrintTo(const TFoundLink& Link, std::ostream* Out);

// A site copy in a temporary folder: http://site.test/ stored below Root,
// pages written as Root + name. Downloaded lists the addresses the owner
// answers as stored.
class TStripSite {
public:
    explicit TStripSite(TAbstractStripParser& Rewriter);

    std::string Root;
    std::set<std::string> Downloaded;
    std::vector<TFoundLink> Found;
    // Every local name the rewriter handed to OnTranslateLink.
    std::vector<std::string> Translated;
    TAbstractStripParser& Rewriter;

    // Rewrites Text stored as Root + Name (address http://site.test/ + Name)
    // and returns what was written.
    std::string Rewrite(const std::string& Text, const std::string& Name = "index.html",
                        TDocumentKind Kind = TDocumentKind::Page);
    // Runs find mode over Text and returns the reported links.
    std::vector<TFoundLink> Find(const std::string& Text, const std::string& Name = "index.html",
                                 TDocumentKind Kind = TDocumentKind::Page);
};

// A generated site: page I is stored as PageName(I) and holds every kind of
// link the rewriters handle, and some they must leave alone.
constexpr int PageCount = 30;
std::string PageName(int I);
std::string FixturePage(int I);

} // namespace testsupport
