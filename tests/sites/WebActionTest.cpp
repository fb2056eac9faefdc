/*
 * Checks how form filler actions are built from a recorded request, numbered and found in their
 * list, and written to and read from a site tag. The round trips go from GetAttributesText through
 * SiteTag to ReadSiteTag, which fills a second list to compare with the first. Along the way the
 * tests make sure that field names and values do not appear in clear in the written text.
 */
#include "sites/WebActionList.h"

#include "foundation/TagTokenizer.h"
#include "sites/StoredValue.h"
#include "tests/support/ErrorMessage.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using TPairs = std::vector<std::pair<std::string, std::string>>;

// Joins the two parallel lists for comparison. A field without a value shows as "?", so lists out
// of step give a readable mismatch instead of a read past the end.
TPairs Pairs(const TWAFormFiller& Filler) {
    TPairs Result;
    for (size_t I = 0; I < Filler.Fields.size(); ++I)
        Result.emplace_back(Filler.Fields[I], I < Filler.Values.size() ? Filler.Values[I] : "?");
    return Result;
}

// The list takes over the filler; the pointer returned is borrowed and ends with the list's Clear.
// Add gives the position, which Items turns back into the action.
TWAFormFiller* AddFiller(TWebActionList& List, const std::string& Name = "") {
    auto Filler = std::make_unique<TWAFormFiller>();
    Filler->Name = Name;
    return static_cast<TWAFormFiller*>(List.Items(List.Add(std::move(Filler))));
}

// Reads the actions of a site tag the way the site's reader does: each
// "webaction" makes a new action that takes the attributes after it.
void ReadSiteTag(const std::string& Text, TWebActionList& List) {
    TParseHTML Parser;
    Parser.SetFreeTags(true);
    Parser.OnTagDone = [&](TCustomParseHTML*, TTag* Tag) {
        TWebAction* Current = nullptr;
        for (const auto& Attr : Tag->List()) {
            const std::string Value = StoredValue(*Attr);
            // The current action is asked first. An attribute it does not take has to be the start
            // of the next action, and anything else stops the reading with a failure.
            if (Current != nullptr && Current->ReadAttribute(Attr->Name(), Value))
                continue;
            ASSERT_EQ(Attr->Name(), "webaction");
            Current = List.Items(List.Add(CreateWebAction(Value)));
        }
    };
    Parser.ParseString(Text);
}

std::string SiteTag(const TWebActionList& List) {
    return "<site" + List.GetAttributesText() + ">\r\n</site>\r\n";
}

TEST(WebAction, SetFromURLTakesTheFormOfARequest) {
    TWAFormFiller Filler;
    // Without post data the query is the form's content: it is cut off the address and split into
    // fields. Both c= and a lone d give an empty value.
    Filler.SetFromURL("http://any.test/dir/form.php?b=1&c=&d&e=123", "");
    EXPECT_EQ(Filler.URL, "http://any.test/dir/form.php");
    EXPECT_FALSE(Filler.Post);
    EXPECT_EQ(Pairs(Filler), (TPairs{{"b", "1"}, {"c", ""}, {"d", ""}, {"e", "123"}}));

    // The same filler is used again, so this also shows that the fields of the earlier call are
    // dropped.
    Filler.SetFromURL("http://any.test/plain.html", "");
    EXPECT_EQ(Filler.URL, "http://any.test/plain.html");
    EXPECT_TRUE(Filler.Fields.empty());

    // With post data the fields come from there, and the query stays part of the address.
    Filler.SetFromURL("http://any.test/login?from=home", "u=me&p=secret");
    EXPECT_EQ(Filler.URL, "http://any.test/login?from=home");
    EXPECT_TRUE(Filler.Post);
    EXPECT_EQ(Pairs(Filler), (TPairs{{"u", "me"}, {"p", "secret"}}));

    // Pairs are decoded once, as the server decodes them.
    Filler.SetFromURL("http://any.test/", "user=a+b%40c&pw=%2541%3Bx&%C3%A4=%zz&=v&&k");
    // %2541 becomes %41 and is not decoded again to A, and %zz stays because it is no hex number.
    // A separator at the very start of a pair counts as part of its name: =v gives the name "=v",
    // and the second & of &&k gives "&k".
    EXPECT_EQ(
        Pairs(Filler),
        (TPairs{{"user", "a b@c"}, {"pw", "%41;x"}, {"\xC3\xA4", "%zz"}, {"=v", ""}, {"&k", ""}}));
}

TEST(WebAction, FormFillerListsStayInStep) {
    TWAFormFiller Filler;
    Filler.Add("u", "1");
    // Now there are two fields but one value. Adding another pair would attach values to the wrong
    // fields, so Add has to raise an error.
    Filler.Fields.push_back("stray");
    EXPECT_EQ(testsupport::ErrorMessage([&] { Filler.Add("p", "2"); }),
              "Error in StringList counts in TWAFormFiller.Add");
    Filler.Post = true;
    Filler.URL = "x";
    Filler.Clear();
    EXPECT_TRUE(Filler.Fields.empty() && Filler.Values.empty() && Filler.URL.empty());
    EXPECT_FALSE(Filler.Post);
}

