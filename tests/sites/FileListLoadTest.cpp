/*
 * Checks the two ways TDiskFileList::LoadFromFile can run. Given both a poster and a callback, it
 * reads in the background and posts the end of the load to a MainQueue, which the test runs by
 * hand with RunNext; lacking either, it finishes inside the call. The tests cover what may happen
 * between start and end: records added, a second load, a wait, or the list being freed. The last
 * one loads many inputs both ways and expects equal records.
 */
#include "sites/DiskFileList.h"

#include "tests/sites/FileListSupport.h"
#include "tests/support/FileText.h"
#include "tests/support/FuzzInputs.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using testsupport::MainQueue;

// A "FileList.dat" of Count records named by Prefix, in a fresh folder.
std::string WriteList(int Count, const std::string& Prefix = "file") {
    std::string Text;
    for (int I = 0; I < Count; ++I) {
        const std::string N = std::to_string(I);
        Text += "<file url=\"http://example.com/" + Prefix + N + "\" destination=\"" + Prefix + N +
                ".html\" status=\"2\" fileflags=8></file>\r\n";
    }
    const std::string File = testsupport::MakeTempFolder("data") + "FileList.dat";
    testsupport::WriteFileText(File, Text);
    return File;
}

// Waits until something was posted to Queue.
void WaitForPost(MainQueue& Queue) {
    // A load that never posts makes the test fail after ten seconds instead of hanging it. The
    // steady clock isn't moved by changes to the system time.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Queue.Pending() == 0 && std::chrono::steady_clock::now() < Deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A failed ASSERT leaves this helper only, not the test that called it.
    ASSERT_GT(Queue.Pending(), 0u);
}

TEST(FileListLoad, RecordsAddedDuringABackgroundLoadAreIndexedUnderTheirOwnPositions) {
    constexpr int FileRecords = 20000;
    constexpr int AddedRecords = 3000;
    const std::string File = WriteList(FileRecords);
    const std::string Site = testsupport::MakeTempFolder("site");
    // Declared before the list that posts to it, and therefore destroyed after it.
    MainQueue Queue;
    TDiskFileList List("", Site, Queue.Poster());
    int Loaded = 0;
    List.LoadFromFile(File, [&Loaded](TFileList*) { ++Loaded; });
    // These calls run while the reader may still be adding the file's records, so the two kinds
    // can mix in any proportion. The checks below rely on the total and on each record's own
    // position, not on where the added ones landed.
    for (int I = 0; I < AddedRecords; ++I) {
        const std::string N = std::to_string(I);
        List.AddFile("http://example.com/main" + N, "", Site + "main" + N + ".html", 0, 0, 0, -1,
                     "", 0);
    }
    // The callback waits for the queue to be run, so it hasn't been called yet even if the reader
    // is already through.
    EXPECT_EQ(Loaded, 0);
    ASSERT_TRUE(Queue.RunNext());
    EXPECT_EQ(Loaded, 1);
    ASSERT_EQ(List.Count(), FileRecords + AddedRecords);

    // Starting at -1 makes the first record from the file have to be number 0.
    int Previous = -1;
    for (int Position = 0; Position < List.Count(); ++Position) {
        const auto Item = List.GetItem(Position);
        const std::string URL = Item->URL();
        // The request index and the destination index must both lead back to the position the
        // record was read from.
        EXPECT_EQ(List.IndexOfRequest(URL, ""), Position) << URL;
        EXPECT_EQ(List.IndexOfDestination(Item->Destination()), Position) << URL;
        // The file's records keep their order.
        if (URL.find("/file") != std::string::npos) {
            // The 5 skips "/file": an address ending in /file12 gives 12. The added records
            // contain "/main" instead and are left out of the order check.
            const int Number = std::stoi(URL.substr(URL.find("/file") + 5));
            EXPECT_EQ(Number, Previous + 1);
            Previous = Number;
        }
    }
    EXPECT_EQ(Queue.Pending(), 0u);
}

TEST(FileListLoad, WithoutOnLoadedTheCallReturnsWithEveryRecord) {
    const std::string File = WriteList(5000);
    MainQueue Queue;
    TDiskFileList List("", testsupport::MakeTempFolder("site"), Queue.Poster());
    // The list has a poster, but without a callback the load still runs in this thread and leaves
    // nothing in the queue.
    List.LoadFromFile(File, nullptr);
    EXPECT_EQ(List.Count(), 5000);
    EXPECT_EQ(Queue.Pending(), 0u);

    // A list that cannot post to its owner loads at once and reports it.
    TDiskFileList Plain("", testsupport::MakeTempFolder("site"));
    int Loaded = 0;
    // The callback runs before LoadFromFile returns and must already see the full list.
    Plain.LoadFromFile(File, [&](TFileList*) {
        EXPECT_EQ(Plain.Count(), 5000);
        ++Loaded;
    });
    EXPECT_EQ(Loaded, 1);
}

