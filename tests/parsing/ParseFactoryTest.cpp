/*
 * Checks the pieces that parsed pages are built from: the table that numbers names, the tag and
 * parameter records with their lists, the escaping of addresses in styles, and the factory that
 * recycles records. Records come either straight from a list or from reading a short page with a
 * parser, and the tests then edit them and look at the state they report. The pool test makes a
 * factory of its own, because its counts would be upset by records that other tests leave in the
 * shared one. The last test drives that shared factory from two threads.
 */
#include "parsing/ParseFactory.h"
#include "foundation/Classes2.h"
#include "parsing/FastHTMLParser.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Identifiers, NumbersNamesInOrderAndFindsThemIgnoringCase) {
    TIdentifiers Ids;
    for (const char* Name : {"zero", "one", "two", "three", "four"})
        Ids.Add(Name);
    // The five names above took the numbers 0 to 4, so the next new name gets 5.
    EXPECT_EQ(Ids.Add("five"), 5);
    EXPECT_EQ(Ids.IndexOfPC("THREE", 5), 3);
    EXPECT_EQ(Ids.IndexOf("THREE"), 3);
    EXPECT_EQ(Ids.IndexOf("six"), -1);
    // Adding a known name in another case returns its old number, so the count below stays at 6.
    EXPECT_EQ(Ids.Add("FIVE"), 5);
    EXPECT_EQ(Ids.Names(5), "five"); // the spelling first added
    EXPECT_EQ(Ids.Count(), 6);
    // Numbers outside 0 to Count() - 1 give an empty name instead of throwing.
    EXPECT_EQ(Ids.Names(-1), "");
    EXPECT_EQ(Ids.Names(6), "");
    EXPECT_EQ(Ids.AddPC("", 0), 6); // an empty name is a name too
}

// Two threads interning at once (the link finder and the rewriter) must agree
// on every number, and a name once returned must never move.
TEST(Identifiers, ConcurrentInterningAgreesAndNamesNeverMove) {
    TIdentifiers Ids;
    // The address is taken while the table holds one name, so that 2000 later names would show any
    // move of the stored string.
    const std::string* First = &Ids.Names(Ids.Add("anchor"));
    // Both inner vectors exist before the threads start, and each thread appends only to its own,
    // so the test needs no lock here.
    std::vector<std::vector<int>> Seen(2);
    std::vector<std::thread> Threads;
    for (int T = 0; T < 2; ++T)
        Threads.emplace_back([&, T] {
            for (int I = 0; I < 2000; ++I)
                Seen[static_cast<size_t>(T)].push_back(Ids.Add("name" + std::to_string(I)));
        });
    for (std::thread& T : Threads)
        T.join();
    // Which thread numbers a name first is open, but both must be told the same number for it.
    EXPECT_EQ(Seen[0], Seen[1]);
    EXPECT_EQ(Ids.Count(), 2001);
    EXPECT_EQ(First, &Ids.Names(0));
    EXPECT_EQ(*First, "anchor");
}

TEST(ParseRecords, ParamAndTagListsCountAddsInsertsAndClears) {
    TTagDataList List;
    TTagData* Tag = List.Add(nullptr);
    List.Add(nullptr);
    EXPECT_EQ(List.Count(), 2);

    Tag->AddParam();
    Tag->AddParam();
    EXPECT_EQ(Tag->ParamCount(), 2);
    Tag->InsertParam(0);
    EXPECT_EQ(Tag->ParamCount(), 3);
    // An index equal to the count is allowed and appends: with three parameters, 3 is the end.
    Tag->InsertParam(3);
    EXPECT_EQ(Tag->ParamCount(), 4);
    // Param answers null for an index out of range, while Items on the same list throws for the
    // same index 4.
    EXPECT_EQ(Tag->Param(4), nullptr);
    EXPECT_EQ(Tag->Param(-1), nullptr);
    EXPECT_THROW(Tag->InsertParam(6), EListError);
    EXPECT_THROW(Tag->Params.Items(4), EListError);
    Tag->Params.Clear();
    EXPECT_EQ(Tag->ParamCount(), 0);

    EXPECT_EQ(List.IndexOf(Tag), 0);
    // Extract takes the record out without freeing it, so the caller owns it and has to give it
    // back to the factory.
    TTagData* Second = List.Extract(1);
    EXPECT_EQ(List.Count(), 1);
    ParseFactory().ReleaseTagData(Second);
    EXPECT_THROW(List.Items(1), EListError);
    EXPECT_THROW(List.Delete(1), EListError);
    List.Add(nullptr);
    List.Clear();
    EXPECT_EQ(List.Count(), 0);
}

