/*
 * Keeps local copies of up to two news feeds and answers the page commands that show them. Refresh
 * downloads each feed to a temporary file, DownloadDone lets ReplaceCopy check it and put it in
 * place, and Load then rebuilds FData from both copies and the saved read marks. PageCommand walks
 * the items through the shared FIterator and FRemaining, so the answers of the feed commands
 * depend on the order in which a page calls them.
 */
#include "engine/InAppRSS.h"

#include "engine/FeedHTML.h"
#include "engine/pool/AdHocDownloader.h"
#include "engine/pool/Downloader.h"
#include "foundation/DateUtil.h"
#include "foundation/GlobalLocations.h"
#include "foundation/GlobalOptions.h"
#include "foundation/Logging.h"
#include "foundation/StringUtil.h"
#include "foundation/UrlEscape.h"
#include "platform/SafeFile.h"
#include "sites/RSSData.h"
#include "sites/RSSIterator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#ifndef TARNWICK_NEWS_FEED_ADDRESS
// Defined only when the build has not set a value of its own; the same goes for the two below.
#define TARNWICK_NEWS_FEED_ADDRESS ""
#endif
#ifndef TARNWICK_NEWS_SECOND_FEED_ADDRESS
#define TARNWICK_NEWS_SECOND_FEED_ADDRESS ""
#endif
#ifndef TARNWICK_NEWS_PRODUCTS
#define TARNWICK_NEWS_PRODUCTS ""
#endif

namespace {

// Passed to Get with each download and compared with the result's FileIndex in DownloadDone, which
// is how a finished transfer finds its file.
constexpr int FirstFeedRequest = 1;
constexpr int SecondFeedRequest = 2;

// The error_code form makes a path that cannot be examined count as missing instead of throwing.
bool Exists(const std::string& FileName) {
    std::error_code Error;
    return std::filesystem::is_regular_file(FileName, Error);
}

void Remove(const std::string& FileName) {
    std::error_code Error;
    std::filesystem::remove(FileName, Error);
}

std::string Bool(bool Value) {
    return Value ? "T" : "F";
}

} // namespace

TNewsFeedSettings BuiltInNewsFeedSettings() {
    TNewsFeedSettings Settings;
    Settings.FeedAddress = TARNWICK_NEWS_FEED_ADDRESS;
    Settings.SecondFeedAddress = TARNWICK_NEWS_SECOND_FEED_ADDRESS;
    std::stringstream Codes(TARNWICK_NEWS_PRODUCTS);
    // Splits at commas and skips empty parts, so "a,,b" gives the two codes a and b.
    for (std::string Code; std::getline(Codes, Code, ',');) {
        if (!Code.empty()) {
            Settings.Products.push_back(Code);
        }
    }
    Settings.Folder = DataFolder;
    return Settings;
}

TInAppRSS::TInAppRSS(TNewsFeedSettings Settings, TCommandManager& Manager)
    : FSettings(std::move(Settings)), FManager(Manager), FPool(std::make_unique<TDownloader>()),
      FData(std::make_unique<TRSSData>()) {
    if (UseProxy) {
        FPool->SetProxy(ProxyName);
        FPool->SetProxyPort(ProxyPort);
        FPool->SetProxyUsername(ProxyUsername);
        FPool->SetProxyPassword(Key);
    }
    if (SocksAuthenticate) {
        FPool->SetSocksServer(SocksServer);
        FPool->SetSocksPort(SocksPort);
        FPool->SetSocksLevel(SocksLevel);
        FPool->SetSocksUsercode(SocksUserCode);
        FPool->SetSocksPassword(SocksPassword);
        FPool->SetSocksAuthentication(true);
    }
    FPool->SetUserAgent("Quillfen InAppRSS/" + ProgramVersion);
    // Built on the pool, so the pool has to exist first and must outlive it.
    FDownloader = std::make_unique<TAdHocDownloader>(*FPool);
    FDownloader->SetUserAgent(FPool->UserAgent());
    FDownloader->OnDone = [this](TAdHocDownloader&, const TDownloadResult& Result) {
        DownloadDone(Result);
    };
    FData->SortByDate = true;
    FIterator = FData->NewIterator();
    FIterator->Products = FSettings.Products;
    FIterator->Version = ProgramVersionNumber;
    FManager.AddHandler(TCommandRequestEvent::Of<&TInAppRSS::PageCommand>(this));

    FFeedFile = FSettings.Folder + "rss.xml";
    FSecondFeedFile = FSettings.Folder + "rss2.xml";
    FReadStateFile = FSettings.Folder + "rss.dat";
    RefreshDays = NewsFeedIntervalDays;
    LastRefresh = NewsFeedLastUpdate;
    // Comes last because it needs the three file names and FIterator set above.
    Load();
}

