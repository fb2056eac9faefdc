#include "parsing/NameCache.h"
#include "parsing/FastHTMLParser.h"
#include "parsing/ParseFactory.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A cache may forget, but what it answers must be right: the identifier
// stored for that name (in any letter case), never that of another name.
TEST(NameCache, AnswersOnlyForTheNameStoredOrForgets) {
    std::vector<std::string> Names;
    for (int I = 0; I < 3000; ++I)
        Names.push_back("n" + std::to_string(I));
    // Longer than 16 bytes, equal in their first and last 8 bytes.
    Names.push_back("data-abcdefg-x-hijklmno");
    Names.push_back("data-abcdefg-y-hijklmno");
    Names.push_back("");
    std::vector<std::string> Interned = Names;

    TNameCache Cache;
    for (int Round = 0; Round < 2; ++Round) {
        for (size_t I = 0; I < Names.size(); ++I) {
            // Names at the very end of their buffer: fewer than 8 bytes to read.
            const std::string& Name = Names[I];
            const int Found = Cache.Find(Name.data(), Name.size(), Name.size());
            if (Found != -1)
                ASSERT_EQ(Found, static_cast<int>(I)) << Name;
            else
                Cache.Store(Name.data(), Name.size(), Name.size(), &Interned[I],
                            static_cast<int>(I));
        }
    }
    const std::string Upper = "DATA-ABCDEFG-Y-HIJKLMNO";
    const int Found = Cache.Find(Upper.data(), Upper.size(), Upper.size());
    EXPECT_TRUE(Found == -1 || Found == static_cast<int>(Names.size()) - 2);
}

// Through the tokenizer: spellings of one name share an identifier, names
// that differ only inside share none, also when many names meet in one page.
TEST(NameCache, TokenizerInternsEveryNameOfAPage) {
    std::string Page;
    for (int I = 0; I < 400; ++I)
        Page += "<t" + std::to_string(I) + " a" + std::to_string(I % 37) + "=1>";
    Page += "<p data-abcdefg-x-hijklmno=1 data-abcdefg-y-hijklmno=2 DATA-ABCDEFG-X-HIJKLMNO=3>";
    Page += "<A HREF=x><a href=y><a Href=z>";
    TFastHTMLParser Parser;
    for (int Read = 0; Read < 2; ++Read) {
        Parser.ReadHTMLString(Page, TFastHTMLParser::KindPage);
        TIdentifiers& Ids = ParseFactory().Identifiers;
        for (const TTagData* Tag : Parser.Tags) {
            EXPECT_EQ(Tag->Ident,
                      Ids.IndexOf(Parser.ExtractString(Tag->NameOffset, Tag->NameLength)));
            for (const TParamData* P : Tag->Params)
                EXPECT_EQ(P->Ident, Ids.IndexOf(Parser.ExtractString(P->Offset, P->NameLength)));
        }
        const TTagData* P = Parser.Tags.Items(400);
        EXPECT_NE(P->Param(0)->Ident, P->Param(1)->Ident);
        EXPECT_EQ(P->Param(0)->Ident, P->Param(2)->Ident);
        EXPECT_EQ(Parser.Tags.Items(401)->Param(0)->Ident, Parser.Tags.Items(403)->Param(0)->Ident);
        EXPECT_EQ(Parser.Tags.Items(401)->Ident, Parser.Tags.Items(402)->Ident);
    }
}

} // namespace
