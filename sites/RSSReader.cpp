// Reading a feed: pugixml parses the document, and a walk over the tree in
// document order feeds opening tags, texts and closing tags to the reader's
// state machine.
#include "sites/RSSData.h"

#include "foundation/DateUtil.h"
#include "foundation/StringUtil.h"
#include "foundation/TagModel.h"
#include "foundation/Windows1252.h"
#include "platform/ByteText.h"
#include "platform/ReadFile.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <system_error>

namespace {

constexpr std::string_view FormatError = "Error in file format";

// Reader states, as TRSSData::State reports them.
enum : std::uint8_t {
    Outside = 0,
    InRSS = 1,
    InChannel = 2,
    InImage = 3,
    InTextInput = 4,
    InSkipHours = 5,
    InSkipDays = 6,
    InItem = 7,
    // Set when rss closes in state InRSS. No tag leads out of it, so whatever follows the first
    // rss element is ignored until the next load resets the state.
    Done = 8
};

// The position is the day number given to SetSkipDay, monday 0 to sunday 6, so the order matters.
// The names are lower case because they are compared with lower-cased text.
constexpr std::array<std::string_view, 7> DayNames = {"monday", "tuesday",  "wednesday", "thursday",
                                                      "friday", "saturday", "sunday"};

// A missing attribute and an empty one both give an empty text, which the numeric fields then turn
// into their fallback value.
std::string AttrText(const TTag& Tag, std::string_view Name) {
    const TAttr* Attr = Tag.FindAttr(Name);
    return Attr != nullptr ? Attr->Value().AsString() : std::string();
}

std::uint8_t VersionOf(std::string_view Text) {
    static constexpr std::array<std::string_view, 4> Versions = {"0.91", "0.92", "1.0", "2.0"};
    for (std::size_t I = 0; I < Versions.size(); ++I) {
        if (Text == Versions[I]) {
            // "0.91" at index 0 gives 1 and "2.0" at index 3 gives 4. The comparison is exact, so
            // "2.00" counts as unknown and gives 0.
            return static_cast<std::uint8_t>(I + 1);
        }
    }
    return 0;
}

// A product list as the feed writes it: codes separated by commas, blanks
// around them dropped. An empty text is an empty list, so that an append
// fragment written without products reads back without any.
void AddProducts(std::vector<std::string>& Products, std::string_view Text) {
    if (RemoveWhiteSpace(Text).empty()) {
        return;
    }
    // The codes are added to those already there, so several products elements in one item add up.
    for (std::string& Product : SplitString(Text, ',', true)) {
        Products.push_back(std::move(Product));
    }
}

// The encoding a document without a byte-order mark declares, from its XML
// declaration; empty when it declares none.
std::string_view DeclaredEncoding(std::string_view Bytes) {
    if (!Bytes.starts_with("<?xml")) {
        return {};
    }
    // The search stays within the declaration, so the word "encoding" further down in the feed is
    // not taken for it. Without a "?>" find gives npos and the rest of the bytes is searched.
    const std::string_view Declaration = Bytes.substr(0, Bytes.find("?>"));
    std::size_t At = Declaration.find("encoding");
    if (At == std::string_view::npos) {
        return {};
    }
    At = Declaration.find_first_of("\"'", At);
    if (At == std::string_view::npos) {
        return {};
    }
    // The closing quote must be of the same kind as the opening one. In encoding='latin1' At
    // stands on the first quote, End on the second, and the text between them is latin1.
    const std::size_t End = Declaration.find(Declaration[At], At + 1);
    if (End == std::string_view::npos) {
        return {};
    }
    return Declaration.substr(At + 1, End - At - 1);
}

// Single-byte Western encodings, all read as windows-1252: web browsers read
// ISO-8859-1 and US-ASCII documents that way too.
bool IsWindows1252(std::string_view Name) {
    static constexpr std::array<std::string_view, 8> Names = {
        "windows-1252", "cp1252", "x-cp1252", "iso-8859-1",
        "iso8859-1",    "latin1", "us-ascii", "ascii"};
    // Any other name, and no name at all, makes Read take the bytes as UTF-8.
    return std::any_of(Names.begin(), Names.end(), [Name](std::string_view Known) {
        return platform::AsciiSameText(Name, Known);
    });
}

// Stores Text in the field of the element Name when Fields names it.
template <std::size_t N>
bool SetNamedField(const std::array<std::pair<std::string_view, std::string*>, N>& Fields,
                   std::string_view Name, const std::string& Text) {
    for (const auto& [Element, Field] : Fields) {
        // A repeated element overwrites the earlier text, so the last one counts. The result true
        // tells the caller that the element is dealt with.
        if (Name == Element) {
            *Field = Text;
            return true;
        }
    }
    return false;
}

bool IsText(const pugi::xml_node& Node) {
    return Node.type() == pugi::node_pcdata || Node.type() == pugi::node_cdata;
}

} // namespace

