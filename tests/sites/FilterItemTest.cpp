/*
 * Tests how one filter item is judged against a URL and the server's answer. SplitFilterURL cuts
 * the URL into parts, and EvaluateItem compares the part that Field selects with Value in the way
 * Match says. The result is True, False or Unknown, the last for a null response where the answer
 * could still change the outcome. One table covers items with a response and a second one those
 * without; the other tests cover the split, the three-valued operators and the copying of an item.
 */
#include "sites/FilterItem.h"

#include <gtest/gtest.h>

namespace {

using F = TFilterField;
using M = TFilterMatch;

// One row of the table below. MimeType and Size make up the server's response, and Expected is a
// plain bool because with a response each of these cases is decided.
struct ItemCase {
    const char* Name;
    TFilterKind Kind;
    TFilterField Field;
    TFilterMatch Match;
    const char* Value;
    const char* URL;
    const char* MimeType;
    std::int64_t Size;
    bool Expected;
};

constexpr TFilterKind Inc = TFilterKind::Include;
constexpr TFilterKind Exc = TFilterKind::Exclude;
constexpr TFilterKind Req = TFilterKind::Required;

// Text is compared without regard to case, and Larger or Smaller never holds for it. An extension
// test also looks at the type: a page, meaning text/html or an empty type, satisfies Include and
// Required whatever its extension, but never Exclude. So x.php sent as text/html passes an Include
// for gif, while x.gif sent as text/html is not caught by an Exclude for gif.
const ItemCase ItemCases[] = {
    {"FileEqualIgnoresCase", Inc, F::File, M::Equal, "INDEX", "http://h.com/a/Index.html", "", 0,
     true},
    {"FileNotEqual", Inc, F::File, M::NotEqual, "index", "http://h.com/a/index.html", "", 0, false},
    {"FileContains", Inc, F::File, M::Contains, "dex", "http://h.com/index.html", "", 0, true},
    {"FileNotContains", Inc, F::File, M::NotContains, "dex", "http://h.com/index.html", "", 0,
     false},
    {"TextLargerIsFalse", Inc, F::File, M::Larger, "a", "http://h.com/b.html", "", 0, false},
    {"TextSmallerIsFalse", Inc, F::Server, M::Smaller, "z", "http://h.com/b.html", "", 0, false},
    {"ExtensionEqual", Inc, F::Extension, M::Equal, "gif", "http://h.com/x.GIF", "image/gif", 0,
     true},
    {"ExtensionOther", Inc, F::Extension, M::Equal, "gif", "http://h.com/x.jpg", "image/jpeg", 0,
     false},
    {"PageSatisfiesInclude", Inc, F::Extension, M::Equal, "gif", "http://h.com/x.php", "text/html",
     0, true},
    {"PageWithCharsetSatisfiesInclude", Inc, F::Extension, M::Equal, "gif", "http://h.com/x.php",
     "Text/HTML; charset=utf-8", 0, true},
    {"EmptyTypeSatisfiesRequired", Req, F::Extension, M::Equal, "gif", "http://h.com/x.jpg", "", 0,
     true},
    {"PageNeverSatisfiesExclude", Exc, F::Extension, M::Equal, "gif", "http://h.com/x.gif",
     "text/html", 0, false},
    {"ExcludeExtensionMatches", Exc, F::Extension, M::Equal, "gif", "http://h.com/x.gif",
     "image/gif", 0, true},
    {"PlainTextIsNoPage", Inc, F::Extension, M::Equal, "gif", "http://h.com/x.txt", "text/plain", 0,
     false},
    {"PathEqual", Inc, F::Path, M::Equal, "/a/b/", "http://h.com/A/b/x.gif", "", 0, true},
    {"PathContains", Inc, F::Path, M::Contains, "b/", "http://h.com/a/b/x.gif", "", 0, true},
    {"FolderEqual", Inc, F::Folder, M::Equal, "images", "http://h.com/a/images/b/", "", 0, true},
    {"FolderEqualIsWhole", Inc, F::Folder, M::Equal, "images", "http://h.com/a/images2/", "", 0,
     false},
    {"FolderNotEqual", Inc, F::Folder, M::NotEqual, "images", "http://h.com/a/images2/", "", 0,
     true},
    {"FolderContains", Inc, F::Folder, M::Contains, "mage", "http://h.com/a/Images2/x", "", 0,
     true},
    {"FolderNotContains", Inc, F::Folder, M::NotContains, "mage", "http://h.com/a/images2/", "", 0,
     false},
    {"FileNameIsNoFolder", Inc, F::Folder, M::Equal, "x", "http://h.com/a/x", "", 0, false},
    {"ServerContains", Inc, F::Server, M::Contains, "ads", "http://ADS.h.com/x.gif", "", 0, true},
    {"QueryEqual", Inc, F::Query, M::Equal, "id=1", "http://h.com/x.php?ID=1", "", 0, true},
    {"MimeTypeEqual", Inc, F::MimeType, M::Equal, "image/gif", "http://h.com/x", "Image/GIF", 0,
     true},
    {"MimeTypeContains", Inc, F::MimeType, M::Contains, "image", "http://h.com/x", "image/png", 0,
     true},
    {"SizeLargerAbove", Inc, F::Size, M::Larger, "1000", "http://h.com/x", "", 1001, true},
    {"SizeLargerAtLimit", Inc, F::Size, M::Larger, "1000", "http://h.com/x", "", 1000, false},
    {"SizeSmaller", Inc, F::Size, M::Smaller, "1000", "http://h.com/x", "", 999, true},
    {"SizeEqual", Inc, F::Size, M::Equal, "12", "http://h.com/x", "", 12, true},
    {"SizeNotEqual", Inc, F::Size, M::NotEqual, "12", "http://h.com/x", "", 12, false},
    {"SizeContainsAlwaysHolds", Inc, F::Size, M::NotContains, "12", "http://h.com/x", "", 5, true},
    {"SizeNotANumberIsZero", Inc, F::Size, M::Equal, "12kb", "http://h.com/x", "", 0, true},
    {"EntirePathWithFile", Inc, F::EntirePath, M::Equal, "http://h.com/a/b.gif",
     "http://h.com/a/b.gif?q=1", "", 0, true},
    {"EntirePathWithoutFile", Inc, F::EntirePath, M::Equal, "http://h.com/a/", "http://h.com/a/",
     "", 0, true},
    {"EntirePathNameWithoutExtension", Inc, F::EntirePath, M::Equal, "http://h.com/a/readme.",
     "http://h.com/a/README", "", 0, true},
    {"EntireFileName", Inc, F::EntireFileName, M::Equal, "b.gif", "http://h.com/a/B.gif", "", 0,
     true},
    {"EntireFileNameOfFolder", Inc, F::EntireFileName, M::Equal, ".", "http://h.com/a/", "", 0,
     true},
};

// GoogleTest finds this function through the namespace of ItemCase and prints the row's name with
// a failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const ItemCase& Case, std::ostream* Out) { *Out << Case.Name; }

class FilterItemCases : public testing::TestWithParam<ItemCase> {};

// The size rows rest on two rules: a Value that is not a number, such as "12kb", counts as 0, and
// a match that makes no sense for numbers, such as NotContains, holds. EntireFileName puts a dot
// between name and extension even if both are empty, so a folder gives ".". EntirePath leaves out
// the query and adds the dot only when there is a file name: README becomes "readme.", but "/a/"
// stays as it is.
TEST_P(FilterItemCases, GivesItsResult) {
    const ItemCase& Case = GetParam();
    TFilterItem Item;
    Item.Kind = Case.Kind;
    Item.Field = Case.Field;
    Item.Match = Case.Match;
    Item.Value = Case.Value;
    const TFilterResponse Response{Case.MimeType, Case.Size};
    // TruthOf gives only True or False here, so an Unknown result fails the case.
    EXPECT_EQ(EvaluateItem(Item, SplitFilterURL(Case.URL), &Response), TruthOf(Case.Expected));
}

// The row's name becomes the end of the test's name, so names must be unique and free of blanks
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Table, FilterItemCases, testing::ValuesIn(ItemCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Doubled slashes stay in Path but give no empty folders, so "//a//images/b/" yields just a,
// images and b. The file name is cut at its last dot, which leaves file.tar and gz. The separators
// themselves, "://", "?" and that dot, belong to no part.
TEST(FilterURLSplit, CutsTheFolderPathIntoFolders) {
    const TFilterURLData Data = SplitFilterURL("http://www.h.com//a//images/b/file.tar.gz?x=1");
    EXPECT_EQ(Data.Protocol, "http");
    EXPECT_EQ(Data.Server, "www.h.com");
    EXPECT_EQ(Data.Path, "//a//images/b/");
    EXPECT_EQ(Data.File, "file.tar");
    EXPECT_EQ(Data.Extension, "gz");
    EXPECT_EQ(Data.Query, "x=1");
    EXPECT_EQ(Data.Folders, (std::vector<std::string>{"a", "images", "b"}));
    EXPECT_TRUE(SplitFilterURL("http://h.com").Folders.empty());
}

// Before the server answered, a test is decided only where the answer cannot
// change it.
TEST(FilterItemWithoutResponse, DecidesOnlyWhatTheAnswerCannotChange) {
    // An Include for gif already holds for x.gif, since a page would satisfy it too, but x.jpg
    // stays Unknown because it may yet prove to be a page. For Exclude it is the other way round:
    // x.jpg can never match, while x.gif would escape if it came as a page. Matches with a fixed
    // result, Larger on a type and Contains on a size, need no answer.
    struct Case {
        TFilterKind Kind;
        TFilterField Field;
        TFilterMatch Match;
        const char* URL;
        TFilterTruth Expected;
    } const Cases[] = {
        {Inc, F::Server, M::Equal, "http://h.com/x.gif", TFilterTruth::True},
        {Inc, F::Server, M::Equal, "http://other.com/x.gif", TFilterTruth::False},
        {Inc, F::Extension, M::Equal, "http://h.com/x.gif", TFilterTruth::True},
        {Inc, F::Extension, M::Equal, "http://h.com/x.jpg", TFilterTruth::Unknown},
        {Exc, F::Extension, M::Equal, "http://h.com/x.jpg", TFilterTruth::False},
        {Exc, F::Extension, M::Equal, "http://h.com/x.gif", TFilterTruth::Unknown},
        {Inc, F::MimeType, M::Equal, "http://h.com/x.gif", TFilterTruth::Unknown},
        {Inc, F::MimeType, M::Larger, "http://h.com/x.gif", TFilterTruth::False},
        {Inc, F::Size, M::Smaller, "http://h.com/x.gif", TFilterTruth::Unknown},
        {Inc, F::Size, M::Contains, "http://h.com/x.gif", TFilterTruth::True},
    };
    for (const Case& C : Cases) {
        TFilterItem Item;
        Item.Kind = C.Kind;
        Item.Field = C.Field;
        Item.Match = C.Match;
        // Server rows compare with the host name and all others with "gif". For the size rows that
        // is not a number, which does not matter here: Smaller waits for the size, and Contains
        // ignores the value.
        Item.Value = C.Field == F::Server ? "h.com" : "gif";
        EXPECT_EQ(EvaluateItem(Item, SplitFilterURL(C.URL), nullptr), C.Expected)
            << static_cast<int>(C.Field) << ' ' << C.URL;
    }
}

// Unknown gives way only when the other operand settles the result alone: False for And, True for
// Or. No single operand settles Xor, so there Unknown carries through, as it does through Not.
TEST(FilterTruth, CombinesAsKleeneLogic) {
    constexpr TFilterTruth T = TFilterTruth::True;
    constexpr TFilterTruth Fa = TFilterTruth::False;
    constexpr TFilterTruth U = TFilterTruth::Unknown;
    EXPECT_EQ(TruthAnd(Fa, U), Fa);
    EXPECT_EQ(TruthAnd(T, U), U);
    EXPECT_EQ(TruthAnd(T, T), T);
    EXPECT_EQ(TruthOr(T, U), T);
    EXPECT_EQ(TruthOr(Fa, U), U);
    EXPECT_EQ(TruthOr(Fa, Fa), Fa);
    EXPECT_EQ(TruthXor(T, U), U);
    EXPECT_EQ(TruthXor(T, Fa), T);
    EXPECT_EQ(TruthXor(T, T), Fa);
    EXPECT_EQ(TruthNot(U), U);
    EXPECT_EQ(TruthNot(Fa), T);
}

// The fields are set and compared one by one, so a field added to TFilterItem is covered only once
// it has a line in both groups.
TEST(FilterItem, AssignCopiesEveryField) {
    TFilterItem Source;
    Source.EditState = TFilterEditState::Added;
    Source.Kind = Req;
    Source.Field = F::Query;
    Source.Match = M::NotContains;
    Source.Value = "v";
    TFilterItem Copy;
    Copy.Assign(Source);
    EXPECT_EQ(Copy.EditState, Source.EditState);
    EXPECT_EQ(Copy.Kind, Source.Kind);
    EXPECT_EQ(Copy.Field, Source.Field);
    EXPECT_EQ(Copy.Match, Source.Match);
    EXPECT_EQ(Copy.Value, Source.Value);
}

} // namespace