TInAppRSS::~TInAppRSS() {
    // The time of the last refresh is handed back to the global option only here; until then just
    // the member changes.
    NewsFeedLastUpdate = LastRefresh;
    SaveReadState();
    FManager.RemoveHandler(TCommandRequestEvent::Of<&TInAppRSS::PageCommand>(this));
    // The downloader leaves the pool before the pool goes.
    FDownloader.reset();
    FPool.reset();
}

void TInAppRSS::CheckRefresh() {
    // Zero stands for no refresh so far. Otherwise whole days count, not hours: with LastRefresh
    // at 100.9 and RefreshDays at 1, the next refresh is due from 101.0 on.
    if (LastRefresh == 0 || Now() >= std::floor(LastRefresh) + RefreshDays) {
        Refresh();
    }
}

void TInAppRSS::Refresh() {
    // Without a first address the second feed is not fetched either.
    if (FSettings.FeedAddress.empty()) {
        return;
    }
    FDownloader->Get(FSettings.FeedAddress, platform::WithExtension(FFeedFile, ".tmp"),
                     FirstFeedRequest);
    ++FPending;
    if (!FSettings.SecondFeedAddress.empty()) {
        FDownloader->Get(FSettings.SecondFeedAddress,
                         platform::WithExtension(FSecondFeedFile, ".tmp"), SecondFeedRequest);
        ++FPending;
    }
    // Set when the downloads are started, whatever becomes of them, so CheckRefresh does not
    // repeat a failed one before the interval has passed.
    LastRefresh = Now();
}

bool TInAppRSS::ReplaceCopy(const std::string& FeedFile, const std::string& FeedAddress) {
    const std::string Temp = platform::WithExtension(FeedFile, ".tmp");
    // A server's error page served with 200 must not replace a good copy:
    // the download takes the copy's place only when it reads as a feed.
    try {
        // Reads into an object of its own, so a bad download does not touch the items in FData.
        TRSSData Check;
        Check.LoadFromFile(Temp, false);
    } catch (const std::exception& Error) {
        GetLog().Add("News feed " + FeedAddress + " kept the old copy: " + Error.what());
        Remove(Temp);
        return false;
    }
    std::error_code Error;
    // The temporary file lies in the same folder as the copy, so the rename replaces the copy
    // without moving data between file systems.
    std::filesystem::rename(Temp, FeedFile, Error);
    if (Error) {
        GetLog().Add("News feed " + FeedAddress + " kept the old copy: " + Error.message());
        Remove(Temp);
        return false;
    }
    return true;
}

void TInAppRSS::DownloadDone(const TDownloadResult& Result) {
    FPending = std::max(FPending - 1, 0);
    // Any index other than FirstFeedRequest is taken for the second feed.
    const bool First = Result.FileIndex == FirstFeedRequest;
    const std::string& File = First ? FFeedFile : FSecondFeedFile;
    const std::string& Address = First ? FSettings.FeedAddress : FSettings.SecondFeedAddress;
    if (Result.State != TDownloadState::Success) {
        Remove(platform::WithExtension(File, ".tmp"));
        return;
    }
    if (ReplaceCopy(File, Address)) {
        // Reads both copies again, not just the new one, because Load starts by clearing FData. An
        // item's position may change with it, so ids given to a page earlier may then mean other
        // items.
        Load();
    }
}

