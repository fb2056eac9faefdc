/*
 * Walks an iterator over the tags and parameters of parsed pages and checks where it stops. A walk
 * starts with a FindFirst call and goes on with the matching FindNext call until that returns
 * false; the place reached is in TagIndex, ParamIndex and SubIndex, and CurrentTag and
 * CurrentParam give the records there. Names, kinds and flags set on the iterator narrow the walk,
 * and they stay set when the parser reads another page. Iterators come from the parser's
 * NewIterator, and the tests leave them to the parser, except for one that is deleted by hand.
 */
#include "parsing/ParseIterator.h"
#include "parsing/FastHTMLParser.h"
#include "parsing/ParseFactory.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr TDocumentKind Page = TDocumentKind::Page;

// Where a walk stopped: (tag, parameter) pairs.
using TStops = std::vector<std::pair<int, int>>;

// Runs a full walk with the filters already set on the iterator. FindFirst starts over, so it does
// not matter where an earlier walk ended.
TStops WalkParams(TParseIterator& I) {
    TStops Stops;
    for (bool Found = I.FindFirst(); Found; Found = I.FindNext())
        Stops.emplace_back(I.TagIndex, I.ParamIndex);
    return Stops;
}

std::vector<int> WalkTags(TParseIterator& I) {
    std::vector<int> Stops;
    for (bool Found = I.FindFirstTag(); Found; Found = I.FindNextTag())
        Stops.push_back(I.TagIndex);
    return Stops;
}

TEST(ParseIterator, WalksTagsWithNameAndKindFilters) {
    TFastHTMLParser Parser;
    Parser.ReadHTMLString("<html><p><table><tr><td></td></tr></table><p></html>", Page);
    TParseIterator* I = Parser.NewIterator();
    ASSERT_TRUE(I->FindFirstTag());
    EXPECT_EQ(I->TagIndex, 0);
    ASSERT_TRUE(I->FindNextTag());
    EXPECT_EQ(I->TagIndex, 1);

    I->AddTagName("P");
    I->FilterTagNames = true;
    // Counted from 0, closing tags included, the two <p> tags are numbers 1 and 8. The filter was
    // given "P", so case does not matter.
    EXPECT_EQ(WalkTags(*I), (std::vector<int>{1, 8}));

    Parser.ReadHTMLString("<p></p><table>", Page);
    TParseIterator* K = Parser.NewIterator();
    K->FilterKinds = true;
    K->KindSet = {TTagKind::Opening};
    EXPECT_EQ(WalkTags(*K), (std::vector<int>{0, 2}));
    K->KindSet = {TTagKind::Closing};
    ASSERT_TRUE(K->FindFirstTag());
    EXPECT_EQ(K->TagIndex, 1);

    // The iterator from the page before is used again on a page without tags: finding fails and
    // both current records are null.
    Parser.ReadHTMLString("", Page);
    EXPECT_FALSE(K->FindFirstTag());
    EXPECT_EQ(K->CurrentTag(), nullptr);
    EXPECT_EQ(K->CurrentParam(), nullptr);
}

TEST(ParseIterator, WalksParametersWithNameFilters) {
    TFastHTMLParser Parser;
    Parser.ReadHTMLString("<p name=a img=b>", Page);
    TParseIterator* I = Parser.NewIterator();
    EXPECT_EQ(WalkParams(*I), (TStops{{0, 0}, {0, 1}}));
    ASSERT_TRUE(I->FindFirstTag());
    ASSERT_TRUE(I->FindFirstParam());
    EXPECT_EQ(I->ParamIndex, 0);
    ASSERT_TRUE(I->FindNextParam());
    EXPECT_EQ(I->ParamIndex, 1);
    // FindNextParam never leaves its tag, so it fails after the last parameter even if more tags
    // follow.
    EXPECT_FALSE(I->FindNextParam());
    EXPECT_EQ(I->ParamIndex, 1); // stays on the last parameter

    I->AddParamName("img");
    I->FilterParamNames = true;
    EXPECT_EQ(WalkParams(*I), (TStops{{0, 1}}));

    TParseIterator* T = Parser.NewIterator();
    T->AddParamName("test");
    T->FilterParamNames = true;
    // Setting TagIndex by hand does the work of FindFirstTag here: FindFirstParam searches the tag
    // at that index.
    T->TagIndex = 0;
    EXPECT_FALSE(T->FindFirstParam());
}