TEST(WebActionList, NumbersNamesAndLookups) {
    TWebActionList List;
    AddFiller(List);
    AddFiller(List);
    EXPECT_EQ(List.Items(0)->RefNo, 1);
    EXPECT_EQ(List.Items(1)->DisplayName(), "2");
    AddFiller(List, "Login");
    // A named action uses up no number: the two unnamed ones took 1 and 2, and 3 is still free
    // after Login was added.
    EXPECT_EQ(List.NextRefNo, 3);

    auto Numbered = std::make_unique<TWAFormFiller>();
    EXPECT_TRUE(Numbered->ReadAttribute("actionrefno", "7"));
    List.Add(std::move(Numbered));
    // A number that was read is kept, and the counter moves past it, from 3 to 8, so that later
    // actions cannot get a number already in use.
    EXPECT_EQ(List.NextRefNo, 8);
    EXPECT_EQ(List.Items(3)->DisplayName(), "7");

    EXPECT_EQ(List.FindByName("Login"), List.Items(2));
    // Names are compared with case. An unnamed action is found by its number as text, as the next
    // check shows.
    EXPECT_EQ(List.FindByName("login"), nullptr);
    EXPECT_EQ(List.FindByName("2"), List.Items(1));
    EXPECT_EQ(List.Count(), 4);
    List.Clear();
    EXPECT_EQ(List.Count(), 0);

    EXPECT_EQ(testsupport::ErrorMessage([] { CreateWebAction("TWAClicker"); }),
              "Unknown WebAction type: TWAClicker");
    EXPECT_EQ(CreateWebAction("TWAFormFiller")->ClassName(), "TWAFormFiller");
}

TEST(WebActionList, PlainActionsAreWrittenAsBefore) {
    TWebActionList List;
    TWAFormFiller* Login = AddFiller(List, "Login");
    Login->URL = "http://site.test/login.php";
    Login->Post = true;
    Login->NotARootFile = true;
    TWAFormFiller* Search = AddFiller(List);
    Search->URL = "http://site.test/find";
    const std::string Text = List.GetAttributesText();
    // Settings that are off and empty field lists leave no attribute. The unnamed action is
    // written with its number as its name.
    EXPECT_EQ(Text, " webaction=TWAFormFiller actionname=\"Login\" actionnotarootfile=yes"
                    " actionurl=http://site.test/login.php actionpost=yes"
                    " webaction=TWAFormFiller actionname=\"1\" actionurl=http://site.test/find");
}

TEST(WebActionList, EveryValueReadsBackAndSecretsAreProtected) {
    TWebActionList List;
    // The values below mix quotes, angle brackets, backslashes, spaces and line ends, the
    // characters that could end an attribute or the tag too early.
    TWAFormFiller* Login = AddFiller(List, "Log in \"here\" & <now> \\ 'x'");
    Login->NotARootFile = true;
    Login->Post = true;
    Login->URL = "http://site.test/a b>c?d=\"e\"";
    Login->Add("user name", "me & <you>");
    Login->Add("pass\"word", "s3cr\"et\\%41;a b\r\n");
    // A pair with empty name and empty value has to survive as well, or the later pairs would move
    // up.
    Login->Add("", "");
    TWAFormFiller* Unnamed = AddFiller(List);
    Unnamed->URL = "";
    Unnamed->Add("q", "x");

    std::string Text = SiteTag(List);
    // Neither part of a value nor part of a field's content may be readable in the tag; the text
    // is printed on failure to show where it leaked.
    EXPECT_EQ(Text.find("s3cr"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("you"), std::string::npos) << Text;
    EXPECT_NE(Text.find(" actionkey=\"protected:"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("actionvalue"), std::string::npos) << Text;

    TWebActionList Read;
    ReadSiteTag(Text, Read);
    ASSERT_EQ(Read.Count(), 2);
    const auto* A = dynamic_cast<const TWAFormFiller*>(Read.Items(0));
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(A->DisplayName(), Login->Name);
    EXPECT_TRUE(A->NotARootFile);
    EXPECT_TRUE(A->Post);
    EXPECT_EQ(A->URL, Login->URL);
    EXPECT_EQ(Pairs(*A), Pairs(*Login));
    const auto* B = dynamic_cast<const TWAFormFiller*>(Read.Items(1));
    ASSERT_NE(B, nullptr);
    // The number was written as a name, so the action comes back under the same display name.
    EXPECT_EQ(B->DisplayName(), "1");
    EXPECT_FALSE(B->NotARootFile);
    EXPECT_FALSE(B->Post);
    EXPECT_EQ(B->URL, "");
    EXPECT_EQ(Pairs(*B), (TPairs{{"q", "x"}}));
    // ReadSiteTag adds an action before its name has been read, so both draw a number here, 1 and
    // 2, and 3 is next.
    EXPECT_EQ(Read.NextRefNo, 3);
}

TEST(WebActionList, OlderClearValuesAreReadAndWrittenProtected) {
    TWebActionList List;
    // The values stand in clear as actionvalue, with &amp; as an entity that reads as a plain &.
    // Writing the list again must give the protected form, which then reads back to the same
    // pairs.
    ReadSiteTag("<site webaction=TWAFormFiller actionname=\"Old\" actionurl=http://s.test/l "
                "actionpost=yes actionfield=\"user\" actionvalue=\"me &amp; co\" "
                "actionfield=\"pw\" actionvalue=\"hunter2\"></site>",
                List);
    ASSERT_EQ(List.Count(), 1);
    const auto& Old = static_cast<const TWAFormFiller&>(*List.Items(0));
    EXPECT_EQ(Pairs(Old), (TPairs{{"user", "me & co"}, {"pw", "hunter2"}}));

    const std::string Text = SiteTag(List);
    EXPECT_EQ(Text.find("hunter2"), std::string::npos);
    EXPECT_EQ(Text.find("actionvalue"), std::string::npos);
    TWebActionList Again;
    ReadSiteTag(Text, Again);
    EXPECT_EQ(Pairs(static_cast<const TWAFormFiller&>(*Again.Items(0))), Pairs(Old));
}

} // namespace
