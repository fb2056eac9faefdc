/*
 * Checks how a filter list decides whether a file is wanted, both from the address alone and with
 * the type and size of the response, and how the list is stored as tags. The tests build a list
 * through AddItem, then call Evaluate for a yes or no, or EvaluateAddress, which may also give
 * Unknown. With advanced filtering on, Prepare has to run after a change of expression or items,
 * because evaluation uses the code it compiled last. The stored form is checked by writing items
 * to text and reading them back through the tag parser.
 */
#include "sites/FilterList.h"

#include "foundation/TagTokenizer.h"

#include <gtest/gtest.h>

namespace {

// Ownership moves into the list, so the returned pointer is borrowed: tests use it to change the
// new item in place, for example its EditState, and it must not be kept past a Delete or Clear.
TFilterItem* AddItem(TFilterList& List, TFilterKind Kind, TFilterField Field, TFilterMatch Match,
                     const std::string& Value) {
    auto Item = std::make_unique<TFilterItem>();
    Item->Kind = Kind;
    Item->Field = Field;
    Item->Match = Match;
    Item->Value = Value;
    return List.Items(List.Add(std::move(Item)));
}

TEST(FilterList, EmptyListWantsEveryFile) {
    TFilterList List;
    EXPECT_TRUE(List.Evaluate("http://h.com/x.gif", "image/gif", 3));
    EXPECT_EQ(List.EvaluateAddress("http://h.com/x.gif"), TFilterTruth::True);
}

// An Include item that does not match refuses x.jpg as image/jpeg but not as text/html, so a page
// gets through without matching any Include. An Exclude item has no such exception: the same page
// on the ads server is refused.
TEST(FilterList, IncludeExtensionAndExcludeServer) {
    TFilterList List;
    AddItem(List, TFilterKind::Include, TFilterField::Extension, TFilterMatch::Equal, "gif");
    AddItem(List, TFilterKind::Exclude, TFilterField::Server, TFilterMatch::Contains, "ads");
    EXPECT_FALSE(List.Evaluate("http://ads.h.com/x.gif", "image/gif", 3));
    EXPECT_TRUE(List.Evaluate("http://www.h.com/x.gif", "image/gif", 3));
    EXPECT_FALSE(List.Evaluate("http://www.h.com/x.jpg", "image/jpeg", 3));
    EXPECT_TRUE(List.Evaluate("http://www.h.com/x.jpg", "text/html", 3));
    EXPECT_FALSE(List.Evaluate("http://ads.h.com/x.jpg", "text/html", 3));
    // Before the request: the ads server is refused at once, a gif elsewhere
    // is wanted, and a jpg may still turn out to be a page.
    EXPECT_EQ(List.EvaluateAddress("http://ads.h.com/x.gif"), TFilterTruth::False);
    EXPECT_EQ(List.EvaluateAddress("http://www.h.com/x.gif"), TFilterTruth::True);
    EXPECT_EQ(List.EvaluateAddress("http://www.h.com/x.jpg"), TFilterTruth::Unknown);
}

// With no Include item in the list there is nothing a file has to match, so whatever the Exclude
// item does not hit is wanted.
TEST(FilterList, SingleExcludeWantsEverythingElse) {
    TFilterList List;
    AddItem(List, TFilterKind::Exclude, TFilterField::Query, TFilterMatch::Contains, "print");
    EXPECT_TRUE(List.Evaluate("http://h.com/a.php?id=2", "text/html", 1));
    EXPECT_FALSE(List.Evaluate("http://h.com/a.php?print=1", "text/html", 1));
}

TEST(FilterList, RequiredItemsMustAllHold) {
    TFilterList List;
    AddItem(List, TFilterKind::Required, TFilterField::Server, TFilterMatch::Equal, "h.com");
    // Smaller is strict: a size of 99 holds against "100", a size of 100 does not.
    AddItem(List, TFilterKind::Required, TFilterField::Size, TFilterMatch::Smaller, "100");
    EXPECT_TRUE(List.Evaluate("http://h.com/a.zip", "application/zip", 99));
    EXPECT_FALSE(List.Evaluate("http://h.com/a.zip", "application/zip", 100));
    EXPECT_FALSE(List.Evaluate("http://g.com/a.zip", "application/zip", 99));
    // One failed Required item settles the answer without the size. On h.com the server item holds
    // and the size is still open, so the answer stays Unknown.
    EXPECT_EQ(List.EvaluateAddress("http://g.com/a.zip"), TFilterTruth::False);
    EXPECT_EQ(List.EvaluateAddress("http://h.com/a.zip"), TFilterTruth::Unknown);
}

TEST(FilterList, ItemsBeingReplacedTakeNoPart) {
    TFilterList List;
    AddItem(List, TFilterKind::Include, TFilterField::Server, TFilterMatch::Equal, "h.com")
        ->EditState = TFilterEditState::Replaced;
    // The only item is left out of the matching, yet the answer is not that of an empty list,
    // which would want the file.
    EXPECT_FALSE(List.Evaluate("http://h.com/a", "", 0));
    AddItem(List, TFilterKind::Exclude, TFilterField::Server, TFilterMatch::Equal, "h.com");
    EXPECT_FALSE(List.Evaluate("http://h.com/a", "", 0));
    // Were the replaced Include item for h.com still counted, g.com would match no Include and be
    // refused.
    EXPECT_TRUE(List.Evaluate("http://g.com/a", "", 0));
}

TEST(FilterList, NeedsResponseWhenAnyItemTestsTypeOrSize) {
    TFilterList List;
    AddItem(List, TFilterKind::Include, TFilterField::Extension, TFilterMatch::Equal, "gif");
    EXPECT_FALSE(List.NeedsResponse());
    // Unlike evaluation, NeedsResponse also counts an item that is being replaced. It is deleted
    // again below so that the Size item alone has to give the second true.
    AddItem(List, TFilterKind::Include, TFilterField::MimeType, TFilterMatch::Equal, "x")
        ->EditState = TFilterEditState::Replaced;
    EXPECT_TRUE(List.NeedsResponse());
    List.Delete(1);
    AddItem(List, TFilterKind::Include, TFilterField::Size, TFilterMatch::Equal, "1");
    EXPECT_TRUE(List.NeedsResponse());
}

// The advanced expression over items whose results are set by their value:
// a File Equal item holds on the address ".../yes" exactly when its value
// is "yes".
class AdvancedFilters : public testing::Test {
protected:
    void SetItems(std::initializer_list<bool> Results) {
        List.Clear();
        for (const bool Result : Results) {
            AddItem(List, TFilterKind::Include, TFilterField::File, TFilterMatch::Equal,
                    Result ? "yes" : "no");
        }
    }
    // Prepare comes after both setters because it compiles only when advanced filtering is on and
    // the expression is not empty. It throws EExpressionError for an expression it can't compile,
    // and then Evaluate is not reached.
    bool Run(const std::string& Expression) {
        List.SetAdvancedFiltering(true);
        List.SetAdvancedExpression(Expression);
        List.Prepare();
        return List.Evaluate("http://h.com/yes", "", 0);
    }

