#include "engine/parse/PageLinks.h"
#include "engine/parse/SiteParse.h"
#include "foundation/DateTime.h"
#include "sites/DiskFileList.h"
#include "sites/FileList.h"
#include "tests/engine/ParseSiteSupport.h"
#include "tests/support/DialProtectionLevel.h"
#include "tests/support/FileText.h"
#include "tests/support/FixedClock.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::DifferentFiles;
using testsupport::FixtureSettings;
using testsupport::ParsedCopy;
using testsupport::ParseFixture;
using testsupport::ParseFolder;
using testsupport::ParseUpdate;

struct TStoredEntry {
    std::int32_t Index;
    std::string File;
    std::uint64_t Key;
    TFileIdentity Identity;
    std::uint64_t Digest;
    std::string Calls;
    bool operator==(const TStoredEntry&) const = default;
};

// Every entry of the site's PageLinks.dat, in the order the file holds them.
std::vector<TStoredEntry> StoredEntries(const std::string& Folder) {
    std::vector<TStoredEntry> Entries;
    TPageLinksReader Reader(Folder + "Siteloom/PageLinks.dat");
    Reader.Rest([&Entries](const TPageLinksEntry& Entry) {
        Entries.push_back(
            {Entry.Index, Entry.File, Entry.Key, Entry.Identity, Entry.Digest, Entry.Calls});
    });
    return Entries;
}

std::vector<std::pair<std::int32_t, std::string>> Pages(const std::vector<TStoredEntry>& Entries) {
    std::vector<std::pair<std::int32_t, std::string>> Pages;
    for (const TStoredEntry& Entry : Entries)
        Pages.emplace_back(Entry.Index, Entry.File);
    return Pages;
}

