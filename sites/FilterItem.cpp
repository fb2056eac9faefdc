/*
 * Decides whether an address, and the server's response once there is one, meets a single filter
 * item. The address is split once by `SplitFilterURL`, and `EvaluateItem` then picks the part the
 * item names and compares it without regard to case. The answer is three-valued: Unknown means
 * that the response is still needed. The truth operators carry Unknown through formulas, so that a
 * result is settled early wherever the missing value could not change it.
 */
#include "sites/FilterItem.h"

#include "foundation/StringUtil.h"
#include "foundation/UrlAddress.h"
#include "platform/ByteText.h"

#include <algorithm>

const std::array<std::string_view, 3> FilterKindNames = {"Include", "Exclude", "Required"};
const std::array<std::string_view, 10> FilterFieldNames = {
    "File",  "Extension", "Path", "Folder",     "Server",
    "Query", "MimeType",  "Size", "EntirePath", "EntireFileName"};
const std::array<std::string_view, 6> FilterMatchNames = {"Equal",       "NotEqual", "Contains",
                                                          "NotContains", "Larger",   "Smaller"};

TFilterTruth TruthOf(bool Value) {
    return Value ? TFilterTruth::True : TFilterTruth::False;
}

TFilterTruth TruthNot(TFilterTruth A) {
    if (A == TFilterTruth::Unknown) {
        return A;
    }
    return TruthOf(A == TFilterTruth::False);
}

// One False settles the result even beside Unknown; True with Unknown stays Unknown, since the
// open value decides.
TFilterTruth TruthAnd(TFilterTruth A, TFilterTruth B) {
    if (A == TFilterTruth::False || B == TFilterTruth::False) {
        return TFilterTruth::False;
    }
    return A == TFilterTruth::True && B == TFilterTruth::True ? TFilterTruth::True
                                                              : TFilterTruth::Unknown;
}

// Built from And by De Morgan's law, so one True settles it: for True and Unknown the inner And
// sees False and Unknown, gives False, and the outer Not makes it True.
TFilterTruth TruthOr(TFilterTruth A, TFilterTruth B) {
    return TruthNot(TruthAnd(TruthNot(A), TruthNot(B)));
}

// Either value of an open operand would flip the result, so here Unknown can never be settled
// early.
TFilterTruth TruthXor(TFilterTruth A, TFilterTruth B) {
    if (A == TFilterTruth::Unknown || B == TFilterTruth::Unknown) {
        return TFilterTruth::Unknown;
    }
    return TruthOf(A != B);
}

// Copies field by field, so a field is carried over only if it is listed here.
void TFilterItem::Assign(const TFilterItem& Other) {
    EditState = Other.EditState;
    Kind = Other.Kind;
    Field = Other.Field;
    Match = Other.Match;
    Value = Other.Value;
}

// These two fields are tested against the response alone. An Extension item can use a response
// too, but often settles from the address.
bool TFilterItem::NeedsResponse() const {
    return Field == TFilterField::MimeType || Field == TFilterField::Size;
}

TFilterURLData SplitFilterURL(std::string_view URL) {
    TFilterURLData Data;
    ParseURLParts(URL, Data.Protocol, Data.Server, Data.Query, Data.Extension, Data.File,
                  Data.Path);
    // Each run of characters other than "/" that a "/" ends is one folder; a
    // run at the very end has no "/" after it and is no folder.
    const std::string& Path = Data.Path;
    // For "/a//b/c" the folders are "a" and "b": searching for the next character that is not "/"
    // skips the doubled slash, and "c" has no "/" after it.
    std::size_t Start = Path.find_first_not_of('/');
    while (Start != std::string::npos) {
        const std::size_t End = Path.find('/', Start);
        if (End == std::string::npos) {
            break;
        }
        Data.Folders.push_back(Path.substr(Start, End - Start));
        Start = Path.find_first_not_of('/', End);
    }
    return Data;
}

