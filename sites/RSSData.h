#pragma once

#include "foundation/Classes2.h"
#include "foundation/DateTime.h"
#include "foundation/Exception.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TRSSData;
class TRSSIterator;
class TTag;

// Raised when a feed cannot be read or written.
class ERSSError : public Exception {
public:
    using Exception::Exception;
};

// A feed file larger than this is refused before it is parsed, so that a
// hostile or broken download cannot take unbounded memory.
inline constexpr std::int64_t MaxRSSFileSize = 16 * 1024 * 1024;
// Reading stops with an error at the item after this many: keeping items in
// date order costs a pass over the list per item.
inline constexpr int MaxRSSItems = 10000;

// A piece of text added to an item's description for some products only.
class TAppendItem {
public:
    std::string Text;
    // Product codes the text is meant for.
    std::vector<std::string> Products;

    // Products holds Product, ignoring ASCII case.
    bool Matches(std::string_view Product) const;
};

// The append fragments of one item, in file order.
class TAppendList {
public:
    int Count() const { return FItems.Count(); }
    TAppendItem* Items(int Index) const { return FItems.Items(Index); }
    // A new, empty fragment appended to the list.
    TAppendItem* Add();

private:
    TObjectList<TAppendItem> FItems;
};

// One entry of a feed. Besides the standard elements it carries the
// program's targeting: the products and the range of program versions it is
// meant for (versions are major * 100 + minor), an expiry date, and text
// fragments that only some products see.
class TRSSItem {
public:
    // PubDate starts as the current time, to the second (the precision of a
    // feed's dates).
    explicit TRSSItem(TRSSData* Owner);
    virtual ~TRSSItem() = default;
    TRSSItem(const TRSSItem&) = delete;
    TRSSItem& operator=(const TRSSItem&) = delete;

    // Takes the text of one element of the item read from a feed (Tag is
    // the element with its lower-cased name and attributes). Raises
    // EConvertError for a version that is no integer or a date that does not
    // read, and ERSSError for an append fragment with an attribute other
    // than "products".
    virtual void ReadElement(const TTag& Tag, const std::string& Text);
    // Appends the item's lines to Out as the channel's writer writes them,
    // in windows-1252.
    virtual void WriteItem(std::string& Out) const;

    TRSSData* Owner() const { return FOwner; }

    TDateTime PubDate() const { return FPubDate; }
    // Stores Date; with an owner, keeps the owner's newest date and its date
    // order up to date (TRSSData::KeepNewestDate, SortByDate).
    void SetPubDate(TDateTime Date);

    // The item's identity: its GUID, or its date as a number followed by its
    // title when it has none.
    std::string ItemID() const;
    // Products is empty or holds Product (ignoring ASCII case).
    bool ForProduct(std::string_view Product) const;
    // The description up to its first "<.>", followed by the text of every
    // append fragment meant for any of Products, in fragment order.
    std::string GetFullDescription(const std::vector<std::string>& Products) const;

    std::string SourceURL;
    std::string Source;
    std::string Author;
    std::string Link;
    bool IsPermaLink = false;
    std::string Title;
    std::string EnclosureType;
    std::string EnclosureURL;
    std::int32_t EnclosureLength = 0;
    std::string Description;
    std::string Category;
    std::string CategoryDomain;
    std::string GUID;
    std::string Comments;
    // The first program version the item is not meant for; 0 for none.
    std::int32_t VersionLT = 0;
    TAppendList Appends;
    // The first program version the item is meant for; 0 for none.
    std::int32_t VersionGTEQ = 0;
    // Kept and written; nothing tests it. 0 for none.
    TDateTime Expires = 0;
    // Product codes the item is meant for; empty for every product.
    std::vector<std::string> Products;
    // The user has read the item; never in the file.
    bool Read = false;

private:
    TRSSData* FOwner;
    TDateTime FPubDate = 0;
};

// An RSS channel in memory: read from RSS 0.91, 0.92, 1.0 and 2.0 files with
// an "rss" root element, written as RSS 2.0 in windows-1252. Texts are held
// as UTF-8.
class TRSSData {
public:
    TRSSData();
    // Frees the iterators that NewIterator made and are still registered, the
    // last first, and detaches the others.
    virtual ~TRSSData();
    TRSSData(const TRSSData&) = delete;
    TRSSData& operator=(const TRSSData&) = delete;

    // A new item owned by this channel, not yet in its list.
    virtual std::unique_ptr<TRSSItem> NewItem();

