/*
 * Tests a site's start addresses, alone and in their list. Attributes arrive one at a time: url
 * begins a new address and the later ones go to the last address begun, so their order carries
 * meaning. An address refers to its web action by name and looks it up in its site when asked, and
 * its setters raise the site's change event.
 */
#include "sites/Site.h"

#include "foundation/TagTokenizer.h"
#include "sites/StoredValue.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// Reads attribute text as a site tag's reader hands it over.
void ReadAttributesText(TStartURLList& List, const std::string& Text) {
    // The handler must be in place before ParseString, which calls it once the tag is complete.
    // Text has to begin with a blank, as GetAttributesText writes it, or the first attribute would
    // run into the tag name.
    TParseHTML Parser;
    Parser.OnTagDone = [&](TCustomParseHTML*, TTag* Tag) {
        for (const auto& Attr : Tag->List())
            EXPECT_TRUE(List.ReadAttribute(Attr->Name(), StoredValue(*Attr))) << Attr->Name();
    };
    Parser.ParseString("<site" + Text + ">");
}

TEST(StartURL, AttributesGoToTheAddressTheyFollow) {
    TStartURLList List(nullptr);
    // False tells the caller that the list did not take the attribute. That covers both an address
    // attribute that comes before any url and, further down, a name that is not an address's at
    // all.
    EXPECT_FALSE(List.ReadAttribute("postdata", "u=1")) << "no address to take it yet";
    EXPECT_TRUE(List.ReadAttribute("url", "http://example.test/login"));
    EXPECT_TRUE(List.ReadAttribute("postdata", "u=me&p=secret"));
    EXPECT_TRUE(List.ReadAttribute("isloginurl", "Yes"));
    EXPECT_TRUE(List.ReadAttribute("url", "http://example.test/"));
    EXPECT_FALSE(List.ReadAttribute("name", "Example"));
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.Items(0)->URL(), "http://example.test/login");
    EXPECT_EQ(List.Items(0)->PostData(), "u=me&p=secret");
    EXPECT_TRUE(List.Items(0)->IsLoginURL());
    EXPECT_EQ(List.Items(1)->URL(), "http://example.test/");
    EXPECT_EQ(List.Items(1)->PostData(), "");
    EXPECT_FALSE(List.Items(1)->IsLoginURL());
}

TEST(StartURL, LoginFlagIsReadAsTheTypedVariablesReadABoolean) {
    const struct {
        const char* Value;
        bool Expected;
    } Cases[] = {{"Yes", true}, {"true", true}, {"1", true}, {"-3", true},
                 {"no", false}, {"0", false},   {"", false}, {"False", false}};
    for (const auto& Case : Cases) {
        // A new address for each case, so no flag is left over from the one before.
        TStartURL Address(nullptr);
        Address.ReadAttribute("isloginurl", Case.Value);
        EXPECT_EQ(Address.IsLoginURL(), Case.Expected) << Case.Value;
    }
}

TEST(StartURL, WritesItsAttributesWithThePostDataProtected) {
    TStartURLList List(nullptr);
    List.Add()->SetURL("http://example.test/");
    TStartURL* Login = List.Add();
    Login->SetURL("http://example.test/login");
    Login->SetPostData("user=me&pass=secret");
    Login->SetIsLoginURL(true);
    Login->WebActionName = "Fill";
    const std::string Text = List.GetAttributesText();
    // The first address writes its url alone: empty post data, an unset flag and an empty action
    // name are left out. The text compared ends with the marker of the protected form.
    const std::string Start = " url=\"http://example.test/\" url=\"http://example.test/login\" "
                              "postdata=\"protected:v1:";
    ASSERT_EQ(Text.substr(0, Start.size()), Start);
    EXPECT_EQ(Text.find("secret"), std::string::npos);
    const std::string End = "\" isloginurl=Yes webactionname=Fill";
    EXPECT_EQ(Text.substr(Text.size() - End.size()), End);

    TStartURLList Read(nullptr);
    ReadAttributesText(Read, Text);
    ASSERT_EQ(Read.Count(), 2);
    EXPECT_EQ(Read.Items(1)->PostData(), "user=me&pass=secret");
    EXPECT_TRUE(Read.Items(1)->IsLoginURL());
    EXPECT_EQ(Read.Items(1)->WebActionName, "Fill");
    // Writing again gives the same start. The comparison stops at the marker and makes no demand
    // on the protected text after it.
    EXPECT_EQ(Read.GetAttributesText().substr(0, Start.size()), Start);
}

TEST(StartURL, PostDataOfOlderFilesIsReadInTheClear) {
    TStartURL Address(nullptr);
    Address.ReadAttribute("postdata", "user=me&pass=123#45#");
    EXPECT_EQ(Address.PostData(), "user=me&pass=123#45#");
}

TEST(StartURL, AWebActionNameWithBlanksIsQuoted) {
    TStartURL Address(nullptr);
    Address.SetURL("u");
    Address.WebActionName = "Log in";
    // Without the quotes the blank would end the value after "Log". A name without blanks, such as
    // Fill above, is written bare.
    EXPECT_EQ(Address.GetAttributesText(), " url=\"u\" webactionname=\"Log in\"");
}

TEST(StartURL, FindsTheWebActionOfItsSiteByDisplayName) {
    TSite Site(nullptr, 1);
    // Added first and left without a name, so that it can be found by its number, 1.
    Site.WebActionList().Add(std::make_unique<TWAFormFiller>());
    auto Named = std::make_unique<TWAFormFiller>();
    Named->Name = "Login";
    // Taken before the move below empties Named; the action lives on in the list.
    TWebAction* Login = Named.get();
    Site.WebActionList().Add(std::move(Named));
    TStartURL* Address = Site.StartURLs().Add();
    EXPECT_EQ(Address->GetWebAction(), nullptr) << "no name";
    Address->WebActionName = "Logon";
    EXPECT_EQ(Address->GetWebAction(), nullptr) << "a name no action has";
    Address->WebActionName = "Login";
    EXPECT_EQ(Address->GetWebAction(), Login);
    Address->WebActionName = "1";
    EXPECT_EQ(Address->GetWebAction(), Site.WebActionList().Items(0)) << "by its number";

    // The address stores the action's name and not the pointer, and no action gives an empty name.
    Address->SetWebAction(Login);
    EXPECT_EQ(Address->WebActionName, "Login");
    Address->SetWebAction(nullptr);
    EXPECT_EQ(Address->WebActionName, "");
}

TEST(StartURL, ItsSettersRaiseTheSitesChangeEventOnce) {
    TSite Site(nullptr, 1);
    TStartURL* Address = Site.StartURLs().Add();
    int Changes = 0;
    Site.SetOnChange([&](TSite* Sender) {
        EXPECT_EQ(Sender, &Site);
        ++Changes;
    });
    // Attaching the handler has already raised the event once.
    Changes = 0;
    Address->SetURL("http://example.test/");
    EXPECT_EQ(Changes, 1);
    Address->SetPostData("a=1");
    Address->SetIsLoginURL(true);
    EXPECT_EQ(Changes, 3);
    // The name was empty before and stays so; this setter leaves the count alone.
    Address->SetWebAction(nullptr);
    EXPECT_EQ(Changes, 3) << "naming the web action raises none";
}

} // namespace
