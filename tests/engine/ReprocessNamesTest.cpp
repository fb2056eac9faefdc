/*
 * Checks the rules that turn a stored file's path into its base name, its guessed address and its
 * document kind. None of the paths is created here, so each answer has to come from the text of
 * the name.
 */
#include "engine/reprocess/ReprocessNames.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(ReprocessNames, NumberedNameBase) {
    // "page.7.html" loses both number and ending, while "index.html", with no number before its
    // ending, stays whole. The dot in "/s.d/x" belongs to a folder, and cutting there would leave
    // "/s".
    const std::vector<std::pair<std::string, std::string>> Cases = {
        {"/s/page.html.2", "/s/page.html"},
        {"/s/file.3", "/s/file"},
        {"/s/index.html", "/s/index.html"},
        {"/s/a.b.c", "/s/a.b"},
        {"/s/noext", "/s/noext"},
        {"/s/page.html.TEMP", "/s/page.html"},
        {"/s/page.7.html", "/s/page"},
        {"/s/file.", "/s/file"},
        {"/s.d/x", "/s.d/x"},
    };
    for (const auto& [Name, Base] : Cases)
        EXPECT_EQ(NumberedNameBase(Name), Base) << Name;
}

TEST(ReprocessNames, PartFilesOfSegmentedDownloads) {
    EXPECT_TRUE(IsNumberedPartFile("/s/big.zip.temp.1"));
    EXPECT_TRUE(IsNumberedPartFile("/s/big.zip.TEMP.12"));
    // A part needs digits after ".temp.": neither the bare ending nor an empty number counts.
    EXPECT_FALSE(IsNumberedPartFile("/s/big.zip.temp"));
    EXPECT_FALSE(IsNumberedPartFile("/s/big.zip.temp."));
    EXPECT_FALSE(IsNumberedPartFile("/s/page.html.2"));
}

TEST(ReprocessNames, ImportAddressGuessesTheHostFromTheFirstFolder) {
    const std::string Site = "/copies/site/";
    const std::string Start = "http://start.test/docs/";
    // An ending the guess does not know, such as ".info", leaves the folder below Start.
    // "readme.md" lies directly in Site, so it is a file and no host. Paths outside Site give an
    // empty address, also when ".." leads out or the folder merely begins alike, as "sitex" does.
    const std::vector<std::pair<std::string, std::string>> Cases = {
        {"/copies/site/host.de/a/b.html", "http://host.de/a/b.html"},
        {"/copies/site/host.COM/a/b.html", "http://host.COM/a/b.html"},
        {"/copies/site/host.mil/b.html", "http://host.mil/b.html"},
        {"/copies/site/plain/a/b.html", "http://start.test/docs/plain/a/b.html"},
        {"/copies/site/host.info/a/b.html", "http://start.test/docs/host.info/a/b.html"},
        {"/copies/site/b.html", "http://start.test/docs/b.html"},
        {"/copies/site/readme.md", "http://start.test/docs/readme.md"},
        {"/copies/other/b.html", ""},
        {"/copies/site/../other/b.html", ""},
        {"/copies/sitex/b.html", ""},
    };
    for (const auto& [Name, Address] : Cases)
        EXPECT_EQ(ImportAddress(Name, Site, Start), Address) << Name;
}

TEST(ReprocessNames, StoredDocumentKind) {
    EXPECT_EQ(StoredDocumentKind("/s/a.html"), TDocumentKind::Page);
    EXPECT_EQ(StoredDocumentKind("/s/a"), TDocumentKind::Page);
    EXPECT_EQ(StoredDocumentKind("/s/a.PHP"), TDocumentKind::Page);
    EXPECT_EQ(StoredDocumentKind("/s/a.JS"), TDocumentKind::Script);
    EXPECT_EQ(StoredDocumentKind("/s/a.css"), TDocumentKind::StyleSheet);
    EXPECT_EQ(StoredDocumentKind("/s/a.gif"), std::nullopt);
}

} // namespace