// The state machine over one document. Element names arrive lower-cased
// (TTag), texts as valid UTF-8.
class TRSSReader {
public:
    explicit TRSSReader(TRSSData& Data) : FData(Data) {}
    // When an element raises an exception, this ends the item that is still open. Otherwise the
    // channel, which outlives the reader, would go on deferring its date rules.
    ~TRSSReader() { EndItem(); }
    TRSSReader(const TRSSReader&) = delete;
    TRSSReader& operator=(const TRSSReader&) = delete;

    // Reads the document; false when it is no well-formed XML (what was read
    // before the fault stays).
    bool Read(std::string_view Bytes);

private:
    void Walk(const pugi::xml_node& Root);
    void Open(const pugi::xml_node& Node);
    void Text(const std::string& Text);
    void Close(const pugi::xml_node& Node);
    void ChannelTag(const TTag& Tag);
    void ItemTag(const TTag& Tag);
    void Element(const TTag& Tag, const std::string& Text);
    void ChannelElement(const std::string& Name, const std::string& Text);
    void StartItem();
    void EndItem();

    TRSSData& FData;
    // The element opened last, as long as it waits for its text. The first text takes it; a child
    // opened before that replaces it.
    std::unique_ptr<TTag> FCurrentTag;
    // The node FCurrentTag was made from, by which Close knows that the closing element is the one
    // still waiting. It points into the document that Read holds, so it has no use after Read.
    pugi::xml_node FCurrentNode;
    // The item being read, or null between items. The channel's list owns it; moving it within the
    // list moves the pointer and not the item, so this one stays valid.
    TRSSItem* FItem = nullptr;
    // Counts the items of this document and not those of the list, so a feed loaded with Append
    // has the full MaxRSSItems to itself.
    int FItemsRead = 0;
};

bool TRSSReader::Read(std::string_view Bytes) {
    std::string Buffer;
    // Naming the encoding keeps pugixml from following the declaration, which still says
    // windows-1252 or the like after the conversion below.
    pugi::xml_encoding Encoding = pugi::encoding_utf8;
    if (Bytes.starts_with("\xEF\xBB\xBF")) {
        // A UTF-8 mark outweighs whatever encoding the declaration names, and is dropped before
        // parsing.
        Buffer.assign(Bytes.substr(3));
    } else if (Bytes.starts_with("\xFE\xFF") || Bytes.starts_with("\xFF\xFE") ||
               Bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4)) ||
               (Bytes.size() >= 2 && (Bytes[0] == '\0' || Bytes[1] == '\0'))) {
        // UTF-16 or UTF-32, with or without a mark: pugixml converts it.
        Buffer.assign(Bytes);
        // Even without a mark, a "<" at the start puts a zero among the first two bytes in UTF-16
        // and in UTF-32, which the test above looks for.
        Encoding = pugi::encoding_auto;
    } else if (IsWindows1252(DeclaredEncoding(Bytes))) {
        Buffer = Windows1252ToUTF8(Bytes);
    } else {
        Buffer.assign(Bytes);
    }
    pugi::xml_document Document;
    // Whitespace-only texts are kept, so that a title of blanks reads back
    // as written; a DOCTYPE is skipped, so no entity is ever expanded.
    // (Parsing in place would lose a text that the end of a truncated
    // document cuts off.)
    const pugi::xml_parse_result Parsed = Document.load_buffer(
        Buffer.data(), Buffer.size(), pugi::parse_default | pugi::parse_ws_pcdata, Encoding);
    // The tree is walked even after a failed parse, since it holds what came before the fault. The
    // result is handed back afterwards for LoadFromText to judge.
    Walk(Document);
    EndItem();
    return static_cast<bool>(Parsed);
}