TEST(ParseRecords, InsertedParameterStandsAtTheEndOfTheOneBefore) {
    TFastHTMLParser Parser;
    Parser.ReadHTMLString("<tag a=1  b>", TFastHTMLParser::KindPage);
    TTagData* Tag = Parser.Tags.Items(0);
    const TParamData* AtStart = Tag->InsertParam(0);
    EXPECT_EQ(AtStart->Offset, 4); // after the name "tag"
    // The list is now the inserted parameter, a, b, so index 2 lies between a and b. The text of a
    // starts at 5 and is 5 characters long with its blanks, which gives 10.
    const TParamData* AfterA = Tag->InsertParam(2);
    EXPECT_EQ(AfterA->Offset, 10); // "a=1  " ends before "b"
    EXPECT_EQ(AfterA->Length, 0);
    EXPECT_EQ(AfterA->State, msNew);
}

TEST(ParseRecords, InsertedParameterStaysNewWhenNamedOrGivenAValue) {
    TTagDataList List;
    TParamData* P = List.Add(nullptr)->InsertParam(0);
    P->SetNewName("x");
    P->SetValue("v");
    P->SetNewQuoteChar('"');
    EXPECT_EQ(P->GetState(), msNew);
    EXPECT_TRUE(P->Tag->Changed);
}

TEST(ParseRecords, StatesFollowTheirRules) {
    TFastHTMLParser Parser;
    Parser.ReadHTMLString("<a href=x onclick=\"go('y')\">", TFastHTMLParser::KindPage);
    TTagData* Tag = Parser.Tags.Items(0);
    TParamData* Href = Tag->Param(0);
    TParamData* OnClick = Tag->Param(1);

    EXPECT_EQ(Href->GetState(), msOld);
    EXPECT_EQ(OnClick->GetState(), msOld);
    ASSERT_NE(OnClick->SubParams, nullptr);
    // A changed sub-parameter makes its parameter count as modified ...
    OnClick->SubParams->Param(0)->SetValue("z");
    // The change was made one level down, so GetState has to take the list under the parameter
    // into account.
    EXPECT_EQ(OnClick->GetState(), msModified);
    // ... but a deleted parameter stays deleted whatever happens below it.
    OnClick->Delete();
    EXPECT_EQ(OnClick->GetState(), msDeleted);

    Href->SetNewIdent(ParseFactory().Identifiers.Add("src"));
    // SetNewIdent replaces the number that GetIdent reports, but not the name that GetName
    // reports.
    EXPECT_EQ(Href->GetIdent(), ParseFactory().Identifiers.IndexOf("SRC"));
    EXPECT_EQ(Href->GetState(), msModified);
    EXPECT_EQ(Href->GetName(), "href"); // the name as read
    EXPECT_EQ(Href->GetQuoteChar(), NoQuote);
    Href->SetNewQuoteChar('\'');
    EXPECT_EQ(Href->GetQuoteChar(), '\'');
    EXPECT_TRUE(Href->NameEquals("HREF"));
    EXPECT_FALSE(Href->NameEquals("hre"));
    EXPECT_TRUE(Tag->NameEquals("A"));
}

TEST(ParseRecords, StyleAddressesAreEscapedOnTheWayInAndOut) {
    struct Case {
        std::string Plain, Quoted;
    };
    // Parentheses, blanks, commas and both kinds of quotes get a backslash, and unquoting takes it
    // away again.
    for (const Case& C : {Case{"a(b)", "a\\(b\\)"}, Case{"a(b)cde", "a\\(b\\)cde"},
                          Case{"a b,\"c'", "a\\ b\\,\\\"c\\'"}}) {
        EXPECT_EQ(QuoteCSSURL(C.Plain), C.Quoted);
        EXPECT_EQ(UnquoteCSSURL(C.Quoted), C.Plain);
    }
    EXPECT_EQ(UnquoteCSSURL("image(1).gif"), "image(1).gif");
    EXPECT_EQ(UnquoteCSSURL("a\\\\b\\"), "a\\b\\");

    TFastHTMLParser Parser;
    Parser.ReadHTMLString("url(a\\(1\\).gif)", TFastHTMLParser::KindStyleSheet);
    TParamData* Address = Parser.Tags.Items(0)->Param(0);
    EXPECT_EQ(Address->GetValue(), "a(1).gif");
    Address->SetValue("b (2).gif");
    // NewValue holds the escaped form, and GetValue undoes the escaping, so callers see the plain
    // address.
    EXPECT_EQ(Address->NewValue, "b\\ \\(2\\).gif");
    EXPECT_EQ(Address->GetValue(), "b (2).gif");
}

