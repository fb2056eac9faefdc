#include "parsing/FastHTMLParser.h"
#include "parsing/ParseFactory.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A parser recycles its records from one read to the next; what a read or a
// pass left in them must not reach the next document.
namespace {

void ExpectFresh(const TFastHTMLParser& Parser, const TTagData& Tag) {
    EXPECT_EQ(Tag.Parser, &Parser);
    EXPECT_EQ(Tag.State, msOld);
    // Reading marks a tag changed only when a parameter gets a list.
    bool Lists = false;
    for (const TParamData* P : Tag.Params)
        Lists = Lists || P->SubParams != nullptr;
    EXPECT_EQ(Tag.Changed, Lists);
    for (const TParamData* P : Tag.Params) {
        EXPECT_EQ(P->Tag, &Tag);
        EXPECT_EQ(P->State, msOld);
        EXPECT_EQ(P->NewIdent, -1);
        EXPECT_EQ(P->NewName, "");
        EXPECT_EQ(P->NewValue, "");
        EXPECT_EQ(P->NewQuoteChar, NoQuote);
        if (P->SubParams != nullptr)
            ExpectFresh(Parser, *P->SubParams);
    }
}

TEST(RecordPool, RecordsOfTheLastDocumentComeBackReset) {
    const std::string First = "<a href=x onclick=\"go('y')\" style='background:url(z)'>"
                              "<img src=a alt=b><p title=t>";
    const std::string Second = "<b c=1 d=2 e=3 f=4><i onmouseover=\"f('g')\"></i><a href=h>";
    TFastHTMLParser Parser;
    Parser.ReadHTMLString(First, TFastHTMLParser::KindPage);
    TTagData* A = Parser.Tags.Items(0);
    A->Param(0)->SetValue("new");
    A->Param(0)->SetNewQuoteChar('\'');
    A->Param(1)->SubParams->Param(0)->SetValue("moved");
    A->InsertParam(1)->SetNewName("marker");
    TTagData* Img = Parser.Tags.Items(1);
    Img->Param(0)->SetNewIdent(ParseFactory().Identifiers.Add("data-src"));
    Img->Param(1)->Delete();
    // A list hung under a parameter without SetSubParams: its tag is not
    // marked changed.
    Parser.Tags.Items(2)->Param(0)->SubParams = ParseFactory().NewTagData(nullptr);
    std::string Out;
    Parser.WriteHTMLString(Out);

    for (int Read = 0; Read < 3; ++Read) {
        Parser.ReadHTMLString(Read == 1 ? First : Second, TFastHTMLParser::KindPage);
        for (const TTagData* Tag : Parser.Tags)
            ExpectFresh(Parser, *Tag);
        Parser.WriteHTMLString(Out);
        EXPECT_EQ(Out, Read == 1 ? First : Second);
    }
    EXPECT_EQ(Parser.Tags.Items(0)->ParamCount(), 4);
    EXPECT_EQ(Parser.Tags.Items(1)->Param(0)->SubParams->Param(0)->GetValue(), "g");
}

// A document with more records than a parser keeps: the rest goes to the
// factory, and the parser reads on as before (the sanitizer build checks that
// nothing leaks or is freed twice).
TEST(RecordPool, DocumentsLargerThanThePoolReadAlike) {
    std::string Big;
    for (int I = 0; I < 12000; ++I)
        Big += "<x a=1 b=2 onclick=\"f('v')\"></x>";
    TFastHTMLParser Parser;
    for (const std::string* Page : {&Big, &Big}) {
        Parser.ReadHTMLString(*Page, TFastHTMLParser::KindPage);
        ASSERT_EQ(Parser.Tags.Count(), 24000);
        EXPECT_EQ(Parser.Tags.Items(23998)->ParamCount(), 3);
        EXPECT_EQ(Parser.Tags.Items(23998)->Param(2)->SubParams->ParamCount(), 1);
    }
    Parser.ReadHTMLString("<small one=1>", TFastHTMLParser::KindPage);
    EXPECT_EQ(Parser.Tags.Count(), 1);
    Parser.ReadHTMLString(Big, TFastHTMLParser::KindPage);
    EXPECT_EQ(Parser.Tags.Count(), 24000);
}

// Once a parser has read a document, it reads and rewrites the next ones from
// its own records; they go to the factory when the parser goes away.
TEST(RecordPool, AParserKeepsItsRecordsUntilItGoesAway) {
    const std::string Page = "<a href=x title=y><img src=z>";
    TParseFactory& Factory = ParseFactory();
    // The factory is the process's: earlier tests may have filled its pools.
    // Taking their records out leaves room for what the parser gives back.
    std::vector<TParamData*> HeldParams;
    std::vector<TTagData*> HeldTags;
    while (Factory.FreeParamCount() > 0)
        HeldParams.push_back(Factory.NewParamData(nullptr));
    while (Factory.FreeTagCount() > 0)
        HeldTags.push_back(Factory.NewTagData(nullptr));
    auto Parser = std::make_unique<TFastHTMLParser>();
    auto Cycle = [&] {
        Parser->ReadHTMLString(Page, TFastHTMLParser::KindPage);
        Parser->Tags.Items(0)->InsertParam(2)->SetNewName("marker");
    };
    Cycle();
    Cycle();
    const int Params = Factory.FreeParamCount();
    const int Tags = Factory.FreeTagCount();
    // Room in the factory's pools for what the parser gives back.
    ASSERT_LT(Params, TParseFactory::MaxFree - 8);
    ASSERT_LT(Tags, TParseFactory::MaxFree - 8);
    for (int I = 0; I < 5; ++I)
        Cycle();
    EXPECT_EQ(Factory.FreeParamCount(), Params);
    EXPECT_EQ(Factory.FreeTagCount(), Tags);
    Parser.reset();
    EXPECT_GT(Factory.FreeParamCount(), Params);
    EXPECT_GT(Factory.FreeTagCount(), Tags);
    for (TParamData* Held : HeldParams)
        Factory.ReleaseParamData(Held);
    for (TTagData* Held : HeldTags)
        Factory.ReleaseTagData(Held);
}

} // namespace