// Depth first without recursion, so that no nesting depth can exhaust the
// stack.
void TRSSReader::Walk(const pugi::xml_node& Root) {
    pugi::xml_node Node = Root.first_child();
    while (Node) {
        if (Node.type() == pugi::node_element) {
            Open(Node);
            // An element with children is closed later, when the climb below leaves its last
            // child; one without children is closed at once.
            if (Node.first_child()) {
                Node = Node.first_child();
                continue;
            }
            Close(Node);
        } else if (IsText(Node)) {
            // Adjacent text and CDATA sections are one text.
            std::string Run = Node.value();
            // Node moves along to the last section of the run, so the step to the next sibling
            // goes on behind it and no section is read twice.
            while (IsText(Node.next_sibling())) {
                Node = Node.next_sibling();
                Run += Node.value();
            }
            Text(Run);
        }
        // A node without a next sibling ends its parent, so this climbs and closes until there is
        // a sibling to go on with. For <a><b/></a> the calls are Open a, Open b, Close b, Close a,
        // and then the parent is Root and the walk ends.
        while (!Node.next_sibling()) {
            Node = Node.parent();
            if (!Node || Node == Root) {
                return;
            }
            Close(Node);
        }
        Node = Node.next_sibling();
    }
}

void TRSSReader::Open(const pugi::xml_node& Node) {
    auto Tag = std::make_unique<TTag>(ValidUTF8(Node.name()));
    for (const pugi::xml_attribute& Attr : Node.attributes()) {
        Tag->AddAttr(ValidUTF8(Attr.name()), ValidUTF8(Attr.value()), '"');
    }
    const std::string& Name = Tag->Name();
    // State and name decide here, not depth. An unknown element changes no state, so a title
    // wrapped in one inside an item is still read as the title of that item.
    switch (FData.FState) {
    case Outside:
        if (Name == "rss") {
            FData.Format = 1;
            FData.Version = VersionOf(AttrText(*Tag, "version"));
            FData.FState = InRSS;
        }
        break;
    case InRSS:
        if (Name == "channel") {
            FData.FState = InChannel;
        }
        break;
    case InChannel:
        ChannelTag(*Tag);
        break;
    case InItem:
        ItemTag(*Tag);
        break;
    default:
        break;
    }
    // Set in every state, so that the text of an unknown element goes to that element and is
    // dropped there. In <title><b>x</b></title> the tag b replaces title, which then receives no
    // text.
    FCurrentTag = std::move(Tag);
    FCurrentNode = Node;
}