TEST(ParseIterator, NameFiltersIgnoreCaseAndSurviveTheNextRead) {
    TFastHTMLParser Parser;
    // The iterator is made and given its names before the parser has read anything.
    TParseIterator* I = Parser.NewIterator();
    I->AddParamName("img");
    I->AddParamName("src");
    I->FilterParamNames = true;
    Parser.ReadHTMLString("<p name=a IMG=b><br><img src=c img=d>", Page);
    ASSERT_TRUE(I->FindFirst());
    EXPECT_EQ(std::make_pair(I->TagIndex, I->ParamIndex), std::make_pair(0, 1));
    // The tag at 0 has no second match, and only FindNext goes on to later tags: it passes <br> at
    // 1 and stops at the src of tag 2.
    EXPECT_FALSE(I->FindNextParam());
    ASSERT_TRUE(I->FindNext());
    EXPECT_EQ(std::make_pair(I->TagIndex, I->ParamIndex), std::make_pair(2, 0));

    Parser.ReadHTMLString("<p><img src=c>", Page);
    ASSERT_TRUE(I->FindFirst());
    EXPECT_EQ(I->TagIndex, 1);

    // Names interned after the iterator was made are filtered as well.
    TParseIterator* Late = Parser.NewIterator();
    Parser.ReadHTMLString("<x never-seen-before-name=1>", Page);
    // The page was read before the filter got this name, in other letters; both spellings lead to
    // the same number in the name table.
    Late->AddParamName("NEVER-SEEN-BEFORE-NAME");
    Late->FilterParamNames = true;
    EXPECT_TRUE(Late->FindFirst());
}

TEST(ParseIterator, TagAndParameterFiltersTogether) {
    TFastHTMLParser Parser;
    Parser.ReadHTMLString("<form action=a><form method=b action=c>", Page);
    TParseIterator* I = Parser.NewIterator();
    I->AddTagName("form");
    I->AddParamName("action");
    I->FilterTagNames = true;
    I->FilterParamNames = true;
    ASSERT_TRUE(I->FindFirst());
    EXPECT_EQ(I->CurrentParam()->GetValue(), "a");
    ASSERT_TRUE(I->FindNext());
    // The second form's first parameter is method, which the name filter passes over, so the walk
    // stops at its action.
    EXPECT_EQ(I->CurrentParam()->GetValue(), "c");
    EXPECT_FALSE(I->FindNext());
}

TEST(ParseIterator, SkipsDeletedAndInsertedParameters) {
    TFastHTMLParser Parser;
    Parser.ReadHTMLString("<a href=1 href=2><b href=3>", Page);
    TParseIterator* I = Parser.NewIterator();
    I->AddParamName("href");
    I->FilterParamNames = true;
    ASSERT_TRUE(I->FindFirst());
    // The marker goes in at index 1, which moves the second href from 1 to 2; that is why the
    // deletion below uses index 2.
    TParamData* Marker = I->CurrentTag()->InsertParam(I->ParamIndex + 1);
    // The marker gets the very name the filter looks for, so only its being new can keep it out of
    // the walk.
    Marker->SetNewIdent(ParseFactory().Identifiers.Add("href"));
    Parser.Tags.Items(0)->Param(2)->Delete();
    std::vector<std::string> Seen;
    for (bool Found = I->FindFirst(); Found; Found = I->FindNext())
        Seen.push_back(I->CurrentParam()->GetValue());
    EXPECT_EQ(Seen, (std::vector<std::string>{"1", "3"}));
}