TEST(FileListLoad, TheEndOfAnOlderLoadNeverCompletesANewerOne) {
    const std::string First = WriteList(10, "first");
    const std::string Second = WriteList(10, "second");
    MainQueue Queue;
    TDiskFileList List("", testsupport::MakeTempFolder("site"), Queue.Poster());
    int FirstLoaded = 0;
    int SecondLoaded = 0;
    List.LoadFromFile(First, [&](TFileList*) { ++FirstLoaded; });
    // The first load has to be through before the second starts; otherwise the second would stop
    // it and the count of 20 below would not be certain.
    WaitForPost(Queue);
    List.LoadFromFile(Second, [&](TFileList*) {
        // A load appends to what is there: 10 records from the first file and 10 from the second.
        EXPECT_EQ(List.Count(), 20);
        ++SecondLoaded;
    });
    // The first entry in the queue is the end of the older load. It is taken out and run, but must
    // call neither its own callback nor complete the newer load.
    ASSERT_TRUE(Queue.RunNext());
    EXPECT_EQ(FirstLoaded, 0);
    ASSERT_TRUE(Queue.RunNext());
    EXPECT_EQ(FirstLoaded, 0);
    EXPECT_EQ(SecondLoaded, 1);
}

TEST(FileListLoad, ANewLoadStopsTheRunningOne) {
    // The size keeps the reader busy long enough for the next call to find it still running.
    const std::string Large = WriteList(100000);
    const std::string Small = WriteList(3, "small");
    MainQueue Queue;
    TDiskFileList List("", testsupport::MakeTempFolder("site"), Queue.Poster());
    int LargeLoaded = 0;
    List.LoadFromFile(Large, [&](TFileList*) { ++LargeLoaded; });
    List.LoadFromFile(Small, nullptr);
    // Stopped after a tag: the large file did not get through.
    EXPECT_LT(List.Count(), 100000 + 3);
    // How many large records got in depends on timing, so the small file is checked from the end:
    // its last record must be the last of the list.
    EXPECT_EQ(List.GetItem(List.Count() - 1)->URL(), "http://example.com/small2");
    EXPECT_EQ(Queue.Pending(), 0u);
    EXPECT_EQ(LargeLoaded, 0);
}

TEST(FileListLoad, AListFreedMeanwhileDropsTheEndOfItsLoad) {
    MainQueue Queue;
    int Loaded = 0;
    auto List =
        std::make_unique<TDiskFileList>("", testsupport::MakeTempFolder("site"), Queue.Poster());
    List->LoadFromFile(WriteList(10), [&](TFileList*) { ++Loaded; });
    WaitForPost(Queue);
    // The end of the load is already queued at this point, so it runs after its list is gone and
    // must do so without touching it or calling back.
    List.reset();
    ASSERT_TRUE(Queue.RunNext());
    EXPECT_EQ(Loaded, 0);

    // Freed while its reader still runs: the reader is stopped first.
    List = std::make_unique<TDiskFileList>("", testsupport::MakeTempFolder("site"), Queue.Poster());
    List->LoadFromFile(WriteList(100000), [&](TFileList*) { ++Loaded; });
    List.reset();
    // Whether the reader got as far as posting is open, so whatever is in the queue is run off.
    while (Queue.Pending() > 0) {
        Queue.RunNext();
    }
    EXPECT_EQ(Loaded, 0);
}

TEST(FileListLoad, WaitingForTheLoadCompletesItAtOnce) {
    const std::string File = WriteList(20000);
    MainQueue Queue;
    TDiskFileList List("", testsupport::MakeTempFolder("site"), Queue.Poster());
    int Loaded = 0;
    // The file's positions run from 0 to 19999, so the search from 19998 below can succeed only
    // after the last record has been read.
    List.LoadFromFile(File, [&](TFileList*) { ++Loaded; });
    // Waits for the load before it looks.
    EXPECT_EQ(List.FindNextRootFile(19998), 19999);
    EXPECT_EQ(Loaded, 1);
    // The queued end of the load is still there although the wait has completed it, and running it
    // must not report the load a second time.
    ASSERT_TRUE(Queue.RunNext());
    EXPECT_EQ(Loaded, 1);
}