TEST(ParseFactory, PoolsRecycleRecordsUpToTheirCapAndFreeTheRest) {
    TParseFactory Factory;
    const int Many = TParseFactory::MaxFree + 3;
    std::vector<TParamData*> Params;
    std::vector<TTagData*> Tags;
    for (int I = 0; I < Many; ++I) {
        Params.push_back(Factory.NewParamData(nullptr));
        Tags.push_back(Factory.NewTagData(nullptr));
    }
    for (TParamData* P : Params)
        Factory.ReleaseParamData(P);
    for (TTagData* T : Tags)
        Factory.ReleaseTagData(T);
    // Of the MaxFree + 3 records given back, the pool keeps MaxFree + 1 and the other two are
    // freed.
    EXPECT_EQ(Factory.FreeParamCount(), TParseFactory::MaxFree + 1);
    EXPECT_EQ(Factory.FreeTagCount(), TParseFactory::MaxFree + 1);

    // A recycled record comes back reset, with the parameters and lists it
    // held given back.
    TTagData* T = Factory.NewTagData(nullptr);
    EXPECT_EQ(Factory.FreeTagCount(), TParseFactory::MaxFree);
    T->Kind = TTagKind::Closed;
    T->Changed = true;
    T->AddParam()->SetSubParams(Factory.NewTagData(nullptr));
    Factory.ReleaseTagData(T);
    T = Factory.NewTagData(nullptr);
    EXPECT_EQ(T->Kind, TTagKind::Opening);
    EXPECT_FALSE(T->Changed);
    EXPECT_EQ(T->ParamCount(), 0);
    Factory.ReleaseTagData(T);

    TParamData* P = Factory.NewParamData(nullptr);
    P->NewValue = "dirty";
    P->State = msDeleted;
    P->Ident = 7;
    Factory.ReleaseParamData(P);
    P = Factory.NewParamData(nullptr);
    EXPECT_EQ(P->NewValue, "");
    EXPECT_EQ(P->State, msOld);
    EXPECT_EQ(P->Ident, -1);
    Factory.ReleaseParamData(P);

    // Records given back while the factory is going away are freed, not
    // pooled (the leak checker of the sanitizer build would report them).
    const int Pooled = Factory.FreeParamCount();
    Factory.SetDestroying();
    Factory.ReleaseParamData(Factory.NewParamData(nullptr));
    TTagData* Last = new TTagData();
    Last->Params.Add(new TParamData());
    Factory.ReleaseTagData(Last);
    // NewParamData took one record out of the pool, and its release did not put it back, hence one
    // less than before.
    EXPECT_EQ(Factory.FreeParamCount(), Pooled - 1);
}

// The link finder and the rewriter parse at the same time and share the
// factory's pools and name table.
TEST(ParseFactory, ParsersInTwoThreadsShareTheFactory) {
    std::atomic<int> Failures{0};
    auto Work = [&](int Seed) {
        TFastHTMLParser Parser;
        for (int I = 0; I < 300; ++I) {
            // The addresses differ between the threads (x1000 and up, x2000 and up), but the
            // parameter names name0 to name299 are the same, so both threads intern the same new
            // names.
            const std::string Page = "<a href=x" + std::to_string(Seed * 1000 + I) + " name" +
                                     std::to_string(I) + "=1 onclick=\"f('a')\">";
            Parser.ReadHTMLString(Page, TFastHTMLParser::KindPage);
            std::string Out;
            Parser.WriteHTMLString(Out);
            // An unedited page must be written back character for character, with its one tag and
            // the three parameters href, nameN and onclick.
            if (Out != Page || Parser.Tags.Count() != 1 || Parser.Tags.Items(0)->ParamCount() != 3)
                ++Failures;
        }
    };
    std::thread A(Work, 1);
    std::thread B(Work, 2);
    A.join();
    B.join();
    EXPECT_EQ(Failures.load(), 0);
}

} // namespace