TEST(ParseIterator, DescendsIntoScriptAndStyleLists) {
    TFastHTMLParser Parser;
    Parser.ReadHTMLString("<tag onclick='text \"script\" end \"b\"'>", Page);
    TParseIterator* I = Parser.NewIterator();
    // With this flag a tag walk also stops at the lists under parameters, and CurrentTag is then
    // the list instead of the tag around it.
    I->DescendSubParams = true;
    I->FilterKinds = true;
    I->KindSet = {TTagKind::Script};
    ASSERT_TRUE(I->FindFirstTag());
    EXPECT_EQ(I->SubIndex, 0);
    EXPECT_EQ(I->CurrentTag()->Kind, TTagKind::Script);
    ASSERT_TRUE(I->FindFirstParam());
    EXPECT_EQ(I->CurrentParam()->GetValue(), "script");
    ASSERT_TRUE(I->FindNextParam());
    EXPECT_EQ(I->CurrentParam()->GetValue(), "b");
    EXPECT_FALSE(I->FindNextParam());
    EXPECT_EQ(I->CurrentParam()->GetValue(), "b");
    EXPECT_FALSE(I->FindNextTag());

    Parser.ReadHTMLString("<td style=\"background: url(a.gif)\" onclick=\"go('b.html')\">", Page);
    ASSERT_TRUE(I->FindFirstTag());
    // The list under style at index 0 holds a CSS address, so the kind filter passes it and the
    // walk stops at the list under onclick.
    EXPECT_EQ(I->ParamIndex, 1);
    ASSERT_TRUE(I->FindFirstParam());
    EXPECT_EQ(I->CurrentParam()->GetValue(), "b.html");

    // Script sections and script lists under attributes, in page order.
    Parser.ReadHTMLString("<a onclick=\"f('1')\"><script>\"2\"</script><b onload=\"g('3')\">",
                          Page);
    // The outer loop goes from script list to script list and the inner one over the strings in
    // each, which is how a caller gets at every string of a page.
    std::vector<std::string> Strings;
    for (bool Tag = I->FindFirstTag(); Tag; Tag = I->FindNextTag())
        for (bool P = I->FindFirstParam(); P; P = I->FindNextParam())
            Strings.push_back(I->CurrentParam()->GetValue());
    EXPECT_EQ(Strings, (std::vector<std::string>{"1", "2", "3"}));
}

TEST(ParseIterator, SubParametersFollowOnlyWhenTheirKindIsAskedFor) {
    struct TCase {
        TTagKindSet Kinds;
        std::vector<std::string> Expected;
    };
    const std::string OnClick = "f('s.html')";
    const std::string Style = "background: url(b.gif)";
    // Opening is in each set because the parameters themselves stand in an opening tag. The second
    // kind decides which of the two lists is entered: Script adds s.html after onclick, CSS adds
    // b.gif after style.
    const std::vector<TCase> Cases = {
        {{TTagKind::Opening, TTagKind::Script}, {OnClick, "s.html", Style, "1"}},
        {{TTagKind::Opening, TTagKind::CSS}, {OnClick, Style, "b.gif", "1"}},
        {{TTagKind::Opening}, {OnClick, Style, "1"}},
    };
    TFastHTMLParser Parser;
    Parser.ReadHTMLString("<a onclick=\"" + OnClick + "\" style=\"" + Style + "\" x=1>", Page);
    TParseIterator* I = Parser.NewIterator();
    I->FilterKinds = true;
    for (const TCase& C : Cases) {
        // Only the kinds change between rounds; the next FindFirst takes up the new set on the
        // same iterator.
        I->KindSet = C.Kinds;
        std::vector<std::string> Seen;
        for (bool Found = I->FindFirst(); Found; Found = I->FindNext())
            Seen.push_back(I->CurrentParam()->GetValue());
        EXPECT_EQ(Seen, C.Expected);
    }
}

// Where a walk stopped: tag, parameter and sub-parameter.
using TPlaces = std::vector<std::tuple<int, int, int>>;

