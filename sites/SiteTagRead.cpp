// Reading a site back from its stored text.
#include "sites/Site.h"

#include "foundation/DateUtil.h"
#include "foundation/Logging.h"
#include "foundation/ScramblePassword.h"
#include "foundation/StringUtil.h"
#include "foundation/TagTokenizer.h"
#include "sites/SiteTagValues.h"
#include "sites/StoredValue.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Pairs a tag attribute with the setter that takes its text. The lambdas capture nothing, which
// lets them convert to plain function pointers.
struct TTextAttr {
    std::string_view Name;
    void (*Set)(TSite& Site, std::string Value);
};

// The count must equal the number of rows: a larger one would leave a last entry with an empty
// name and a null Set. Names are compared exactly, so they stay in lower case here.
constexpr std::array<TTextAttr, 10> TextAttrs = {{
    {"name", [](TSite& S, std::string V) { S.SetName(std::move(V)); }},
    {"folder", [](TSite& S, std::string V) { S.SetFolder(std::move(V)); }},
    {"multipagesfile", [](TSite& S, std::string V) { S.SetMultiPagesFile(std::move(V)); }},
    {"username", [](TSite& S, std::string V) { S.SetUserName(std::move(V)); }},
    {"rootfile", [](TSite& S, std::string V) { S.SetRootFile(std::move(V)); }},
    {"loginurl", [](TSite& S, std::string V) { S.SetLoginURL(std::move(V)); }},
    {"remoteroot", [](TSite& S, std::string V) { S.SetRemoteRoot(std::move(V)); }},
    {"path", [](TSite& S, std::string V) { S.SetPath(std::move(V)); }},
    {"advancedexpression", [](TSite& S, std::string V) { S.SetAdvancedExpression(std::move(V)); }},
    {"iconfile", [](TSite& S, std::string V) { S.SetIconFile(std::move(V)); }},
}};

struct TBooleanAttr {
    std::string_view Name;
    void (*Set)(TSite& Site, bool Value);
    // The bare attribute (an empty value) means true.
    bool BareIsTrue;
};

// The last column is true for attributes that may stand without a value. WriteTag writes
// deleteonupdate that way; the other two it writes as yes or no, and both forms are read.
constexpr std::array<TBooleanAttr, 12> BooleanAttrs = {{
    {"login", [](TSite& S, bool V) { S.SetLogin(V); }, false},
    {"authprompt", [](TSite& S, bool V) { S.SetAuthPrompt(V); }, false},
    {"httplogin", [](TSite& S, bool V) { S.SetHTTPLogin(V); }, false},
    {"useloginurl", [](TSite& S, bool V) { S.SetUseLoginURL(V); }, false},
    {"storecookies", [](TSite& S, bool V) { S.SetStoreCookies(V); }, false},
    {"rewritehttps", [](TSite& S, bool V) { S.SetRewriteHTTPS(V); }, false},
    {"primaryonlysubs", [](TSite& S, bool V) { S.SetPrimaryOnlySubs(V); }, false},
    {"graphicservers", [](TSite& S, bool V) { S.SetGraphicServers(V); }, false},
    {"advancedfiltering", [](TSite& S, bool V) { S.SetAdvancedFiltering(V); }, false},
    {"deleteonupdate", [](TSite& S, bool V) { S.SetDeleteOnUpdate(V); }, true},
    {"advancedoptions", [](TSite& S, bool V) { S.SetAdvancedOptions(V); }, true},
    {"ignorequery", [](TSite& S, bool V) { S.SetIgnoreQuery(V); }, true},
}};

struct TNumberAttr {
    std::string_view Name;
    void (*Set)(TSite& Site, std::int32_t Value);
};

// The three kinds and codes of the plans are bytes: a larger number keeps
// its low eight bits.
std::uint8_t LowByte(std::int32_t Value) {
    // For example, 258 becomes 2 and -1 becomes 255.
    return static_cast<std::uint8_t>(Value);
}

