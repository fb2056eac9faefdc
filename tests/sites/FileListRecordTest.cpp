/*
 * Exercises the records of a TFileList in memory: the handles that reach them, the look-up by
 * request and by destination, the redirect chains and the search for start pages. AddRecords
 * builds a list from a row of statuses, Redirect links its positions, and the tests then ask where
 * a position leads. Handles work on a list position rather than on a copy, so they depend on the
 * list still having that record. Nothing is loaded or saved here.
 */
#include "sites/DiskFileList.h"

#include "foundation/Logging.h"
#include "tests/sites/FileListSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ReadRecord;

// File names are appended directly, so the closing slash is needed.
const std::string Site = "/sites/example/";

// Adds a record per status, each stored under its number.
void AddRecords(TFileList& List, std::initializer_list<TDownloadState> States) {
    for (const TDownloadState State : States) {
        // The number comes from the present count, so repeated calls go on numbering instead of
        // starting at 0 again.
        const std::string N = std::to_string(List.Count());
        const int Position =
            List.AddFile("http://a/" + N, "", Site + N + ".html", 0, 0, 0, -1, "", 0);
        // AddFile starts a record as NewWaiting, so the wanted status has to be set afterwards.
        List.GetItem(Position)->SetStatus(State);
    }
}

void Redirect(TFileList& List, int From, int To, int To2 = -1) {
    const auto Item = List.GetItem(From);
    Item->SetRedirectsTo(To);
    Item->SetRedirectsTo2(To2);
}

// The position a redirect chain from Position ends at; -1 for none.
int ResolvedFrom(TFileList& List, int Position) {
    const auto End = List.ResolveRedirect(List.GetItem(Position));
    return End ? End->Index() : -1;
}

TEST(FileListRecord, HandlesAreCountedAndRaiseOnceReleased) {
    TDiskFileList List("", Site);
    AddRecords(List, {TDownloadState::Success});
    auto Item = List.GetItem(0);
    EXPECT_EQ(List.HandleCount(), 1);
    // Release belongs to the concrete handle type; the cast to a reference throws if the list
    // hands out another type.
    auto& Handle = dynamic_cast<TTextFileData&>(*Item);
    // Gives the record back early while Item still owns the object, so its methods can be called
    // in the released state.
    Handle.Release();
    EXPECT_EQ(List.HandleCount(), 0);
    try {
        Handle.URL();
        // Reached only if the call above did not throw.
        ADD_FAILURE();
    } catch (const EFileListError& Error) {
        EXPECT_EQ(Error.Message(), "FileData in uses after it has been freed");
    }
    try {
        Handle.PostData();
        ADD_FAILURE();
    } catch (const EFileListError& Error) {
        EXPECT_EQ(Error.Message(), "FileData in use after it has been freed");
    }
    EXPECT_THROW(Handle.SetLevel(1), EFileListError);
    // The handle was already released, so this clears the pointer but must not count down again:
    // the count stays at 0.
    List.ReleaseItem(Item);
    EXPECT_EQ(Item, nullptr);
    EXPECT_EQ(List.HandleCount(), 0);
}

TEST(FileListRecord, TheNoRecordHandleReadsAsUnknown) {
    TDiskFileList List("", Site);
    const auto Item = List.GetItem(TTextFileData::NoRecord);
    EXPECT_EQ(Item->URL(), "<Unknown>");
    EXPECT_EQ(Item->Retries(), 1);
    // Writing to this handle is accepted and has no effect, while the destination calls below
    // throw.
    Item->SetURL("http://changed/");
    EXPECT_EQ(Item->URL(), "<Unknown>");
    EXPECT_THROW(Item->Destination(), EFileListError);
    EXPECT_THROW(Item->SetDestination(Site + "a.html"), EFileListError);
    EXPECT_THROW(Item->StoredDestination(), EFileListError);
}

TEST(FileListRecord, APositionOutsideTheListIsAnError) {
    TDiskFileList List("", Site);
    AddRecords(List, {TDownloadState::Success});
    // With one record, position 1 is the first one past the end.
    EXPECT_THROW(List.GetItem(1), EListError);
    EXPECT_THROW(List.GetItem(-1), EListError);
    const auto Item = List.GetItem(0);
    // The handle outlives its record here. It was not released, so its use raises the list's
    // position error and not the one for freed handles.
    List.Clear();
    EXPECT_EQ(List.Count(), 0);
    EXPECT_THROW(Item->URL(), EListError);
    EXPECT_THROW(Item->SetURL("x"), EListError);
    EXPECT_EQ(List.IndexOfRequest("http://a/0", ""), -1);
}

