#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One URL filter condition and its test against one address. The list that
// folds these tests into an answer is TFilterList (sites/FilterList.h).

// The answer of a test that may not be decidable yet: before the request is
// sent the MIME type and the size are not known, and a condition on them is
// Unknown. The three values combine as in Kleene's logic, so an answer that
// is True or False with Unknown inputs is the same whatever they turn out to
// be.
enum class TFilterTruth : std::uint8_t { False, True, Unknown };

TFilterTruth TruthOf(bool Value);
TFilterTruth TruthNot(TFilterTruth A);
TFilterTruth TruthAnd(TFilterTruth A, TFilterTruth B);
TFilterTruth TruthOr(TFilterTruth A, TFilterTruth B);
TFilterTruth TruthXor(TFilterTruth A, TFilterTruth B);

// Not stored: 0 unchanged, 1 added in the filter editor, 2 replaced or
// deleted there. An item in state 2 takes no part in evaluation and is not
// counted when the expression numbers the items.
enum class TFilterEditState : std::uint8_t { Unchanged, Added, Replaced };
enum class TFilterKind : std::uint8_t { Include, Exclude, Required };
enum class TFilterField : std::uint8_t {
    File,
    Extension,
    Path,
    Folder,
    Server,
    Query,
    MimeType,
    Size,
    EntirePath,
    EntireFileName
};
enum class TFilterMatch : std::uint8_t { Equal, NotEqual, Contains, NotContains, Larger, Smaller };

// The names of the enumerations in the order of their values, as the stored
// form writes and reads them.
extern const std::array<std::string_view, 3> FilterKindNames;
extern const std::array<std::string_view, 10> FilterFieldNames;
extern const std::array<std::string_view, 6> FilterMatchNames;

class TFilterItem {
public:
    TFilterEditState EditState = TFilterEditState::Unchanged;
    TFilterKind Kind = TFilterKind::Include;
    TFilterField Field = TFilterField::File;
    TFilterMatch Match = TFilterMatch::Equal;
    // The text compared with, or for Size a number of kilobytes.
    std::string Value;

    // Copies every field of Other, the edit state as well.
    void Assign(const TFilterItem& Other);
    // The item takes part in evaluation and numbering.
    bool Active() const { return EditState != TFilterEditState::Replaced; }
    // The test needs the server's answer (the MIME type or the size).
    bool NeedsResponse() const;
};

// One address split for filtering.
struct TFilterURLData {
    std::string Protocol;
    std::string Server;
    // The folder part, from the "/" after the server up to its last "/".
    std::string Path;
    // The file name without its extension.
    std::string File;
    std::string Extension;
    std::string Query;
    // The non-empty segments of Path between slashes.
    std::vector<std::string> Folders;
};

TFilterURLData SplitFilterURL(std::string_view URL);

// What the server answered, once it has: the Content-Type as sent and the
// size in whole kilobytes.
struct TFilterResponse {
    std::string_view MimeType;
    std::int64_t Size = 0;
};

// The test of one item. Text comparisons ignore ASCII case. With no
// Response, a test that depends on it gives Unknown.
TFilterTruth EvaluateItem(const TFilterItem& Item, const TFilterURLData& URL,
                          const TFilterResponse* Response);
