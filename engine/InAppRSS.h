#pragma once

#include "foundation/CmdMgr.h"
#include "foundation/DateTime.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

class TAdHocDownloader;
class TDownloader;
class TRSSData;
class TRSSIterator;
struct TDownloadResult;

// Where the news comes from and where it is kept.
struct TNewsFeedSettings {
    // The main feed; with none, nothing is ever fetched.
    std::string FeedAddress;
    std::string SecondFeedAddress;
    // The program's product codes the feed targets items at.
    std::vector<std::string> Products;
    // The folder of "rss.xml", "rss2.xml" and "rss.dat", ending in "/".
    std::string Folder;
};

// The settings the program was built with, kept in the data folder.
TNewsFeedSettings BuiltInNewsFeedSettings();

// The program's news: two RSS feeds of the maker's news service, fetched at
// most once a day into local copies, merged into one channel newest first,
// with the items the user has read remembered. The program's own pages list
// the items through the page commands this object registers.
//
// It reads NewsFeedLastUpdate and NewsFeedIntervalDays when it is made and
// writes NewsFeedLastUpdate when it is destroyed, so it is made after the
// options are read and destroyed before they are written.
class TInAppRSS {
public:
    // The program's version as the feed's items are aimed at it.
    static constexpr int ProgramVersionNumber = 330;
    static constexpr int AllItems = std::numeric_limits<int>::max();

    explicit TInAppRSS(TNewsFeedSettings Settings = BuiltInNewsFeedSettings(),
                       TCommandManager& Manager = CommandManager());
    ~TInAppRSS();
    TInAppRSS(const TInAppRSS&) = delete;
    TInAppRSS& operator=(const TInAppRSS&) = delete;

    // Refreshes when a new day of RefreshDays has begun since LastRefresh
    // (always when LastRefresh is 0).
    void CheckRefresh();
    // Fetches both feeds; each replaces its local copy when it has arrived
    // and reads as a feed.
    void Refresh();
    void DownloadDone(const TDownloadResult& Result);
    // Feeds asked for and not yet arrived.
    bool Refreshing() const { return FPending > 0; }
    // Reads the local copies and the read marks.
    void Load();
    // Rewrites "rss.dat" with the identity of every read item.
    void SaveReadState();

    // The handler of the page commands.
    void PageCommand(TCommandManager& Sender, TCommand& Command, bool& Handled,
                     std::string& Result);

    const std::string& FeedFile() const { return FFeedFile; }
    const std::string& SecondFeedFile() const { return FSecondFeedFile; }
    const std::string& ReadStateFile() const { return FReadStateFile; }
    TRSSData& Data() const { return *FData; }
    // The pool the feeds are fetched through.
    TDownloader& Pool() const { return *FPool; }

    int RefreshDays = 1;
    TDateTime LastRefresh = 0;

private:
    bool ReplaceCopy(const std::string& FeedFile, const std::string& FeedAddress);

    TNewsFeedSettings FSettings;
    TCommandManager& FManager;
    std::unique_ptr<TDownloader> FPool;
    std::unique_ptr<TAdHocDownloader> FDownloader;
    std::unique_ptr<TRSSData> FData;
    TRSSIterator* FIterator; // owned by FData
    int FRemaining = AllItems;
    int FPending = 0;
    std::string FFeedFile;
    std::string FSecondFeedFile;
    std::string FReadStateFile;
};