TEST(FileListRecord, AddedAndInitialisedRecordsCarryTheirStartValues) {
    TDiskFileList List("", Site);
    // The numbers 1, 2, 3 and 7 all differ, so two swapped arguments would show in the comparison.
    const int Position = List.AddFile("http://a/page", "x=1", Site + "page.html", 1, 2, 3, 7,
                                      "Login", TFileFlag::RootFile);
    TFileRecord Expected;
    Expected.URL = "http://a/page";
    Expected.PostData = "x=1";
    // The site folder is cut off: the record stores the name relative to it.
    Expected.Destination = "page.html";
    Expected.Status = TDownloadState::NewWaiting;
    Expected.Level = 1;
    Expected.ServerHops = 2;
    Expected.SubServerLevel = 3;
    Expected.FileSize = -1;
    Expected.Referer = 7;
    Expected.FileFlags = TFileFlag::RootFile;
    Expected.DLActionName = "Login";
    EXPECT_EQ(ReadRecord(List, Position), Expected);

    const auto Item = List.NewItem();
    EXPECT_EQ(Item->Index(), 1);
    Item->SetURL("http://a/other");
    Item->SetRetries(4);
    // Wipes the address and the retries set just before, leaving a record equal to a default
    // TFileRecord.
    List.InitRecord(*Item);
    EXPECT_EQ(ReadRecord(*Item), TFileRecord{});
    // Not indexed until asked.
    Item->SetURL("http://a/new");
    EXPECT_EQ(List.IndexOfRequest("http://a/new", ""), -1);
    List.IndexRecord(*Item);
    EXPECT_EQ(List.IndexOfRequest("http://a/new", ""), 1);
}

TEST(FileListRecord, RequestsAreFoundWithoutFragmentAndCase) {
    TDiskFileList List("", Site);
    List.AddFile("http://Example.com/Page.html", "", Site + "Page.html", 0, 0, 0, -1, "", 0);
    List.AddFile("http://example.com/page.html", "Name=Value", Site + "b.html", 0, 0, 0, -1, "", 0);
    // An address already listed keeps its first record.
    List.AddFile("HTTP://EXAMPLE.COM/PAGE.HTML", "", Site + "c.html", 0, 0, 0, -1, "", 0);
    // The fragment "#Top" is ignored, and of records 0 and 2, which share the address apart from
    // case, the first is found.
    EXPECT_EQ(List.IndexOfRequest("http://example.com/page.html#Top", ""), 0);
    // Post data is part of the key and is also compared without case, so the same address with
    // other data is a different request.
    EXPECT_EQ(List.IndexOfRequest("http://EXAMPLE.com/page.html", "name=VALUE"), 1);
    EXPECT_EQ(List.IndexOfRequest("http://example.com/page.html", "other"), -1);
    EXPECT_EQ(List.FindRequest("http://example.com/PAGE.html#x", "")->Index(), 0);
    EXPECT_EQ(List.FindRequest("http://example.com/missing", ""), nullptr);

    // Local names are told apart by case, as the file system does.
    EXPECT_EQ(List.IndexOfDestination(Site + "Page.html"), 0);
    EXPECT_EQ(List.IndexOfDestination(Site + "page.html"), -1);
    // Record 2 can't be reached by its address, which record 0 holds, but its destination is
    // indexed all the same.
    EXPECT_EQ(List.FindByDestination(Site + "c.html")->Index(), 2);
    EXPECT_EQ(List.FindByDestination(Site + "d.html"), nullptr);
}

TEST(FileListRecord, SettingTheSecondRecordsStatusIsLogged) {
    TDiskFileList List("", Site);
    AddRecords(List, {TDownloadState::Success, TDownloadState::Success});
    // AddRecords has already set a status on this record, so the message must come from this later
    // call.
    List.GetItem(1)->SetStatus(TDownloadState::Downloadingupdate);
    EXPECT_EQ(GetLog().LastMessage(), "Setting Record 1 to Downloadingupdate");
}

TEST(FileListRecord, RedirectChainsEndAtAStoredFileWithinAHundredSteps) {
    TDiskFileList List("", Site);
    for (int I = 0; I < 102; ++I) {
        AddRecords(List, {TDownloadState::LocationChange});
    }
    // Links 0 to 1, 1 to 2 and so on up to 101. From 1 the stored file is 100 steps away and is
    // found; from 0 it is 101 steps away and is not.
    for (int I = 0; I < 101; ++I) {
        Redirect(List, I, I + 1);
    }
    List.GetItem(101)->SetStatus(TDownloadState::Success);
    EXPECT_EQ(ResolvedFrom(List, 1), 101);
    EXPECT_EQ(ResolvedFrom(List, 0), -1);
    EXPECT_EQ(List.ResolveRedirect(nullptr), nullptr);
}