// The walks of one tag, taken over every tag in turn, stop where the walks
// over all tags do, for the filters that keep a parameter walk out of the
// lists under parameters.
TEST(ParseIterator, WalksOfOneTagStopWhereTheWalksOverAllTagsDo) {
    // The pages mix script and style sections, lists under attributes, closing tags with
    // parameters, closed tags and tags without parameters, and two have no tags to walk.
    const std::vector<std::string> Pages = {
        "<a href=a.html class=x><img src=i.gif onclick=\"f('o.html')\" style='url(s.gif)'>"
        "<script>\"s1\" 'two.js'</script></a href=c.html><p><applet code=c.class>"
        "<style>a{b:url(u.png)}</style><br/><td style=\"url(t.gif)\" onload=\"g('l')\">",
        "<applet></applet><a onclick=\"f('1')\" href=x><script>\"2\"</script><b onload=\"g('3')\">",
        "",
        "plain text <!-- no tags -->",
    };
    using TSetUp = void (*)(TParseIterator&);
    const std::vector<TSetUp> ParamWalks = {
        [](TParseIterator& I) {
            I.FilterParamNames = true;
            I.AddParamName("href");
            I.AddParamName("src");
            I.AddParamName("onclick");
        },
        [](TParseIterator& I) {
            I.FilterTagNames = true;
            I.AddTagName("a");
            I.FilterParamNames = true;
            I.AddParamName("href");
        },
    };
    const std::vector<TSetUp> TagWalks = {
        [](TParseIterator&) {},
        [](TParseIterator& I) {
            I.DescendSubParams = true;
            I.KindSet = {TTagKind::Script};
        },
        [](TParseIterator& I) {
            I.DescendSubParams = true;
            I.KindSet = {TTagKind::CSS};
        },
        [](TParseIterator& I) {
            I.FilterTagNames = true;
            I.AddTagName("applet");
        },
    };
    // The three indexes together name one place, so two walks that stop at different parameters or
    // lists cannot look equal.
    const auto Place = [](const TParseIterator& I) {
        return std::make_tuple(I.TagIndex, I.ParamIndex, I.SubIndex);
    };
    for (const std::string& Text : Pages) {
        TFastHTMLParser Parser;
        Parser.ReadHTMLString(Text, Page);
        // A deleted and an inserted parameter are passed over by both.
        if (Parser.Tags.Count() > 1) {
            Parser.Tags[0]->InsertParam(0)->SetNewIdent(ParseFactory().Identifiers.Add("href"));
            // The second tag may have no parameter to delete, as </applet> on the second page.
            if (Parser.Tags[1]->ParamCount() > 0)
                Parser.Tags[1]->Params[0]->Delete();
        }
        for (TSetUp SetUp : ParamWalks) {
            TParseIterator* I = Parser.NewIterator();
            I->FilterKinds = true;
            // The common kinds are set before SetUp runs, because some of the set-ups replace them
            // with Script or CSS alone.
            I->KindSet = {TTagKind::Opening, TTagKind::Closing, TTagKind::Closed};
            SetUp(*I);
            TPlaces All;
            for (bool Found = I->FindFirst(); Found; Found = I->FindNext())
                All.push_back(Place(*I));
            TPlaces ByTag;
            // The same stops, gathered tag by tag: FindFirstParamAt starts at the given tag and
            // FindNextParam stays in it, so the loop has to supply the step to the next tag.
            for (int Tag = 0; Tag < Parser.Tags.Count(); ++Tag)
                for (bool Found = I->FindFirstParamAt(Tag); Found; Found = I->FindNextParam())
                    ByTag.push_back(Place(*I));
            EXPECT_EQ(ByTag, All) << Text;
        }
        for (TSetUp SetUp : TagWalks) {
            TParseIterator* I = Parser.NewIterator();
            I->FilterKinds = true;
            I->KindSet = {TTagKind::Opening, TTagKind::Closing, TTagKind::Closed};
            SetUp(*I);
            TPlaces All;
            for (bool Found = I->FindFirstTag(); Found; Found = I->FindNextTag())
                All.push_back(Place(*I));
            TPlaces ByTag;
            // FindNextInTag ends with the given tag and the lists under it, where FindNextTag
            // would go on through the page.
            for (int Tag = 0; Tag < Parser.Tags.Count(); ++Tag)
                for (bool Found = I->FindFirstTagAt(Tag); Found; Found = I->FindNextInTag())
                    ByTag.push_back(Place(*I));
            EXPECT_EQ(ByTag, All) << Text;
        }
    }
}

TEST(ParseIterator, ParameterWalkVisitsSubParametersAfterTheirParameter) {
    TFastHTMLParser Parser;
    Parser.ReadHTMLString("<a x=1 onclick=\"f('s1','s2')\" y=2>", Page);
    TParseIterator* I = Parser.NewIterator();
    std::vector<std::string> Seen;
    for (bool Found = I->FindFirst(); Found; Found = I->FindNext())
        Seen.push_back(I->CurrentParam()->GetValue());
    // Without filters the strings s1 and s2 come right after the onclick that holds them and
    // before y.
    EXPECT_EQ(Seen, (std::vector<std::string>{"1", "f('s1','s2')", "s1", "s2", "2"}));
}