// Handles what is known when the tag opens: the change of state and the attributes. The text of a
// category comes later, through ChannelElement.
void TRSSReader::ChannelTag(const TTag& Tag) {
    const std::string& Name = Tag.Name();
    if (Name == "item") {
        StartItem();
    } else if (Name == "image") {
        FData.FState = InImage;
    } else if (Name == "textinput") {
        FData.FState = InTextInput;
    } else if (Name == "skipdays") {
        FData.FState = InSkipDays;
    } else if (Name == "skiphours") {
        FData.FState = InSkipHours;
    } else if (Name == "category") {
        FData.CategoryDomain = AttrText(Tag, "domain");
    } else if (Name == "cloud") {
        FData.CloudDomain = AttrText(Tag, "domain");
        // A port that is missing or no number gives 80, the value a new channel starts with.
        FData.CloudPort = TryStrToInt(AttrText(Tag, "port")).value_or(80);
        FData.CloudRegisterProcedure = AttrText(Tag, "registerprocedure");
        FData.CloudProtocol = AttrText(Tag, "protocol");
        FData.CloudPath = AttrText(Tag, "path");
    }
}

// FItem is not null here: StartItem sets it before the state becomes InItem, and when the item
// closes the state changes right after EndItem has cleared it.
void TRSSReader::ItemTag(const TTag& Tag) {
    const std::string& Name = Tag.Name();
    if (Name == "source") {
        FItem->SourceURL = AttrText(Tag, "url");
    } else if (Name == "enclosure") {
        FItem->EnclosureURL = AttrText(Tag, "url");
        FItem->EnclosureLength = SafeStrToInt(AttrText(Tag, "length"));
        FItem->EnclosureType = AttrText(Tag, "type");
    } else if (Name == "category") {
        FItem->CategoryDomain = AttrText(Tag, "domain");
    } else if (Name == "guid") {
        // Without the attribute the item keeps the IsPermaLink it has, false for a new one.
        if (const TAttr* PermaLink = Tag.FindAttr("ispermalink")) {
            FItem->IsPermaLink = PermaLink->Value().AsBoolean();
        }
    }
}

void TRSSReader::Text(const std::string& Text) {
    if (FCurrentTag) {
        // Taking the tag away lets an element receive one text at most. In <title>A<b/>B</title>
        // the title is "A", because no tag is waiting when "B" arrives.
        const std::unique_ptr<TTag> Tag = std::move(FCurrentTag);
        FCurrentNode = pugi::xml_node();
        Element(*Tag, ValidUTF8(Text));
    }
}

void TRSSReader::Close(const pugi::xml_node& Node) {
    // An element that had no text at all has the empty text, so that an
    // empty title reads back empty rather than as the default.
    if (FCurrentTag && FCurrentNode == Node) {
        Text({});
    }
    const std::string Name = platform::AsciiLowerCase(ValidUTF8(Node.name()));
    // The state changes after the empty text above has been delivered, so that text is still
    // handled in the state its element was opened in.
    std::uint8_t& State = FData.FState;
    // A closing name counts in the state its opening tag led to and in no other. An image element
    // inside an item started no state, so its end must not lead back to the channel.
    if (State == InRSS && Name == "rss") {
        State = Done;
    } else if (State == InChannel && Name == "channel") {
        State = InRSS;
    } else if ((State == InImage && Name == "image") ||
               (State == InTextInput && Name == "textinput") ||
               (State == InSkipHours && Name == "skiphours") ||
               (State == InSkipDays && Name == "skipdays")) {
        State = InChannel;
    } else if (State == InItem && Name == "item") {
        EndItem();
        State = InChannel;
    }
}