TEST(FileListRecord, RedirectResolution) {
    TDiskFileList List("", Site);
    using S = TDownloadState;
    // By position: 0 and 7 are redirects, 1 and 6 failed, and 2, 3, 4, 5 and 8 have statuses that
    // count as a stored file.
    AddRecords(List, {S::LocationChange, S::Failed, S::TooOld, S::OldWaiting, S::Downloadingupdate,
                      S::Success, S::Failed, S::LocationChange, S::Success});
    Redirect(List, 0, 1, 2);  // the first target leads nowhere: the second
    Redirect(List, 5, 6);     // a stored file whose target leads nowhere
    Redirect(List, 7, 99, 8); // a target outside the list leads nowhere
    Redirect(List, 8, 8);     // a loop ends at the depth limit
    EXPECT_EQ(ResolvedFrom(List, 0), 2);
    EXPECT_EQ(ResolvedFrom(List, 1), -1);
    EXPECT_EQ(ResolvedFrom(List, 3), 3);
    EXPECT_EQ(ResolvedFrom(List, 4), 4);
    EXPECT_EQ(ResolvedFrom(List, 5), 5);
    EXPECT_EQ(ResolvedFrom(List, 7), 8);
    // Following the loop yields nothing, so the record falls back to itself because it is a stored
    // file, as record 5 does.
    EXPECT_EQ(ResolvedFrom(List, 8), 8);
}

TEST(FileListRecord, AWebOfRedirectsResolvesWithoutWalkingEveryPath) {
    // Every record redirects to the next two: 2^100 paths of length 100.
    TDiskFileList List("", Site);
    for (int I = 0; I < 300; ++I) {
        AddRecords(List, {TDownloadState::LocationChange});
    }
    // The last two records get no target, so no link points outside the list.
    for (int I = 0; I + 2 < 300; ++I) {
        Redirect(List, I, I + 1, I + 2);
    }
    EXPECT_EQ(ResolvedFrom(List, 0), -1);
    // A step moves on by at most 2, so 299 is at least 150 steps from record 0 and is not found,
    // while 150 can be reached in 75.
    EXPECT_FALSE(List.IsRedirectFromFirst(299));
    EXPECT_TRUE(List.IsRedirectFromFirst(150));
}

TEST(FileListRecord, RedirectsFromTheFirstRecord) {
    TDiskFileList List("", Site);
    for (int I = 0; I < 8; ++I) {
        AddRecords(List, {TDownloadState::LocationChange});
    }
    // Record 5 is reached through second targets alone: from 0 to 3, then from 3 to 5. Record 1
    // points back to 0, a loop the search has to survive.
    Redirect(List, 0, 1, 3);
    Redirect(List, 1, 0);
    Redirect(List, 3, 4, 5);
    EXPECT_TRUE(List.IsRedirectFromFirst(1));
    EXPECT_TRUE(List.IsRedirectFromFirst(0));
    EXPECT_TRUE(List.IsRedirectFromFirst(5));
    EXPECT_FALSE(List.IsRedirectFromFirst(7));
    EXPECT_FALSE(List.IsRedirectFromFirst(-1));
    TDiskFileList Empty("", Site);
    EXPECT_FALSE(Empty.IsRedirectFromFirst(0));
}

TEST(FileListRecord, TheRootFileIsTheFirstStartPageThatResolves) {
    using S = TDownloadState;
    TDiskFileList List("", Site);
    AddRecords(List, {S::Failed, S::Success, S::LocationChange, S::Success, S::Success});
    // No record is marked as a start page yet, so the first one that resolves is taken; record 0
    // failed and is passed over.
    EXPECT_EQ(List.GetRootFileName(), Site + "1.html");
    List.GetItem(2)->SetFileFlags(TFileFlag::RootFile);
    // Record 2 is marked now but redirects nowhere, so the choice stays with record 1 until the
    // link to 4 is set.
    EXPECT_EQ(List.GetRootFileName(), Site + "1.html");
    Redirect(List, 2, 4);
    EXPECT_EQ(List.GetRootFileName(), Site + "4.html");

    TDiskFileList Nothing("", Site);
    AddRecords(Nothing, {S::Failed, S::NewWaiting});
    EXPECT_EQ(Nothing.GetRootFileName(), "");
}

TEST(FileListRecord, NeighbouringStartPages) {
    using S = TDownloadState;
    TDiskFileList List("", Site);
    AddRecords(List, {S::Success, S::Success, S::Failed, S::Success, S::Success});
    // Record 2 is marked too, but it failed, so the searches in both directions must step over it.
    for (const int Position : {0, 2, 3}) {
        List.GetItem(Position)->SetFileFlags(TFileFlag::RootFile);
    }
    // -1 means no current page: the forward search then begins at the first record, the backward
    // search at the last.
    EXPECT_EQ(List.FindNextRootFile(-1), 0);
    EXPECT_EQ(List.FindNextRootFile(0), 3);
    EXPECT_EQ(List.FindNextRootFile(3), -1);
    EXPECT_EQ(List.FindPreviousRootFile(-1), 3);
    EXPECT_EQ(List.FindPreviousRootFile(3), 0);
    EXPECT_EQ(List.FindPreviousRootFile(0), -1);
    TDiskFileList Empty("", Site);
    EXPECT_EQ(Empty.FindPreviousRootFile(-1), -1);
    EXPECT_EQ(Empty.FindNextRootFile(-1), -1);
}

} // namespace