void TInAppRSS::Load() {
    FData->Clear();
    // A copy that cannot be read leaves what was read of it; the other copy
    // and the read marks still count.
    for (const std::string* File : {&FFeedFile, &FSecondFeedFile}) {
        try {
            if (Exists(*File)) {
                FData->LoadFromFile(*File, true);
            }
        } catch (const std::exception&) {
        }
    }
    try {
        if (Exists(FReadStateFile)) {
            std::ifstream In(FReadStateFile, std::ios::binary);
            std::vector<std::string> Ids;
            for (std::string Line; std::getline(In, Line);) {
                // SaveReadState ends lines with "\r\n" and getline removes only the "\n".
                if (!Line.empty() && Line.back() == '\r') {
                    Line.pop_back();
                }
                if (!Line.empty()) {
                    Ids.push_back(UnQuoteChars(Line));
                }
            }
            // Follows the loading of the feeds, since the marks are applied to items already in
            // FData.
            FData->MarkRead(Ids);
        }
    } catch (const std::exception&) {
    }
    // The items were replaced, so the iterator has to start over.
    FIterator->First();
}

// Writes one quoted id per line, in the form Load reads back; QuoteChars and UnQuoteChars have to
// stay a pair. Only items now in FData are written, so the mark of an item that has left the feeds
// is dropped.
void TInAppRSS::SaveReadState() {
    std::string Text;
    for (int I = 0; I < FData->Count(); ++I) {
        if (FData->Items(I)->Read) {
            Text += QuoteChars(FData->Items(I)->ItemID()) + "\r\n";
        }
    }
    if (!platform::ReplaceFileSafely(FReadStateFile, Text)) {
        GetLog().Add("Unable to write " + FReadStateFile);
    }
}

void TInAppRSS::PageCommand(TCommandManager&, TCommand& Command, bool& Handled,
                            std::string& Result) {
    const std::string& Name = Command.Name();
    // Names without the "feed" prefix return before Handled is touched, leaving them to other
    // handlers.
    if (Name.rfind("feed", 0) != 0 && Name != "listcommands") {
        return;
    }
    Handled = true;
    if (Name == "listcommands") {
        return;
    }
    if (Name == "feedhaveitems" || Name == "feedfirst") {
        // Both commands move the shared iterator back to the start, but only feedfirst sets the
        // number of items still to show.
        Result = Bool(FIterator->First());
        if (Name == "feedfirst") {
            const TAttr* Count = Command.FindAttr("count");
            FRemaining = Count != nullptr ? SafeStrToInt(Count->Value().AsString()) : AllItems;
        }
        return;
    }
    if (Name == "feednext") {
        // The item on show uses up one of the count. With count 3, the first two calls leave 2 and
        // 1 and move on, the third leaves 0 and answers "F", so three items were shown.
        --FRemaining;
        Result = FRemaining < 1 ? "F" : Bool(FIterator->Next());
        return;
    }
    if (Name == "feedhaveitem") {
        Result = Bool(FRemaining > 0 && FIterator->Current() != nullptr);
        return;
    }
    const TAttr* IdAttr = Command.FindAttr("id");
    // Without an id attribute the command means the iterator's current item. An id is a position
    // in FData.
    const int Id =
        IdAttr != nullptr ? SafeStrToInt(IdAttr->Value().AsString()) : FIterator->Index();
    if (Name == "feeditemid") {
        Result = std::to_string(Id);
        return;
    }
    // An id out of range gives no item, and the commands below then answer with empty text or mark
    // nothing.
    TRSSItem* Item = Id >= 0 && Id < FData->Count() ? FData->Items(Id) : nullptr;
    if (Name == "feeditemdate") {
        Result = Item != nullptr ? XMLEncode(ShortDateStr(Item->PubDate())) : "";
    } else if (Name == "feeditemtitle") {
        Result = Item != nullptr ? XMLEncode(Item->Title) : "";
    } else if (Name == "feeditemdescription") {
        // The description keeps its simple formatting and so goes through the sanitizer, while
        // title and date are escaped as plain text.
        Result =
            Item != nullptr ? SanitizeFeedHTML(Item->GetFullDescription(FSettings.Products)) : "";
    } else if (Name == "feeditemlink") {
        Result = Item != nullptr ? SafeFeedLink(Item->Link) : "";
    } else if (Name == "feeditemhaveread") {
        Result = Item != nullptr ? Bool(Item->Read) : "";
    } else if (Name == "feedmarkitemasread") {
        // Written at once, so that a crash loses no mark.
        if (Item != nullptr && !Item->Read) {
            Item->Read = true;
            SaveReadState();
        }
    } else {
        // Takes back the early Handled for a name that has the prefix but is not known here.
        Handled = false;
    }
}