namespace {

// Contains with an empty value holds: the empty text occurs in every text.
bool Occurs(std::string_view Value, std::string_view Text) {
    return Text.find(Value) != std::string_view::npos;
}

// Compares bytes exactly, so the caller must pass both texts in lower case. The size comparisons
// have no meaning for text and never hold.
bool MatchText(TFilterMatch Match, std::string_view Text, std::string_view Value) {
    switch (Match) {
    case TFilterMatch::Equal:
        return Text == Value;
    case TFilterMatch::NotEqual:
        return Text != Value;
    case TFilterMatch::Contains:
        return Occurs(Value, Text);
    case TFilterMatch::NotContains:
        return !Occurs(Value, Text);
    case TFilterMatch::Larger:
    case TFilterMatch::Smaller:
        break;
    }
    return false;
}

// The negative matches deny the positive one for the whole path: NotEqual holds only if no folder
// equals the value. An address without folders therefore passes NotEqual and NotContains and fails
// Equal and Contains, even with an empty value. Value must arrive in lower case, because the
// Contains tests lower only the folder.
bool MatchFolders(TFilterMatch Match, const std::vector<std::string>& Folders,
                  std::string_view Value) {
    const auto Any = [&Folders](auto Test) {
        return std::any_of(Folders.begin(), Folders.end(), Test);
    };
    switch (Match) {
    case TFilterMatch::Equal:
        return Any([Value](const std::string& F) { return platform::AsciiSameText(F, Value); });
    case TFilterMatch::NotEqual:
        return !Any([Value](const std::string& F) { return platform::AsciiSameText(F, Value); });
    case TFilterMatch::Contains:
        return Any(
            [Value](const std::string& F) { return Occurs(Value, platform::AsciiLowerCase(F)); });
    case TFilterMatch::NotContains:
        return !Any(
            [Value](const std::string& F) { return Occurs(Value, platform::AsciiLowerCase(F)); });
    case TFilterMatch::Larger:
    case TFilterMatch::Smaller:
        break;
    }
    return false;
}

// The match describes the file's size relative to the item's number: Larger with 100 holds for 101
// and fails for 100.
bool MatchSize(TFilterMatch Match, std::int64_t Size, std::int64_t Number) {
    switch (Match) {
    case TFilterMatch::Equal:
        return Size == Number;
    case TFilterMatch::NotEqual:
        return Size != Number;
    case TFilterMatch::Larger:
        return Number < Size;
    case TFilterMatch::Smaller:
        return Number > Size;
    case TFilterMatch::Contains:
    case TFilterMatch::NotContains:
        break;
    }
    return true;
}

// The query is left out. The "." is written as soon as either the name or the extension is
// present, so a name "readme" with an empty extension ends in "readme.".
std::string EntirePath(const TFilterURLData& URL) {
    std::string Text = URL.Protocol + "://" + URL.Server + URL.Path;
    if (!URL.File.empty() || !URL.Extension.empty()) {
        Text += URL.File + "." + URL.Extension;
    }
    return Text;
}

// Pages always pass an extension test, so that a site filtered by extension
// is still crawled: their links lead to the wanted files. So do files whose
// type is not known. The media type is compared without its parameters,
// since servers commonly send "text/html; charset=...".
bool PassesAnyExtensionTest(std::string_view MimeType) {
    const std::size_t Semicolon = MimeType.find(';');
    const std::string_view Media = platform::TrimBlankOrControl(MimeType.substr(0, Semicolon));
    return Media.empty() || platform::AsciiSameText(Media, "text/html");
}

// PageAnswer is what a page must give to get through: True for an item that lets files in, False
// for an Exclude item. Take Equal "jpg" on an Include item: a ".jpg" address is True at once,
// while ".php" is Unknown until the response, then True for "text/html" and False for "image/png".
// On an Exclude item it is the reverse: ".php" is False at once and ".jpg" stays Unknown, since it
// may turn out to be a page.
TFilterTruth EvaluateExtension(const TFilterItem& Item, bool Matched,
                               const TFilterResponse* Response) {
    const bool PageAnswer = Item.Kind != TFilterKind::Exclude;
    if (Response != nullptr) {
        return TruthOf(PassesAnyExtensionTest(Response->MimeType) ? PageAnswer : Matched);
    }
    // Until the type is known, the rule may or may not apply.
    return Matched == PageAnswer ? TruthOf(Matched) : TFilterTruth::Unknown;
}

} // namespace

TFilterTruth EvaluateItem(const TFilterItem& Item, const TFilterURLData& URL,
                          const TFilterResponse* Response) {
    // Lowered once here for all text fields; each case lowers its own side of the address or
    // response.
    const std::string Value = platform::AsciiLowerCase(Item.Value);
    switch (Item.Field) {
    case TFilterField::Size:
        // Checked before the response, so a match that makes no sense for a size is True at once
        // rather than Unknown.
        if (Item.Match == TFilterMatch::Contains || Item.Match == TFilterMatch::NotContains) {
            return TFilterTruth::True;
        }
        if (Response == nullptr) {
            return TFilterTruth::Unknown;
        }
        return TruthOf(MatchSize(Item.Match, Response->Size, SafeStrToInt(Item.Value)));
    case TFilterField::MimeType:
        // Here too the senseless matches are settled first, but as False, so they never wait for a
        // response.
        if (Item.Match == TFilterMatch::Larger || Item.Match == TFilterMatch::Smaller) {
            return TFilterTruth::False;
        }
        if (Response == nullptr) {
            return TFilterTruth::Unknown;
        }
        return TruthOf(MatchText(Item.Match, platform::AsciiLowerCase(Response->MimeType), Value));
    case TFilterField::Folder:
        return TruthOf(MatchFolders(Item.Match, URL.Folders, Value));
    case TFilterField::Extension:
        return EvaluateExtension(
            Item, MatchText(Item.Match, platform::AsciiLowerCase(URL.Extension), Value), Response);
    case TFilterField::File:
        return TruthOf(MatchText(Item.Match, platform::AsciiLowerCase(URL.File), Value));
    case TFilterField::Path:
        return TruthOf(MatchText(Item.Match, platform::AsciiLowerCase(URL.Path), Value));
    case TFilterField::Server:
        return TruthOf(MatchText(Item.Match, platform::AsciiLowerCase(URL.Server), Value));
    case TFilterField::Query:
        return TruthOf(MatchText(Item.Match, platform::AsciiLowerCase(URL.Query), Value));
    case TFilterField::EntirePath:
        return TruthOf(MatchText(Item.Match, platform::AsciiLowerCase(EntirePath(URL)), Value));
    case TFilterField::EntireFileName:
        return TruthOf(
            MatchText(Item.Match, platform::AsciiLowerCase(URL.File + "." + URL.Extension), Value));
    }
    return TFilterTruth::False;
}