void TRSSReader::Element(const TTag& Tag, const std::string& Text) {
    switch (FData.FState) {
    case InChannel:
        ChannelElement(Tag.Name(), Text);
        break;
    case InImage: {
        const std::string& Name = Tag.Name();
        if (Name == "url") {
            FData.ImageURL = Text;
        } else if (Name == "title") {
            FData.ImageTitle = Text;
        } else if (Name == "link") {
            FData.ImageLink = Text;
        } else if (Name == "description") {
            FData.ImageDescription = Text;
        } else if (Name == "width") {
            // A size that does not read falls back to the same 88 and 31 that a new channel has.
            FData.ImageWidth = TryStrToInt(Text).value_or(88);
        } else if (Name == "height") {
            FData.ImageHeight = TryStrToInt(Text).value_or(31);
        }
        break;
    }
    case InTextInput: {
        const std::string& Name = Tag.Name();
        if (Name == "title") {
            FData.TextInputTitle = Text;
        } else if (Name == "description") {
            FData.TextInputDescription = Text;
        } else if (Name == "name") {
            FData.TextInputName = Text;
        } else if (Name == "link") {
            FData.TextInputLink = Text;
        }
        break;
    }
    case InSkipHours:
        // A text that is no number becomes 0, which SetSkipHour ignores because it lies outside 1
        // to 24.
        FData.SetSkipHour(TryStrToInt(Text).value_or(0), true);
        break;
    case InSkipDays: {
        const std::string Day = platform::AsciiLowerCase(Text);
        for (std::size_t I = 0; I < DayNames.size(); ++I) {
            // "Tuesday" is lower-cased, matches index 1 and sets day 1; a text that matches no
            // name sets nothing.
            if (Day == DayNames[I]) {
                FData.SetSkipDay(static_cast<int>(I), true);
            }
        }
        break;
    }
    case InItem:
        FItem->ReadElement(Tag, Text);
        break;
    default:
        break;
    }
}

void TRSSReader::ChannelElement(const std::string& Name, const std::string& Text) {
    // Made anew for each call because it points into the channel being read. Names arrive in lower
    // case, so an entry with a capital letter would never match.
    const std::array<std::pair<std::string_view, std::string*>, 11> Texts = {{
        {"title", &FData.Title},
        {"link", &FData.Link},
        {"description", &FData.Description},
        {"language", &FData.Language},
        {"copyright", &FData.Copyright},
        {"managingeditor", &FData.ManagingEditor},
        {"webmaster", &FData.WebMaster},
        {"category", &FData.Category},
        {"generator", &FData.Generator},
        {"docs", &FData.Docs},
        {"rating", &FData.Rating},
    }};
    if (SetNamedField(Texts, Name, Text)) {
        return;
    }
    if (Name == "pubdate") {
        // With KeepNewestDate set this value lasts until the next item date comes in, when
        // RecomputeNewestDate replaces it.
        FData.PubDate = InternetStrToDateTime(Text);
    } else if (Name == "lastbuilddate") {
        FData.LastBuildDate = InternetStrToDateTime(Text);
    } else if (Name == "ttl") {
        FData.TTL = SafeStrToInt(Text);
    }
}

void TRSSReader::StartItem() {
    // Tested before counting, so item 10000 is still read and the one after it raises the error.
    // The items read so far stay in the list.
    if (FItemsRead == MaxRSSItems) {
        throw ERSSError("Too many items in feed (more than " + std::to_string(MaxRSSItems) + ")");
    }
    ++FItemsRead;
    // NewItem is virtual, as is TRSSItem::ReadElement, so a derived channel can have its own kind
    // of item filled by this reader.
    std::unique_ptr<TRSSItem> Item = FData.NewItem();
    FItem = Item.get();
    // The item has to be in the list before its dates are applied, since MoveByDate looks for it
    // there. One that brings no pubdate stays at the end, where it is put here.
    FData.AppendItem(std::move(Item));
    // Deferral starts after NewItem, so the creation time the constructor sets does not count as a
    // pending date; only a date read from the feed does.
    FData.FDeferDateRules = true;
    FData.FDatePending = false;
    FData.FState = InItem;
}

void TRSSReader::EndItem() {
    // Close, Read and the destructor all call this, so a call with no item open must do nothing.
    if (FItem == nullptr) {
        return;
    }
    TRSSItem* Item = FItem;
    FItem = nullptr;
    // Lifted before ItemDateChanged is called, which would otherwise just note the date as pending
    // again.
    FData.FDeferDateRules = false;
    if (FData.FDatePending) {
        FData.FDatePending = false;
        FData.ItemDateChanged(Item);
    }
}