// A tag without parameters never makes the walk read a parameter that is not
// there.
TEST(ParseIterator, EmptyParameterListsYieldNoParameter) {
    TFastHTMLParser Parser;
    Parser.ReadHTMLString("<p><br><a href=x>", Page);
    TParseIterator* I = Parser.NewIterator();
    I->AddTagName("p");
    I->AddTagName("br");
    I->FilterTagNames = true;
    // With only a tag name filter FindFirst succeeds at a matching tag even if it has no
    // parameter, so callers must test CurrentParam for null before using it.
    ASSERT_TRUE(I->FindFirst()); // stops at <p>, which has no parameters
    EXPECT_EQ(I->TagIndex, 0);
    EXPECT_EQ(I->CurrentParam(), nullptr);
    ASSERT_TRUE(I->FindNext());
    EXPECT_EQ(I->TagIndex, 1);
    EXPECT_EQ(I->CurrentParam(), nullptr);
    EXPECT_FALSE(I->FindNext());

    ASSERT_TRUE(I->FindFirstTag());
    EXPECT_FALSE(I->FindFirstParam());
    EXPECT_FALSE(I->FindNextParam());
    EXPECT_EQ(I->CurrentParam(), nullptr);
    // Skip on an empty list must not make up a place either: there is still no current parameter,
    // and no text before its value.
    I->Skip(3);
    EXPECT_EQ(I->CurrentParam(), nullptr);
    EXPECT_EQ(I->ExtractCharsBeforeValue(4), "");
}

TEST(ParseIterator, TextBetweenTags) {
    TFastHTMLParser Parser;
    Parser.ReadHTMLString("<tag><tag>helo<tag>theend", Page);
    TParseIterator* I = Parser.NewIterator();
    I->AddTagName("tag");
    I->FilterTagNames = true;
    std::vector<std::string> After;
    for (bool Found = I->FindFirstTag(); Found; Found = I->FindNextTag())
        After.push_back(I->TextAfterTag());
    // The text runs to the next tag or to the end of the page: nothing after the first tag, helo
    // after the second, theend after the third.
    EXPECT_EQ(After, (std::vector<std::string>{"", "helo", "theend"}));

    Parser.ReadHTMLString("<td>a<b>b</td>end", Page);
    I->AddTagName("td");
    ASSERT_TRUE(I->FindFirstTag());
    // The text goes on across the <b> inside and ends at </td>, so a and b are joined and end is
    // left out.
    EXPECT_EQ(I->TextUntilClose(), "ab");

    // Script lists have no place in the text and do not cut it.
    Parser.ReadHTMLString("<td>x<script>\"s\"</script>y</td>", Page);
    ASSERT_TRUE(I->FindFirstTag());
    EXPECT_EQ(I->TextAfterTag(), "x");
    EXPECT_EQ(I->TextUntilClose(), "x\"s\"y");

    Parser.ReadHTMLString("<a href=\"http://x\">", Page);
    TParseIterator* P = Parser.NewIterator();
    ASSERT_TRUE(P->FindFirst());
    // The value starts after the opening quote, so the six characters before it are href=" and the
    // two before it are =".
    EXPECT_EQ(P->ExtractCharsBeforeValue(6), "href=\"");
    EXPECT_EQ(P->ExtractCharsBeforeValue(2), "=\"");
}

TEST(ParseIterator, SkipMovesOverInsertedParameters) {
    TFastHTMLParser Parser;
    Parser.ReadHTMLString("<img src=a alt=b>", Page);
    TParseIterator* I = Parser.NewIterator();
    // The walk now stops at inserted parameters too, so a caller that inserts one must step over
    // it or meet it next.
    I->SkipNew = false;
    ASSERT_TRUE(I->FindFirst());
    I->CurrentTag()->InsertParam(I->ParamIndex + 1)->SetNewName("siteloomwas");
    // The marker stands right behind src. Skip(1) moves onto it, and FindNext then goes on to alt.
    I->Skip(1);
    ASSERT_TRUE(I->FindNext());
    EXPECT_TRUE(I->CurrentParam()->NameEquals("alt"));
}

TEST(ParseIterator, AnIteratorFreedEarlyLeavesItsParser) {
    TFastHTMLParser Parser;
    TParseIterator* I = Parser.NewIterator();
    Parser.NewIterator();
    EXPECT_EQ(Parser.Iterators().size(), 2u);
    // Deleting an iterator must take it off its parser's list, or the parser would be left with a
    // pointer to freed memory.
    delete I;
    EXPECT_EQ(Parser.Iterators().size(), 1u);
}

} // namespace