// Only the setters of byte fields go through LowByte; the others take the number whole. An entry
// added here also gets the handling of bad numbers from ReadNumber.
constexpr std::array<TNumberAttr, 24> NumberAttrs = {{
    {"maxfilesize", [](TSite& S, std::int32_t V) { S.SetMaxFileSize(V); }},
    {"minfilesize", [](TSite& S, std::int32_t V) { S.SetMinFileSize(V); }},
    {"primarydepth", [](TSite& S, std::int32_t V) { S.SetPrimaryDepth(V); }},
    {"serverdepth", [](TSite& S, std::int32_t V) { S.SetServerDepth(V); }},
    {"otherdepth", [](TSite& S, std::int32_t V) { S.SetOtherDepth(V); }},
    {"nexttoparse", [](TSite& S, std::int32_t V) { S.SetNextToParse(V); }},
    {"schedulerefno", [](TSite& S, std::int32_t V) { S.SetScheduleRefNo(V); }},
    {"schwhen", [](TSite& S, std::int32_t V) { S.SetSchWhen(LowByte(V)); }},
    {"schday", [](TSite& S, std::int32_t V) { S.SetSchDay(LowByte(V)); }},
    {"schdate", [](TSite& S, std::int32_t V) { S.SetSchDate(V); }},
    {"schtime", [](TSite& S, std::int32_t V) { S.SetSchTime(V); }},
    {"updwhen", [](TSite& S, std::int32_t V) { S.SetUpdWhen(LowByte(V)); }},
    {"upddate", [](TSite& S, std::int32_t V) { S.SetUpdDate(V); }},
    {"updtime", [](TSite& S, std::int32_t V) { S.SetUpdTime(V); }},
    {"updeverytime", [](TSite& S, std::int32_t V) { S.SetUpdEveryTime(V); }},
    {"updeverystart", [](TSite& S, std::int32_t V) { S.SetUpdEveryStart(V); }},
    {"updeveryfinish", [](TSite& S, std::int32_t V) { S.SetUpdEveryFinish(V); }},
    {"files", [](TSite& S, std::int32_t V) { S.SetFiles(V); }},
    {"newfiles", [](TSite& S, std::int32_t V) { S.SetNewFiles(V); }},
    {"changedfiles", [](TSite& S, std::int32_t V) { S.SetChangedFiles(V); }},
    {"pages", [](TSite& S, std::int32_t V) { S.SetPages(V); }},
    {"newpages", [](TSite& S, std::int32_t V) { S.SetNewPages(V); }},
    {"changedpages", [](TSite& S, std::int32_t V) { S.SetChangedPages(V); }},
    {"oldlastfile", [](TSite& S, std::int32_t V) { S.SetOldLastFile(V); }},
}};

// Returns a pointer into the table itself, or null when no entry has the name, so that
// ReadAttribute can try the next table.
template <typename Attr, std::size_t N>
const Attr* FindAttr(const std::array<Attr, N>& Attrs, std::string_view Name) {
    for (const Attr& Entry : Attrs)
        if (Entry.Name == Name)
            return &Entry;
    return nullptr;
}

// "files, pages": the names of the attributes that held no number.
std::string JoinNames(const std::vector<std::string>& Names) {
    std::string Text;
    for (const std::string& Name : Names) {
        if (!Text.empty())
            Text += ", ";
        Text += Name;
    }
    return Text;
}

// One line of the event log for all the number attributes of one reading
// that held no number: a damaged value costs its default, not the site.
void ReportBadNumbers(const std::string& SiteName, const std::string& AttrNames) {
    GetLog().Add("Site " + SiteName + ": not a number in " + AttrNames +
                 "; the value was left unchanged");
}

} // namespace

// Replaces the site's stored values with those of the tag, in two steps: ReadAttributes fills a
// separate site, then TakeReadValues moves the result over. An exception in the first step
// discards only the separate site. That one gets the same owner and number, so strictness and
// named schedules are the same for it.
void TSite::ReadTag(const TTag& Tag) {
    if (F.Running)
        throw ESiteError("Site is running and cannot be read again: " + F.Name);
    // Read apart, so that a tag that fails half-way leaves the site as it
    // was.
    TSite Read(FOwner, F.RefNo);
    // A tag written before the one-off plan, the file types or the offered
    // actions were stored holds none of them.
    Read.F.SchWhen = 1;
    // The attributes for these two sets add one member at a time, so both start empty. Starting
    // from the defaults of a new site, a group missing from the tag would come back at each
    // reading.
    Read.F.FileTypes = {};
    Read.F.Actions = {};
    Read.ReadAttributes(Tag);
    TakeReadValues(Read);
}

void TSite::TakeReadValues(TSite& Read) {
    // What the list and the engine keep about the site, beside its stored
    // values.
    Read.F.Written = F.Written;
    Read.F.ReadOnly = F.ReadOnly;
    // Stays set if a write was already pending, and is also set when the tag held a refno
    // attribute.
    Read.F.WriteOwnFile = F.WriteOwnFile || Read.F.WriteOwnFile;
    // Saved into Read before the next line overwrites the whole of F.
    Read.F.OldFolder = std::move(F.OldFolder);
    F = std::move(Read.F);
    // The new lists come over with their contents, and the old ones go to Read, which ends with
    // ReadTag.
    std::swap(FStartURLs, Read.FStartURLs);
    // The list was made for the temporary site; without this it would point to an object that is
    // gone once ReadTag returns.
    FStartURLs->FOwner = this;
    std::swap(FFilterList, Read.FFilterList);
    std::swap(FWebActionList, Read.FWebActionList);
    SetCookieFileName();
    // The due time is not stored, so it is worked out again, after F holds the new plan and last
    // attempt. Changed comes last, when the site is complete.
    RecomputeNextDownloadTime();
    Changed();
}