// ---------------------------------------------------------------- TRSSItem

void TRSSItem::ReadElement(const TTag& Tag, const std::string& Text) {
    const std::string& Name = Tag.Name();
    const std::array<std::pair<std::string_view, std::string*>, 8> Texts = {{
        {"title", &Title},
        {"link", &Link},
        {"description", &Description},
        {"author", &Author},
        {"category", &Category},
        {"comments", &Comments},
        {"guid", &GUID},
        {"source", &Source},
    }};
    if (SetNamedField(Texts, Name, Text)) {
        return;
    }
    if (Name == "pubdate") {
        SetPubDate(InternetStrToDateTime(Text));
    } else if (Name == "versiongteq") {
        // This raises on a bad number where the channel's fields fall back to a default. A limit
        // that turned into 0 would mean no limit and show the item to every version.
        VersionGTEQ = StrToInt(Text);
    } else if (Name == "versionlt") {
        VersionLT = StrToInt(Text);
    } else if (Name == "products") {
        AddProducts(Products, Text);
    } else if (Name == "expires") {
        Expires = InternetStrToDateTime(Text);
    } else if (Name == "append") {
        // The fragment joins the item before its attributes are checked, so it stays there,
        // without the remaining products, when an unknown attribute raises the error.
        TAppendItem* Fragment = Appends.Add();
        Fragment->Text = Text;
        for (int I = 0; I < Tag.Count(); ++I) {
            const TAttr& Attr = *Tag.Attrs(I);
            if (Attr.Name() != "products") {
                throw ERSSError("Unknown Append Products parameter: " + Attr.Name());
            }
            AddProducts(Fragment->Products, Attr.Value().AsString());
        }
    }
}

// ---------------------------------------------------------------- TRSSData

void TRSSData::LoadFromText(std::string_view Text, bool Append) {
    if (!Append) {
        // The items go before the size is checked, so a feed refused as too large still leaves the
        // list empty. Channel fields the new feed does not mention keep their old values.
        FItems.Clear();
    }
    // An earlier load leaves the state at Done, in which opening tags are ignored; without the
    // reset a second feed would add nothing.
    FState = 0;
    if (static_cast<std::int64_t>(Text.size()) > MaxRSSFileSize) {
        throw ERSSError("Feed too large (more than " + std::to_string(MaxRSSFileSize) + " bytes)");
    }
    const bool WellFormed = TRSSReader(*this).Read(Text);
    // Both tests are needed. Walk also closes the elements of a tree that was cut short, so Done
    // does not prove the XML whole, and well-formed XML without an rss element leaves the state at
    // Outside.
    if (!WellFormed || FState != Done) {
        throw ERSSError(std::string(FormatError));
    }
}

void TRSSData::LoadFromFile(const std::string& FileName, bool Append) {
    std::error_code Error;
    // Asking for the size first refuses a large file before any of it is read into memory.
    const auto Size = std::filesystem::file_size(FileName, Error);
    if (Error) {
        throw ERSSError("Cannot open file " + FileName);
    }
    if (Size > static_cast<std::uintmax_t>(MaxRSSFileSize)) {
        throw ERSSError("Feed too large (more than " + std::to_string(MaxRSSFileSize) +
                        " bytes): " + FileName);
    }
    std::optional<std::string> Bytes;
    try {
        // An empty result and a system_error both end as the same ERSSError, so callers have one
        // type to catch for an unreadable file.
        Bytes = platform::ReadFileBytes(FileName);
    } catch (const std::system_error&) {
        Bytes.reset();
    }
    if (!Bytes) {
        throw ERSSError("Cannot open file " + FileName);
    }
    // The items are cleared in there and not before, so a file that cannot be opened leaves the
    // list as it was. The size is tested again on the bytes read, which covers a file that grew in
    // the meantime.
    LoadFromText(*Bytes, Append);
}
