/*
 * Turns the tags of a sites file, or of one site's own file, into sites, categories and tree
 * nodes. Both readers run on ParseTags, which hands over the tags in file order and reports
 * failures by exception. TSitesFileReader changes its list as each tag arrives, so entries read
 * before an error stay in the list. TOwnSiteFileReader only keeps copies of tags while reading;
 * ReadInto applies them later to a site the caller picks.
 */
#include "sites/SiteListReader.h"

#include "foundation/TagTokenizer.h"
#include "platform/ByteText.h"
#include "platform/ReadFile.h"
#include "sites/SiteList.h"
#include "sites/StoredValue.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

namespace {

// Runs the tag tokenizer over Text: each opening tag to OnTag, the name of
// each closing tag to OnClose. A syntax error and a tag left open end the
// reading with an exception.
void ParseTags(std::string Text, const std::function<void(const TTag&)>& OnTag,
               const std::function<void(const std::string&)>& OnClose) {
    TParseHTML Parser;
    Parser.SetFreeTags(true);
    // Throwing from the callback is what ends the parse; the exception leaves through ParseString
    // to the caller of Read.
    Parser.OnError = [](TCustomParseHTML*, int, const std::string& Message, const std::string&) {
        throw ESiteListError("Error in Sites File: " + Message);
    };
    Parser.OnTagDone = [&](TCustomParseHTML*, TTag* Tag) { OnTag(*Tag); };
    // The name is trimmed because CloseTag compares it exactly with names such as "site".
    Parser.OnCloseTagRead = [&](TCustomParseHTML*, const std::string& Text) {
        OnClose(std::string(platform::TrimBlankOrControl(Text)));
    };
    Parser.ParseString(std::move(Text));
    // This can only be known at the end of the text, when OnTag has already run for every tag.
    if (Parser.OpenTags().Count() > 0)
        throw ESiteListError("Error: Site file contains unclosed tags");
}

// A missing attribute and an empty one both give an empty string; callers that must tell them
// apart ask FindAttr first.
std::string Value(const TTag& Tag, std::string_view Name) {
    const TAttr* Attr = Tag.FindAttr(Name);
    return Attr == nullptr ? std::string() : StoredValue(*Attr);
}

[[noreturn]] void FilterItemOutsideSite() {
    throw ESiteListError("FilterItem found when not inside a site");
}

[[noreturn]] void UnknownTag(const TTag& Tag) {
    throw ESiteListError("Unknown tag: " + Tag.Name());
}

bool IsRootTag(const TTag& Tag) {
    return Tag.Name() == "sites" || Tag.Name() == "sitetree";
}

} // namespace

std::string ReadSiteListFile(const std::string& FileName) {
    std::optional<std::string> Bytes = platform::ReadFileBytes(FileName);
    if (!Bytes)
        throw ESiteListError("File not found: " + FileName);
    // The move is spelled out because *Bytes is not a local variable by name, so a plain return
    // would copy the whole file text.
    return std::move(*Bytes);
}

// One write bit of any class is enough to make the file writable: mode 0444 gives true, 0464 gives
// false. A file whose status cannot be read counts as not read-only.
bool IsReadOnlyFile(const std::string& FileName) {
    namespace fs = std::filesystem;
    std::error_code Error;
    const fs::perms Perms = fs::status(FileName, Error).permissions();
    return !Error && (Perms & (fs::perms::owner_write | fs::perms::group_write |
                               fs::perms::others_write)) == fs::perms::none;
}

// ---------------------------------------------------------------- sites file

void TSitesFileReader::Read(std::string Text) {
    ParseTags(
        std::move(Text), [this](const TTag& T) { Tag(T); },
        [this](const std::string& Name) { CloseTag(Name); });
}

void TSitesFileReader::Tag(const TTag& Tag) {
    const std::string& Name = Tag.Name();
    if (IsRootTag(Tag))
        return;
    if (Name == "category" || Name == "addedcategory") {
        const bool Added = Name == "addedcategory";
        // The name is taken from the first attribute by position, whatever that attribute is
        // called.
        const std::string CategoryName = Tag.Count() > 0 ? StoredValue(*Tag.Attrs(0)) : "";
        // Saved before a path can change the current category, so that closing the tag goes back
        // to where the reader stood and not to the path's parent.
        FOpenCategories.emplace_back(Name, FCurrentCategory);
        if (Tag.FindAttr("path") != nullptr)
            FCurrentCategory = FList.FindOrCreateCategoryPath(Value(Tag, "path"), !Added);
        FCurrentCategory =
            Added ? FList.AddAddedCategoryNode(FCurrentCategory, CategoryName)
                  : FList.AddCategoryNode(FList.FSiteTree, FCurrentCategory, nullptr, CategoryName);
    } else if (Name == "site") {
        FCurrentSite = ReadSite(Tag, false);
    } else if (Name == "filteritem") {
        if (FCurrentSite == nullptr)
            FilterItemOutsideSite();
        FCurrentSite->FilterList().ReadItemTag(Tag);
    } else if (Name == "browsenode") {
        FList.AddBrowseNode(Value(Tag, "path"), Value(Tag, "name"), Value(Tag, "localfile"));
    } else if (Name == "infopointer") {
        // An information entry gets a new site even when its folder is already listed, and it does
        // not become the current site, so filter items never attach to it.
        ReadSite(Tag, true);
    } else {
        UnknownTag(Tag);
    }
}