// Applies the attributes in the order of the tag, which matters for web actions. Bad numbers are
// collected on the way and reported together.
void TSite::ReadAttributes(const TTag& Tag) {
    std::vector<std::string> BadNumbers;
    // Resets the reading state on every way out, exceptions included. It is declared after
    // BadNumbers and so destroyed before it, which means FBadNumbers never points to a vector that
    // is gone.
    struct TReading {
        TSite& Site;
        ~TReading() {
            Site.FReadingWebAction = false;
            Site.FBadNumbers = nullptr;
        }
    } Reading{*this};
    FReadingWebAction = false;
    FBadNumbers = &BadNumbers;
    for (const auto& Attr : Tag.List())
        ReadAttribute(Attr->Name(), StoredValue(*Attr));
    // Each start address passes through its setter once more, now that all attributes are in place
    // whatever their order in the tag.
    for (int Index = 0; Index < FStartURLs->Count(); ++Index)
        FStartURLs->Items(Index)->SetURL(FStartURLs->Items(Index)->URL());
    // Waits until the loop is done, so that the report carries the name read from the tag.
    if (!BadNumbers.empty())
        ReportBadNumbers(F.Name, JoinNames(BadNumbers));
}

// The result tells whether the name belongs to a number or a date-time, not whether the value was
// good. With files="abc" the name is noted, Files keeps its value and the result is still true;
// false would send the attribute on to the unknown-attribute error.
bool TSite::ReadNumber(std::string_view Name, const std::string& Value) {
    bool Read = true;
    if (const TNumberAttr* Attr = FindAttr(NumberAttrs, Name)) {
        const std::optional<std::int32_t> Number = TryStrToInt(Value);
        Read = Number.has_value();
        if (Read)
            Attr->Set(*this, *Number);
    } else if (Name == "lastupdate" || Name == "lastattempt") {
        const std::optional<TDateTime> Date = TagStrToDateTime(Value);
        Read = Date.has_value();
        if (Read && Name == "lastupdate")
            SetLastUpdate(*Date);
        else if (Read)
            SetLastAttempt(*Date);
    } else {
        return false;
    }
    if (!Read)
        NoteBadNumber(Name);
    return true;
}

// Collects while ReadAttributes runs; for an attribute read outside it, the pointer is null and
// the log line is written at once.
void TSite::NoteBadNumber(std::string_view Name) {
    if (FBadNumbers != nullptr)
        FBadNumbers->emplace_back(Name);
    else
        ReportBadNumbers(F.Name, std::string(Name));
}