// A change of anything a page's rewrite reads makes an update read every
// page again, and the copy it leaves is the one a parse reading every page
// leaves.
TEST(ParseUpdate, AChangeOfAnyInputOfTheRewriteReadsThePagesAgain) {
    testsupport::FixedClock Clock(EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
    struct TFlip {
        const char* Name;
        std::function<void(TSiteParseSettings&)> Before;
        std::function<void(TSiteParseSettings&)> After;
    };
    const auto Level = [](int Value) {
        return [Value](TSiteParseSettings& S) { S.DialProtection = Value; };
    };
    const auto Same = [](TSiteParseSettings&) {};
    const TFlip Flips[] = {
        {"dial protection 0 to 4", Level(0), Level(4)},
        {"dial protection 4 to 0", Level(4), Level(0)},
        {"dial protection 3 to 1", Level(3), Level(1)},
        {"https as http", Same, [](TSiteParseSettings& S) { S.RewriteHTTPS = true; }},
        {"ignore the query", Same, [](TSiteParseSettings& S) { S.IgnoreQuery = true; }},
        {"names by type", Same, [](TSiteParseSettings& S) { S.ChangeExtensions = true; }},
        {"the older rewriter", Same, [](TSiteParseSettings& S) { S.UseFastStripParser = false; }},
        {"remote root", Same,
         [](TSiteParseSettings& S) { S.RemoteRoot = "http://site.test/docs/"; }},
    };
    // The option as the user left it plays no part: the parse reads the
    // level it was given.
    testsupport::TDialProtectionLevel Option(2);
    for (const TFlip& Flip : Flips) {
        SCOPED_TRACE(Flip.Name);
        const std::string Folder = testsupport::MakeTempFolder("flip") + "site/";
        testsupport::CopyTree(ParseFixture() + "site/", Folder);
        fs::remove_all(Folder + "blocked.html");
        TSiteParseSettings Settings = FixtureSettings(Folder);
        Settings.DialProtection = 3;
        Flip.Before(Settings);
        ParseFolder(Folder, Settings);
        ParseUpdate(Folder, Settings);
        ASSERT_GT(ParseUpdate(Folder, Settings), 20);
        Flip.After(Settings);
        const std::string Full = testsupport::MakeTempFolder("full") + "site/";
        testsupport::CopyTree(Folder, Full);
        fs::remove(Full + "Siteloom/PageLinks.dat");
        EXPECT_EQ(ParseUpdate(Folder, Settings), 0);
        EXPECT_EQ(ParseUpdate(Full, Settings), 0);
        EXPECT_EQ(DifferentFiles(ParsedCopy(Folder), ParsedCopy(Full)), std::vector<std::string>{});
    }
}

// Two pages, the list ending with a page.
class TwoPageSite : public ::testing::Test {
protected:
    TwoPageSite() : Folder(testsupport::MakeTempFolder("two") + "site/") {
        fs::create_directories(Folder + "Siteloom");
        TDiskFileList List("", Folder);
        Page(List, "http://site.test/", "index.html", "<a href=p.html>p</a>");
        Page(List, "http://site.test/p.html", "p.html", "<a href=index.html>i</a>");
        List.SaveToFile(Folder + "Siteloom/FileList.cfg");
        Settings = FixtureSettings(Folder);
        Settings.NextToParse = 0;
        ParseFolder(Folder, Settings, {}, TSiteAction::Strip);
    }

    void Page(TDiskFileList& List, const std::string& URL, const std::string& Name,
              const std::string& Text) {
        auto Item = List.GetItem(List.AddFile(URL, "", Folder + Name, 0, 0, 0, -1, "", 0));
        Item->SetStatus(TDownloadState::Success);
        Item->SetFileOnDisk(true);
        Item->SetFileType("text/html");
        testsupport::WriteFileText(Folder + Name + ".temp", Text);
    }

    const std::string Folder;
    TSiteParseSettings Settings;
    const std::vector<std::pair<std::int32_t, std::string>> BothPages = {{0, "index.html"},
                                                                         {1, "p.html"}};
};

TEST_F(TwoPageSite, EveryUpdateKeepsOneEntryPerPageInListOrder) {
    ParseUpdate(Folder, Settings);
    const std::vector<TStoredEntry> First = StoredEntries(Folder);
    EXPECT_EQ(Pages(First), BothPages);
    for (int Again = 0; Again < 4; ++Again) {
        SCOPED_TRACE(Again);
        EXPECT_EQ(ParseUpdate(Folder, Settings), 2);
        EXPECT_EQ(StoredEntries(Folder), First);
    }
}

// A damaged index (one flipped byte) is not carried along: the next update
// writes one entry per page in list order again.
TEST_F(TwoPageSite, ADamagedIndexIsNotCarriedAlong) {
    const std::string Name = Folder + "Siteloom/PageLinks.dat";
    for (const std::size_t Byte : {0, 3}) {
        SCOPED_TRACE(Byte);
        std::string Bytes = testsupport::ReadFileText(Name);
        // The first entry's index follows the file's first line.
        const std::size_t At = Bytes.find('\n') + 1 + Byte;
        ASSERT_LT(At, Bytes.size());
        Bytes[At] = static_cast<char>(Bytes[At] ^ 0x40);
        testsupport::WriteFileText(Name, Bytes);
        ParseUpdate(Folder, Settings);
        EXPECT_EQ(Pages(StoredEntries(Folder)), BothPages);
        ParseUpdate(Folder, Settings);
        EXPECT_EQ(Pages(StoredEntries(Folder)), BothPages);
    }
}

// Reads the file with the address space bounded to 256 MiB above what the
// process uses now, and exits 0 when the reader found no entry in it.
[[noreturn]] void ReadWithBoundedMemory(const std::string& Name) {
    std::ifstream Statm("/proc/self/statm");
    std::uint64_t Pages = 0;
    Statm >> Pages;
    const rlim_t Bound = Pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
    const rlimit Limit{Bound, Bound};
    ::setrlimit(RLIMIT_AS, &Limit);
    TPageLinksReader Reader(Name);
    _exit(Reader.Find(0) == nullptr ? 0 : 3);
}

// A length field that claims more than the file holds is refused before
// anything is allocated for it: the reader runs here with its address space
// bounded far below the claimed size.
TEST(PageLinksFile, ALengthBeyondTheFileIsRefusedBeforeAllocating) {
    const std::string Name = testsupport::MakeTempFolder("links") + "PageLinks.dat";
    std::string Bytes = "TnwPageLinks 1\n";
    // Index, key, size, inode, modified, changed, digest.
    Bytes.append(4 + 8 * 6, '\0');
    // The file name's length: 1 GiB; the calls' length: none.
    Bytes += std::string("\x00\x00\x00\x40", 4);
    Bytes.append(4, '\0');
    testsupport::WriteFileText(Name, Bytes);
    EXPECT_EXIT(ReadWithBoundedMemory(Name), ::testing::ExitedWithCode(0), "");
}

} // namespace