    // Reads the feed in the file; without Append the items are freed first.
    // Raises ERSSError "Error in file format" when the file holds no complete
    // rss element or is no well-formed XML (items read before the fault
    // stay), and when the file cannot be read or is too large.
    void LoadFromFile(const std::string& FileName, bool Append);
    // The same for a feed held in memory.
    void LoadFromText(std::string_view Text, bool Append);
    // Writes the channel as RSS 2.0, replacing the file safely. Raises
    // ERSSError when Format is not RSS or the file cannot be written.
    void SaveToFile(const std::string& FileName) const;
    // The windows-1252 document SaveToFile writes.
    std::string SaveToText() const;

    // Frees every item and resets the reader state.
    void Clear();
    int Count() const { return FItems.Count(); }
    TRSSItem* Items(int Index) const { return FItems.Items(Index); }
    // Puts Item first in the list; the channel takes it.
    void InsertItem(std::unique_ptr<TRSSItem> Item);
    // An iterator over this channel, owned by it unless deleted earlier.
    TRSSIterator* NewIterator();

    // Sets Read on every item whose ItemID is in Ids.
    void MarkRead(const std::vector<std::string>& Ids);

    bool KeepNewestDate() const { return FKeepNewestDate; }
    // While set, PubDate follows the newest item date; setting it
    // recomputes PubDate at once.
    void SetKeepNewestDate(bool Value);

    // Hours 1 to 24; other hours are never skipped.
    bool SkipHour(int Hour) const;
    void SetSkipHour(int Hour, bool Value);
    // Days 0 (Monday) to 6 (Sunday).
    bool SkipDay(int Day) const;
    void SetSkipDay(int Day, bool Value);

    // Where the reader stands: 0 outside, 1 in rss, 2 in channel, 3 in image,
    // 4 in textinput, 5 in skiphours, 6 in skipdays, 7 in an item, 8 after
    // the end of rss.
    std::uint8_t State() const { return FState; }

    TDateTime PubDate = 0;
    std::string Language = "en";
    std::string TextInputTitle;
    std::string TextInputDescription;
    std::string TextInputName;
    std::string TextInputLink;
    std::int32_t TTL = 0;
    std::string CloudDomain;
    std::string CloudRegisterProcedure;
    std::string CloudPath;
    std::string CloudProtocol;
    std::int32_t CloudPort = 80;
    // The generator element as read; the writer writes GeneratorText.
    std::string Generator;
    std::string ManagingEditor;
    std::string Docs;
    std::string Rating;
    std::string ImageURL;
    std::string ImageLink;
    std::string ImageTitle;
    std::string ImageDescription;
    std::int32_t ImageWidth = 88;
    std::int32_t ImageHeight = 31;
    // 1 (RSS), the only format there is.
    std::uint8_t Format = 1;
    std::string Category;
    std::string CategoryDomain;
    std::string Copyright;
    std::string WebMaster;
    TDateTime LastBuildDate = 0;
    // The version attribute of rss: 1 "0.91", 2 "0.92", 3 "1.0", 4 "2.0",
    // 0 any other or none.
    std::uint8_t Version = 0;
    std::string Link;
    std::string Title = "<Unknown>";
    std::string Description;
    std::string GeneratorText = "Brackwater Software RSS Generator";
    // The writer writes the items' targeting elements.
    bool WriteTargeting = false;
    // While set, an item whose date changes moves to its place in
    // newest-first order.
    bool SortByDate = false;

private:
    friend class TRSSItem;
    friend class TRSSIterator;
    friend class TRSSReader;

    void AppendItem(std::unique_ptr<TRSSItem> Item);
    // The date rules after Item's date changed.
    void ItemDateChanged(TRSSItem* Item);
    void RecomputeNewestDate();
    void MoveByDate(TRSSItem* Item);
    void RegisterIterator(TRSSIterator* Iterator, bool Owned);
    void UnregisterIterator(TRSSIterator* Iterator);

    struct TRegisteredIterator {
        TRSSIterator* Iterator;
        bool Owned;
    };

    TObjectList<TRSSItem> FItems;
    std::vector<TRegisteredIterator> FIterators;
    std::uint8_t FState = 0;
    bool FKeepNewestDate = false;
    // While an item is being read, its date rules wait for its end, so an
    // item with many dates costs one pass over the list, not one per date.
    bool FDeferDateRules = false;
    bool FDatePending = false;
    std::array<bool, 24> FSkipHours{};
    std::array<bool, 7> FSkipDays{};
};