// Undoes what the opening tag did to the current category, or finishes a site once its filter
// items are in. A closing name with no open entry changes nothing.
void TSitesFileReader::CloseTag(const std::string& Name) {
    if (Name == "category" || Name == "addedcategory") {
        // Searches from the innermost entry outwards. With "category" and then "addedcategory"
        // open, closing "category" restores what was current before the first and removes only
        // that entry.
        const auto Open = std::find_if(FOpenCategories.rbegin(), FOpenCategories.rend(),
                                       [&Name](const auto& Entry) { return Entry.first == Name; });
        if (Open != FOpenCategories.rend()) {
            FCurrentCategory = Open->second;
            // A reverse iterator's base() lies one element further on, so std::next is needed to
            // erase the entry that was found.
            FOpenCategories.erase(std::next(Open).base());
        }
    } else if (Name == "site" && FCurrentSite != nullptr)
        // An invalid filter expression ends the load here.
        FCurrentSite->PrepareFilters();
}

TSite* TSitesFileReader::ReadSite(const TTag& Tag, bool AlwaysNew) {
    TSite* Site = nullptr;
    if (!AlwaysNew && Tag.FindAttr("folder") != nullptr)
        Site = FList.FindSiteByFolder(Value(Tag, "folder"));
    const bool New = Site == nullptr;
    if (New)
        Site = FList.AddSite();
    Site->SetReadOnly(FReadOnly);
    // Read before the placing below, which asks the site for the path and name to file it under.
    Site->ReadTag(Tag);
    // A path in the site itself wins over the category being read. A site that was already listed
    // stays under its present parent, even if the tag gives another path.
    if (New) {
        if (!Site->Path().empty())
            FList.AddSiteByPath(Site->Path(), Site);
        else
            FList.AddSiteNode(FList.FSiteTree, FCurrentCategory, Site);
    } else if (TSiteTreeNode* Node = TSiteList::FindSiteNode(FList.FSiteTree, Site);
               Node != nullptr && Node->Text() != Site->Name()) {
        // Read again under another name: its node shows that name, in its
        // place among its siblings, as a save and a later read will have it.
        TSiteTree& Tree = FList.FSiteTree;
        Tree.SetText(Node, Site->Name());
        Tree.Move(
            Node, Node->Parent(),
            TSiteList::InsertIndex(Tree, Node->Parent(), TNodeKind::Site, Site->Name(), Node));
    }
    return Site;
}

// ---------------------------------------------------------------- own file

void TOwnSiteFileReader::Read(std::string Text) {
    // Closing tags have no effect here, but they must still balance or ParseTags throws. Use a new
    // reader for each text: nothing is reset, so the first site of a second text would be skipped
    // as a further one.
    ParseTags(
        std::move(Text), [this](const TTag& T) { Tag(T); }, [](const std::string&) {});
}

void TOwnSiteFileReader::Tag(const TTag& Tag) {
    const std::string& Name = Tag.Name();
    // The tag is copied because it is applied only later, when ReadInto runs.
    const auto Keep = [&Tag] {
        auto Copy = std::make_unique<TTag>();
        Copy->Assign(Tag);
        return Copy;
    };
    if (IsRootTag(Tag))
        return;
    if (Name == "site" && !FSiteTag) {
        FSiteTag = Keep();
    } else if (Name == "filteritem") {
        // For a site with one filter item followed by a second site with two, one item is kept and
        // Skipped() gives 3: the second site and its two items. Skipped entries of other kinds do
        // not set FPastSite, so filter items after them still go to the first site.
        if (!FSiteTag)
            FilterItemOutsideSite();
        if (FPastSite)
            ++FSkipped;
        else
            FFilterItems.push_back(Keep());
    } else if (Name == "site" || Name == "infopointer" || Name == "category" ||
               Name == "addedcategory" || Name == "browsenode") {
        // What a site's own file cannot bring into the list.
        FPastSite = FPastSite || Name == "site";
        ++FSkipped;
    } else {
        UnknownTag(Tag);
    }
}

// Needs a site tag, so check SiteTag() for null first. The kept tags are not used up, and the same
// reader can fill several sites. ReadSiteFile relies on this: it fills a fresh site as a trial
// before it touches a listed one, since an error here can leave Site half read.
void TOwnSiteFileReader::ReadInto(TSite& Site) const {
    Site.ReadTag(*FSiteTag);
    for (const auto& Item : FFilterItems)
        Site.FilterList().ReadItemTag(*Item);
    // Comes last because it works on the complete set of filter items.
    Site.PrepareFilters();
}