    TFilterList List;
};

// "and", "or" and "xor" have equal rank and group from the left. With true, false, false, "1 or 2
// and 3" is (true or false) and false, which is false; the parentheses in "1 or (2 and 3)" turn it
// to true. Likewise "2 and 1 or 1" with item 2 false is (false and true) or true, which is true.
// Keywords are taken in any case, and a parenthesis needs no blank beside it.
TEST_F(AdvancedFilters, OperatorsAndPrecedence) {
    struct Case {
        std::initializer_list<bool> Results;
        const char* Expression;
        bool Expected;
    } const Cases[] = {
        {{false, true, true}, "1 and (2 or 3)", false},
        {{true, false, true}, "1 and (2 or 3)", true},
        {{false, false}, "not 1 xor 2", true},
        {{true, false, false}, "1 or 2 and 3", false},
        {{true, false, false}, "1 or (2 and 3)", true},
        {{true, true}, "1 XOR 2", false},
        {{true, false}, "1 Xor 2", true},
        {{false, false}, "1 OR 2", false},
        {{true, true}, "1 And 2", true},
        {{true}, "NOT not 1", true},
        {{true}, "not(1)", false},
        {{false, true}, "\t(1)or\n2 ", true},
        {{true, false}, "2 and 1 or 1", true},
        {{true, true, false}, "((1 and 2) and not (3))", true},
    };
    for (const Case& C : Cases) {
        SetItems(C.Results);
        EXPECT_EQ(Run(C.Expression), C.Expected) << C.Expression;
    }
}

TEST_F(AdvancedFilters, ItemsBeingReplacedAreNotNumbered) {
    SetItems({false, true, true});
    List.Items(1)->EditState = TFilterEditState::Replaced;
    // Leaving out the item at index 1 makes this one number 2 in the expression. Its value "no"
    // gives false, where the replaced item's "yes" would have given true. Number 3 then names
    // nothing and does not compile.
    List.Items(2)->Value = "no";
    EXPECT_FALSE(Run("2"));
    EXPECT_THROW(Run("3"), EExpressionError);
}

// Code compiled before an item went away names an item that no longer
// exists: the expression gives false instead of reading past the results.
TEST_F(AdvancedFilters, ExpressionNamingARemovedItemIsFalse) {
    SetItems({true, true, true});
    EXPECT_TRUE(Run("not 3 or 1"));
    List.Delete(2);
    // Prepare is not called again, so the code still names item 3 of a list of two. The whole
    // expression becomes false, although "or 1" alone would make it true.
    EXPECT_FALSE(List.Evaluate("http://h.com/yes", "", 0));
    EXPECT_EQ(List.EvaluateAddress("http://h.com/yes"), TFilterTruth::False);
    EXPECT_TRUE(Run("2"));
    // Replacing an item shortens the numbering just as deleting one does: one numbered item is
    // left while the code names item 2.
    List.Items(0)->EditState = TFilterEditState::Replaced;
    EXPECT_FALSE(List.Evaluate("http://h.com/yes", "", 0));
}

TEST_F(AdvancedFilters, FailedCompileLeavesNoCode) {
    SetItems({true, true});
    EXPECT_TRUE(Run("1 and 2"));
    EXPECT_THROW(Run("1 and (2"), EExpressionError);
    // The code of the earlier "1 and 2" must be gone too; otherwise the next Evaluate would answer
    // true from an expression that is no longer set.
    EXPECT_EQ(List.Postfix().Count(), 0);
    EXPECT_FALSE(List.Evaluate("http://h.com/yes", "", 0));
}

TEST_F(AdvancedFilters, NothingIsCompiledWithoutAdvancedFilteringOrExpression) {
    SetItems({true});
    EXPECT_TRUE(Run("1"));
    List.SetAdvancedFiltering(false);
    // This would not compile, but with advanced filtering off Prepare only drops the old code, and
    // Evaluate goes by the item kinds: the Include item matches "yes".
    List.SetAdvancedExpression("1 2 3 (");
    EXPECT_NO_THROW(List.Prepare());
    EXPECT_EQ(List.Postfix().Count(), 0);
    EXPECT_TRUE(List.Evaluate("http://h.com/yes", "", 0));
    // Advanced filtering with an empty expression has no code to run and gives false, even though
    // the item itself holds.
    EXPECT_FALSE(Run(""));
}

// Whatever the server answers, an answer given from the address alone must
// be the one given with the response.
TEST(FilterList, AddressAnswerNeverContradictsTheFullAnswer) {
    const TFilterField Fields[] = {TFilterField::Extension, TFilterField::Server,
                                   TFilterField::MimeType, TFilterField::Size};
    const char* const URLs[] = {"http://h.com/x.gif", "http://h.com/x.jpg", "http://ads.com/x.gif",
                                "http://ads.com/page"};
    const TFilterResponse Responses[] = {
        {"text/html", 0}, {"", 5}, {"image/gif", 2}, {"image/jpeg", 9}, {"text/css", 1}};
    const char* const Expressions[] = {
        "1", "not 1", "1 xor 2", "not (1 or 2)", "1 and not 2 or 3", "not 3 xor not 1"};
    // A fixed seed makes each run test the same lists, so a reported round can be reproduced. The
    // unsigned arithmetic wraps by definition, and Next takes the upper 16 bits because the low
    // bits of such a generator repeat quickly.
    std::uint32_t Seed = 12345;
    const auto Next = [&Seed](std::uint32_t Bound) {
        Seed = Seed * 1103515245u + 12345u;
        return (Seed >> 16) % Bound;
    };
    for (int Round = 0; Round < 400; ++Round) {
        TFilterList List;
        for (int I = 0; I < 3; ++I) {
            const TFilterField Field = Fields[Next(4)];
            // Each value can both hold and fail on the data above; the size 4, for instance, lies
            // between the response sizes 2 and 5.
            const char* Value = Field == TFilterField::Extension  ? "gif"
                                : Field == TFilterField::Server   ? "ads"
                                : Field == TFilterField::MimeType ? "image"
                                                                  : "4";
            AddItem(List, static_cast<TFilterKind>(Next(3)), Field,
                    static_cast<TFilterMatch>(Next(6)), Value);
        }
        List.SetAdvancedFiltering(Next(2) == 1);
        // The expressions name items up to 3 and each list has exactly three, so Prepare always
        // finds the items they name.
        List.SetAdvancedExpression(Expressions[Next(6)]);
        List.Prepare();
        for (const char* URL : URLs) {
            const TFilterTruth Early = List.EvaluateAddress(URL);
            // Unknown promises nothing, so there is no answer to compare. True and False must hold
            // for all five responses.
            if (Early == TFilterTruth::Unknown) {
                continue;
            }
            for (const TFilterResponse& Response : Responses) {
                ASSERT_EQ(List.Evaluate(URL, Response.MimeType, Response.Size),
                          Early == TFilterTruth::True)
                    << "round " << Round << ' ' << URL << ' ' << Response.MimeType;
            }
        }
    }
}

std::string Written(const TFilterList& List) {
    std::string Text;
    List.WriteItems(Text);
    return Text;
}

void ReadItems(TFilterList& List, const std::string& Text) {
    TParseHTML Parser;
    Parser.OnTagDone = [&List](TCustomParseHTML*, TTag* Tag) {
        // Tags are written as "FilterItem", while the parser gives the name in lower case.
        if (Tag->Name() == "filteritem") {
            List.ReadItemTag(*Tag);
        }
    };
    Parser.ParseString(Text);
}

// A value holding double quotes is put in single quotes, and angle brackets inside it are written
// as they are.
TEST(FilterListStoredForm, WritesOneLinePerItem) {
    TFilterList List;
    AddItem(List, TFilterKind::Include, TFilterField::Extension, TFilterMatch::Equal, "gif");
    AddItem(List, TFilterKind::Required, TFilterField::EntireFileName, TFilterMatch::NotContains,
            "a \"b\" <c>");
    EXPECT_EQ(Written(List),
              "<FilterItem Kind=Include Field=Extension Match=Equal Value='gif'></FilterItem>\r\n"
              "<FilterItem Kind=Required Field=EntireFileName Match=NotContains "
              "Value='a \"b\" <c>'></FilterItem>\r\n");
}

TEST(FilterListStoredForm, EveryValueReadsBack) {
    TFilterList List;
    const std::string Values[] = {"gif", "", "it's", "a'b\"c\\d\r\n<>", "\\Q", "1024"};
    int Index = 0;
    for (const std::string& Value : Values) {
        // Six values use each match number once, each kind number twice and the field numbers 0 to
        // 5.
        AddItem(List, static_cast<TFilterKind>(Index % 3), static_cast<TFilterField>(Index % 10),
                static_cast<TFilterMatch>(Index % 6), Value)
            ->EditState = TFilterEditState::Added;
        ++Index;
    }
    const std::string Text = Written(List);
    // An apostrophe in the value switches the quotes to double ones.
    EXPECT_NE(Text.find("Value=\"it's\""), std::string::npos) << Text;
    TFilterList Read;
    ReadItems(Read, Text);
    ASSERT_EQ(Read.Count(), List.Count());
    for (int I = 0; I < List.Count(); ++I) {
        // The items were marked Added before writing. The edit state is not carried over: what is
        // read counts as Unchanged.
        EXPECT_EQ(Read.Items(I)->EditState, TFilterEditState::Unchanged);
        EXPECT_EQ(Read.Items(I)->Kind, List.Items(I)->Kind);
        EXPECT_EQ(Read.Items(I)->Field, List.Items(I)->Field);
        EXPECT_EQ(Read.Items(I)->Match, List.Items(I)->Match);
        EXPECT_EQ(Read.Items(I)->Value, List.Items(I)->Value);
    }
    EXPECT_EQ(Written(Read), Text);
}

TEST(FilterListStoredForm, NamesAreLookedUpExactly) {
    TFilterList List;
    // Attribute names match in any case, but their values must be spelled exactly: "size" is not
    // Size and falls back to File, and "Bogus" falls back to Equal. A missing Kind gives Include,
    // a missing value an empty string.
    ReadItems(List, "<filteritem KIND=Required field=size Match=Bogus value=7></filteritem>"
                    "<FilterItem Field=Server></FilterItem>");
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.Items(0)->Kind, TFilterKind::Required);
    EXPECT_EQ(List.Items(0)->Field, TFilterField::File);
    EXPECT_EQ(List.Items(0)->Match, TFilterMatch::Equal);
    EXPECT_EQ(List.Items(0)->Value, "7");
    EXPECT_EQ(List.Items(1)->Kind, TFilterKind::Include);
    EXPECT_EQ(List.Items(1)->Field, TFilterField::Server);
    EXPECT_EQ(List.Items(1)->Value, "");
}

} // namespace