// A list loaded in the caller's thread reads lists in the form they are
// written in without the general tag reader: whatever the file holds, the
// records come out as the general reader (a load in the background) gives
// them.
TEST(FileListLoad, ALoadAtOnceReadsEveryFileAsTheBackgroundLoadDoes) {
    using namespace std::string_view_literals;
    // Both lists of each comparison share this folder, so their destinations can be compared as
    // they are.
    const std::string Site = testsupport::MakeTempFolder("site");
    std::vector<std::string> Inputs = testsupport::FuzzSeeds("file-list");
    {
        // Everything the writer does: texts quoted both ways, bare flags,
        // dates, large sizes, post data.
        TDiskFileList Written("", Site);
        const int Page =
            Written.AddFile("http://example.com/a?x=\"1\"", "q=1&r=%", Site + "a b/p\"q'.html", 0,
                            1, 2, -1, "Login", TFileFlag::NewExtension | TFileFlag::RootFile);
        auto Item = Written.GetItem(Page);
        // The phrase contains both the end and the start of a tag, which a reader looking for the
        // bare characters would take for real ones.
        Item->SetReasonPhrase("Line\r\nbreak \"quoted\" '%' ></file> <file");
        Item->SetFileDate(45021.2549537037);
        // Larger than an unsigned 32-bit number can hold, whose limit is 4294967295.
        Item->SetFileSize(5000000000);
        Item->SetContinueThisGo(true);
        Item->SetNewFile(true);
        Item.reset();
        Written.AddFile("http://example.com/b.png", "", Site + "b.png", 1, 0, 0, Page, "", 0);
        const std::string Folder = testsupport::MakeTempFolder("written");
        // Saving under the .cfg name writes FileList.dat in the same folder, which is what gets
        // read back next.
        Written.SaveToFile(Folder + "FileList.cfg");
        Inputs.push_back(testsupport::ReadFileText(Folder + "FileList.dat"));
    }
    // The tag is left open on purpose: each ending below closes it, adds an attribute or spoils
    // it. A well-formed record follows each one, so a reader that loses its place there shows it
    // in the count or in the next record.
    const std::string Record = "<file url=\"http://a/x\" destination=\"x.html\" status=\"2\"";
    for (const std::string_view Rest : {"></file>"sv,
                                        " status=\" 3\"></file>"sv,
                                        " status=\"$1F\"></file>"sv,
                                        " status=\"2.5\"></file>"sv,
                                        " filedate=\"45000,5\"></file>"sv,
                                        " filedate=\"4.5E4\"></file>"sv,
                                        " filesize=\" 12 \"></file>"sv,
                                        " filesize=\"x\"></file>"sv,
                                        " fileflags=300></file>"sv,
                                        " nofile=\"yes\"></file>"sv,
                                        " nofile=\"0\"></file>"sv,
                                        " NOFILE=\"1\"></file>"sv,
                                        " newfile=\"false\"></file>"sv,
                                        " other=\"1\"></file>"sv,
                                        " url='http://a/%22y%27'></file>"sv,
                                        " destination=\"../out.html\"></file>"sv,
                                        " destination=\"/etc/x\"></file>"sv,
                                        " status=\"2\"x></file>"sv,
                                        " status=\"3\"status=\"4\"></file>"sv,
                                        " status = \"2\"></file>"sv,
                                        " status></file>"sv,
                                        "></file>text between"sv,
                                        "></FILE>"sv,
                                        ">"sv,
                                        ""sv,
                                        " status=\"2"sv,
                                        "\t></file>"sv,
                                        "\0></file>"sv})
        Inputs.push_back(Record + std::string(Rest) + "\r\n" + Record + "></file>\r\n");
    Inputs.push_back("<FILE url=\"http://a/y\"></file>");
    // The three bytes are the UTF-8 byte order mark, which puts the first tag at offset 3 instead
    // of 0.
    Inputs.push_back("\xEF\xBB\xBF" + Record + "></file>");
    std::mt19937 Random(20251217u);
    const std::vector<std::string_view> Pieces = {"<file ",
                                                  "></file>\r\n",
                                                  " destination=\"",
                                                  " Status='",
                                                  "\"",
                                                  "'",
                                                  "=",
                                                  " ",
                                                  "\r\n",
                                                  " fileflags=",
                                                  "%",
                                                  "\0"sv,
                                                  "$",
                                                  "-",
                                                  ",",
                                                  "."};
    // Mutants are appended behind the first eight inputs and the index stays below 8, so no mutant
    // is mutated again. Rounds 0, 8 and 16 all start from input 0.
    for (int Round = 0; Round < 300; ++Round)
        Inputs.push_back(testsupport::MutateInput(Inputs[static_cast<std::size_t>(Round) % 8],
                                                  Pieces, 64, 16, Random));

    for (const std::string& Input : Inputs) {
        SCOPED_TRACE(testsupport::EscapedInput(Input));
        const std::string Data = testsupport::MakeTempFolder("data");
        testsupport::WriteFileText(Data + "FileList.dat", Input);
        MainQueue Queue;
        TDiskFileList Background("", Site, Queue.Poster());
        // The empty callback is what sends this load to the background; with nullptr both lists
        // would load at once and the comparison would be of one reader with itself.
        Background.LoadFromFile(Data + "FileList.cfg", [](TFileList*) {});
        Background.WaitForLoad();
        TDiskFileList AtOnce("", Site);
        AtOnce.LoadFromFile(Data + "FileList.cfg", nullptr);
        // The loop below uses one position for both lists, so unequal counts have to end the test
        // here.
        ASSERT_EQ(AtOnce.Count(), Background.Count());
        EXPECT_EQ(AtOnce.AbsolutePaths(), Background.AbsolutePaths());
        for (int Position = 0; Position < AtOnce.Count(); ++Position)
            EXPECT_EQ(testsupport::ReadRecord(AtOnce, Position),
                      testsupport::ReadRecord(Background, Position))
                << "record " << Position;
    }
}

} // namespace