// Offers the attribute to the start addresses first, then to the web action being read, and only
// then to the site's own fields. A name that one of them accepts goes no further.
void TSite::ReadAttribute(std::string_view Name, const std::string& Value) {
    if (FStartURLs->ReadAttribute(Name, Value))
        return;
    // The attributes after a webaction are the action's, up to the next. An
    // action number that is none keeps the action's own, as the site's
    // numbers do.
    if (FReadingWebAction && FWebActionList->Count() > 0) {
        // Checked before the action sees the attribute, so that a bad number is noted and the
        // action is not touched.
        if (Name == "actionrefno" && !TryStrToInt(Value)) {
            NoteBadNumber(Name);
            return;
        }
        // The action being read is the last in the list. A name it refuses falls through to the
        // site's own attributes.
        if (FWebActionList->Items(FWebActionList->Count() - 1)->ReadAttribute(Name, Value))
            return;
    }
    if (ReadNumber(Name, Value))
        return;
    if (const TTextAttr* Attr = FindAttr(TextAttrs, Name)) {
        Attr->Set(*this, Value);
    } else if (const TBooleanAttr* Attr = FindAttr(BooleanAttrs, Name)) {
        // An empty deleteonupdate is true, an empty login is false, and "no" is false for both.
        Attr->Set(*this, (Attr->BareIsTrue && Value.empty()) || TagStrToBoolean(Value));
    } else if (Name == "sitetype") {
        // A name that is no site type leaves the type as it was.
        if (const std::optional<TSiteType> Type = SiteTypeByName(Value))
            SetSiteType(*Type);
    } else if (Name == "key") {
        // When the text cannot be turned back, the password becomes empty and the text itself is
        // kept for WriteTag to write again. KeptPassword is filled after SetPassword because a
        // kept text lasts only until a password is set.
        const std::optional<std::string> Plain = TryUnscramblePassword(Value);
        SetPassword(Plain.value_or(std::string()));
        if (!Plain)
            F.KeptPassword = Value;
    } else if (Name == "action" || Name == "lastaction") {
        const std::optional<TSiteAction> Action = SiteActionByName(Value);
        if (Action && Name == "action")
            SetAction(*Action);
        else if (Action)
            SetLastAction(*Action);
    } else if (Name == "filetypes") {
        // A leading "-" takes a group out: "-Graphics" removes Graphics, while "-Text" ends in the
        // other branch and includes Text. An unknown name changes nothing.
        const bool Remove = !Value.empty() && Value.front() == '-';
        if (const auto Group =
                FileTypeGroupByName(std::string_view(Value).substr(Remove ? 1 : 0))) {
            TFileTypeGroups Groups = F.FileTypes;
            // Text files are always fetched.
            if (Remove && *Group != TFileTypeGroup::Text)
                Groups.Exclude(*Group);
            else
                Groups.Include(*Group);
            SetFileTypes(Groups);
        }
    } else if (Name == "actions") {
        // Each actions attribute adds one action to those already read.
        if (const std::optional<TSiteAction> Action = SiteActionByName(Value)) {
            TSiteActions Actions = F.Actions;
            Actions.Include(*Action);
            SetActions(Actions);
        }
    } else if (Name == "upddays") {
        // Clearing first makes an empty value mean no days at all, and keeps the default week from
        // mixing in. Parts that are no numbers are skipped: "2,x,260" gives days 2 and 4.
        SetUpdDays(TDaySet());
        for (const std::string& Part : SplitString(Value, ',', false))
            if (const std::optional<std::int32_t> Day = TryStrToInt(Part))
                // The day set is a set of bytes: a number counts by its low
                // eight bits.
                F.UpdDays.Include(LowByte(*Day));
    } else if (Name == "lastupdate2") {
        // A text that does not convert keeps the last update as it was, with no line in the log.
        try {
            SetLastUpdate(CompactStrToDateTime(Value));
        } catch (const EConvertError&) {
        }
    } else if (Name == "pauseddownloadingparse") {
        // The three flags carry no value; the name alone gives the state, matching states 1 to 3
        // in WriteTag.
        SetPausedState(1);
    } else if (Name == "pauseddownloadingnoparse") {
        SetPausedState(2);
    } else if (Name == "pausedparsing") {
        SetPausedState(3);
    } else if (Name == "options") {
        // Reads two characters at a time: "NqNr" turns quick update off and NoReParse on. Unknown
        // pairs and an odd last character are passed over.
        for (std::size_t At = 0; At + 1 < Value.size(); At += 2) {
            const std::string_view Pair = std::string_view(Value).substr(At, 2);
            if (Pair == "Nq")
                SetQuickUpdate(false);
            else if (Pair == "Nc")
                SetChangeExtensions(false);
            else if (Pair == "Nr")
                SetNoReParse(true);
        }
    } else if (Name == "refno") {
        // The number itself is not taken, since the site keeps the one it has; the attribute only
        // asks for the site's own file to be written.
        F.WriteOwnFile = true;
    } else if (Name == "formlogin") {
    } else if (Name == "webaction") {
        // From here on the attributes go to this new action first, until another webaction or the
        // end of the tag.
        FWebActionList->Add(CreateWebAction(Value));
        FReadingWebAction = true;
    } else if (FOwner == nullptr || FOwner->Strict()) {
        // A site without an owner counts as strict. The formlogin name has an empty branch above
        // so that it is accepted and ignored and does not end here.
        throw ESiteError("Site: Unknown attribute: " + std::string(Name));
    }
}

// The site tag has to come before its filter items, as WriteTag writes them: ReadTag swaps in a
// new filter list, and items read earlier would go with the old one. An unknown tag after the site
// tag throws when the site already has its new values.
TSite* TSite::ReadFromTagText(const std::string& Text) {
    TParseHTML Parser;
    Parser.SetFreeTags(true);
    Parser.OnTagDone = [this](TCustomParseHTML*, TTag* Tag) {
        if (Tag->Name() == "site")
            ReadTag(*Tag);
        else if (Tag->Name() == "filteritem")
            FFilterList->ReadItemTag(*Tag);
        else
            throw ESiteError("Unknown tag: " + Tag->Name());
    };
    Parser.ParseString(Text);
    return this;
}
