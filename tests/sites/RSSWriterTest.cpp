/*
 * Checks the text a TRSSData writes, and that the same text loaded into a second TRSSData gives
 * the fields back. Some tests compare the whole text, which fixes element order, indentation and
 * line ends; others look for single fragments. Round trips compare the two feeds field by field,
 * and the last test saves to files in a temporary folder. Items are made by NewItem, filled in,
 * then moved into the list by InsertItem, after which the local pointer is empty.
 */
#include "sites/RSSData.h"

#include "foundation/DateTime.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/FileText.h"
#include "tests/support/FixedClock.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <locale>
#include <string>
#include <vector>

namespace {

using testsupport::ErrorMessage;

// Both dates have no milliseconds because the written form, such as "Mon, 01 Jan 2024 09:30:00
// UTC", has no place for them; with a fraction the equality checks after reading back would fail.
const TDateTime Monday = EncodeDateTime(2024, 1, 1, 9, 30, 0, 0);
const TDateTime Wednesday = EncodeDateTime(2024, 1, 3, 18, 5, 7, 0);

// Lines joined with CR LF, each ended by one.
std::string Lines(const std::vector<std::string>& List) {
    std::string Text;
    for (const std::string& Line : List) {
        Text += Line + "\r\n";
    }
    return Text;
}

// The two feeds share nothing but the text, so what Into holds afterwards came through it or is a
// default.
std::string ReadBack(const TRSSData& Data, TRSSData& Into) {
    const std::string Text = Data.SaveToText();
    Into.LoadFromText(Text, false);
    return Text;
}

TEST(RSSWriter, AFreshChannelWritesOnlyTheRequiredElements) {
    TRSSData Data;
    EXPECT_EQ(Data.SaveToText(),
              Lines({
                  R"(<?xml version="1.0" encoding="windows-1252"?>)",
                  R"(<rss version="2.0">)",
                  R"( <channel>)",
                  R"(  <title>&lt;Unknown&gt;</title>)",
                  R"(  <link></link>)",
                  R"(  <description></description>)",
                  R"(  <language>en</language>)",
                  R"(  <generator>Brackwater Software RSS Generator</generator>)",
                  R"(  <docs>https://cyber.harvard.edu/rss/rss.html</docs>)",
                  R"( </channel>)",
                  R"(</rss>)",
              }));
}

TEST(RSSWriter, EveryElementInItsPlace) {
    // The expected dates name the zone UTC and the build date comes from the clock, so both are
    // pinned before anything is written.
    testsupport::ZoneSetting Zone("UTC0");
    testsupport::FixedClock Clock(Wednesday);
    TRSSData Data;
    Data.Title = "News";
    Data.Link = "http://example.com/";
    Data.Description = "What's new";
    Data.Copyright = "(c)";
    Data.ManagingEditor = "ed@example.com";
    Data.WebMaster = "web@example.com";
    Data.PubDate = Monday;
    // The expected text has Wed, 03 Jan 2024 18:05:07 here, not Monday: the writer replaces a set
    // build date by the current time of the fixed clock.
    Data.LastBuildDate = Monday;
    Data.Category = "Software";
    Data.CategoryDomain = "http://example.com/c?a=1&b=2";
    Data.Rating = "r";
    // Hours and days are set in descending order and must come out ascending, 3 before 24. Day
    // numbers start at 0 for Monday, so 6 is Sunday.
    Data.SetSkipHour(24, true);
    Data.SetSkipHour(3, true);
    Data.SetSkipDay(6, true);
    Data.SetSkipDay(0, true);
    Data.ImageURL = "http://example.com/logo.gif";
    // Only the height differs from its default, so the text has a height but no width. The image's
    // title and link are written even though they are empty.
    Data.ImageHeight = 2;
    // One field set is enough for the whole cloud element, with the other attributes empty. The
    // text input below behaves the same way with only its name set.
    Data.CloudPort = 8080;
    Data.TTL = 60;
    Data.TextInputName = "q";
    Data.WriteTargeting = true;
    std::unique_ptr<TRSSItem> Item = Data.NewItem();
    Item->Title = "Item <1>";
    Item->Link = "http://example.com/1";
    Item->Description = "A & B";
    Item->Category = "offers";
    Item->EnclosureURL = "http://example.com/a.mp3";
    Item->EnclosureLength = 12;
    Item->GUID = "id-1";
    Item->IsPermaLink = true;
    Item->SetPubDate(Monday);
    Item->SourceURL = "http://example.com/rss";
    Item->VersionGTEQ = 200;
    Item->Products = {"gold", "silver"};
    TAppendItem* Fragment = Item->Appends.Add();
    Fragment->Text = "More";
    Fragment->Products = {"gold", "<x>"};
    Data.InsertItem(std::move(Item));
    std::unique_ptr<TRSSItem> Plain = Data.NewItem();
    // A publication date of 0 means none, so this item gets no pubdate. Expires has no such rule:
    // at 0 it is written as day zero of TDateTime, 30 Dec 1899.
    Plain->SetPubDate(0);
    // Each insertion goes to the front of the list, so this later item is expected before the
    // first one.
    Data.InsertItem(std::move(Plain));

    EXPECT_EQ(Data.SaveToText(),
              Lines({
                  R"(<?xml version="1.0" encoding="windows-1252"?>)",
                  R"(<rss version="2.0">)",
                  R"( <channel>)",
                  R"(  <title>News</title>)",
                  R"(  <link>http://example.com/</link>)",
                  R"(  <description>What's new</description>)",
                  R"(  <language>en</language>)",
                  R"(  <copyright>(c)</copyright>)",
                  R"(  <managingEditor>ed@example.com</managingEditor>)",
                  R"(  <webmaster>web@example.com</webmaster>)",
                  R"(  <pubDate>Mon, 01 Jan 2024 09:30:00 UTC</pubDate>)",
                  R"(  <lastbuilddate>Wed, 03 Jan 2024 18:05:07 UTC</lastbuilddate>)",
                  R"(  <category domain="http://example.com/c?a=1&amp;b=2">Software</category>)",
                  R"(  <generator>Brackwater Software RSS Generator</generator>)",
                  R"(  <docs>https://cyber.harvard.edu/rss/rss.html</docs>)",
                  R"(  <rating>r</rating>)",
                  R"(  <skiphours>)",
                  R"(   <hour>3</hour>)",
                  R"(   <hour>24</hour>)",
                  R"(  </skiphours>)",
                  R"(  <skipdays>)",
                  R"(   <day>Monday</day>)",
                  R"(   <day>Sunday</day>)",
                  R"(  </skipdays>)",
                  R"(  <image>)",
                  R"(   <url>http://example.com/logo.gif</url>)",
                  R"(   <title></title>)",
                  R"(   <link></link>)",
                  R"(   <height>2</height>)",
                  R"(  </image>)",
                  R"(  <cloud domain="" port="8080" path="" registerprocedure="" protocol="" />)",
                  R"(  <ttl>60</ttl>)",
                  R"(  <textinput>)",
                  R"(   <title></title>)",
                  R"(   <description></description>)",
                  R"(   <name>q</name>)",
                  R"(   <link></link>)",
                  R"(  </textinput>)",
                  R"(  <item>)",
                  R"(   <title></title>)",
                  R"(   <description></description>)",
                  R"(   <expires>Sat, 30 Dec 1899 00:00:00 UTC</expires>)",
                  R"(  </item>)",
                  R"(  <item>)",
                  R"(   <title>Item &lt;1&gt;</title>)",
                  R"(   <link>http://example.com/1</link>)",
                  R"(   <description>A &amp; B</description>)",
                  R"(   <category>offers</category>)",
                  R"(   <enclosure url="http://example.com/a.mp3" length="12" type="" />)",
                  R"(   <guid ispermalink="True">id-1</guid>)",
                  R"(   <pubdate>Mon, 01 Jan 2024 09:30:00 UTC</pubdate>)",
                  R"(   <source url="http://example.com/rss"></source>)",
                  R"(   <versiongteq>200</versiongteq>)",
                  R"(   <expires>Sat, 30 Dec 1899 00:00:00 UTC</expires>)",
                  R"(   <products>gold, silver</products>)",
                  R"(   <append products="gold, &lt;x&gt;">More</append>)",
                  R"(  </item>)",
                  R"( </channel>)",
                  R"(</rss>)",
              }));
}

TEST(RSSWriter, TextsOutsideTheCodePageAreCharacterReferences) {
    TRSSData Data;
    // Fields hold UTF-8, the file windows-1252. The euro sign and the e with acute have a byte
    // there, 0x80 and 0xE9; U+65E5 and U+1F600 have none and become &#26085; and &#128512;.
    Data.Title = "\xE2\x82\xAC caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80";
    // A bare CR has to be a reference because an XML parser turns a literal one into LF. Tab and
    // LF survive in element text and stay as they are.
    Data.Link = "a\rb\tc\nd\x01";
    // In an attribute, tab and LF need references too, since a parser normalizes the literal
    // characters to spaces, and a plain quote would end the value.
    Data.CategoryDomain = "x\ty\nz\"";
    // The length is given because a string made from the pointer alone would stop at the NUL. XML
    // cannot carry that character even as a reference, so the writer drops it and keeps the rest.
    Data.Description = std::string("nul\0gone", 8);
    const std::string Text = Data.SaveToText();
    EXPECT_NE(Text.find("<title>\x80 caf\xE9 &#26085; &#128512;</title>"), std::string::npos);
    EXPECT_NE(Text.find("<link>a&#13;b\tc\nd&#1;</link>"), std::string::npos);
    EXPECT_NE(Text.find("<category domain=\"x&#9;y&#10;z&quot;\"></category>"), std::string::npos);
    EXPECT_NE(Text.find("<description>nulgone</description>"), std::string::npos);
}

// A comma for the decimal point and dots between thousands, in the C++
// global locale that streams take by default.
class CommaPunctuation : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups of three digits: a stream using this locale prints 123456 as 123.456, which is why
    // the cloud port below has six digits.
    std::string do_grouping() const override { return "\3"; }
};

// Every field that the file holds comes back as it was, whatever the texts
// hold and whatever the locale.
TEST(RSSWriter, AWrittenFeedReadsBackIdentical) {
    // The locale owns the facet and deletes it, so the bare new does not leak. Starting from the
    // classic locale changes the number punctuation and nothing else. The former global locale is
    // kept to be put back after the round trip.
    const std::locale Previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaPunctuation));
    TRSSData Data;
    // The title already contains an entity. Its ampersand must be escaped again, as &amp;amp;, or
    // the reader would return a plain & in its place.
    Data.Title = "<b>&amp;</b> \"quoted\" 'single' \xE2\x82\xAC\xE6\x97\xA5";
    Data.Link = "http://example.com/?a=1&b=2";
    // Outer spaces must not be trimmed and CR LF must not shrink to LF. U+0081 is a control
    // character to which windows-1252 assigns no character.
    Data.Description = "  leading and trailing  \n\ttabbed\r\nline\x7F\xC2\x81";
    Data.Language = "fr";
    // A value of spaces alone must not be taken for an empty one.
    Data.Copyright = "   ";
    Data.ManagingEditor = "m";
    Data.WebMaster = "w";
    Data.PubDate = Monday;
    Data.Category = "c";
    Data.CategoryDomain = "d \"q\" <&>\t\n";
    Data.Rating = "r";
    Data.TTL = -5;
    Data.CloudDomain = "cd";
    Data.CloudPort = 123456;
    Data.CloudPath = "/p";
    Data.CloudRegisterProcedure = "proc";
    Data.CloudProtocol = "soap";
    Data.ImageURL = "iu";
    Data.ImageTitle = "it";
    Data.ImageLink = "il";
    Data.ImageDescription = "id";
    Data.ImageWidth = 1;
    Data.ImageHeight = 2;
    Data.TextInputTitle = "tt";
    Data.TextInputDescription = "td";
    Data.TextInputName = "tn";
    Data.TextInputLink = "tl";
    Data.GeneratorText = "gen \xC3\xA9";
    Data.WriteTargeting = true;
    for (const int Hour : {1, 12, 24}) {
        Data.SetSkipHour(Hour, true);
    }
    Data.SetSkipDay(2, true);
    // Each item lacks something different: the first has no title or source URL, the second no
    // enclosure URL, the third no GUID. The source text and enclosure type stay set, so those
    // elements must be written even without their URL.
    for (int N = 0; N < 3; ++N) {
        std::unique_ptr<TRSSItem> Item = Data.NewItem();
        Item->Title = N == 0 ? "" : "item " + std::to_string(N) + " \xE2\x80\x93 \xE2\x98\x83";
        Item->Link = "l" + std::to_string(N);
        Item->Description = "d <.> more";
        Item->Author = "a";
        Item->Category = "cat";
        Item->CategoryDomain = "dom";
        Item->Comments = "com";
        Item->EnclosureURL = N == 1 ? "" : "eu";
        Item->EnclosureType = "et";
        Item->EnclosureLength = -1;
        Item->GUID = N == 2 ? "" : "g" + std::to_string(N);
        Item->IsPermaLink = N == 1;
        Item->SetPubDate(EncodeDateTime(2024, 1, 1 + N, 9, 30, N, 0));
        Item->SourceURL = N == 0 ? "" : "su";
        Item->Source = "src";
        Item->VersionGTEQ = 100 * N;
        Item->VersionLT = 330;
        Item->Expires = Wednesday;
        Item->Products = {"gold", "SILVER"};
        // A fragment with neither text nor products must still be written, or the counts compared
        // below would differ.
        Item->Appends.Add()->Text = "";
        TAppendItem* Fragment = Item->Appends.Add();
        Fragment->Text = "x & y";
        Fragment->Products = {"gold"};
        Data.InsertItem(std::move(Item));
    }

    TRSSData Back;
    ReadBack(Data, Back);
    // Put back before the first check, because a failing ASSERT returns from the test at once and
    // would leave the comma locale to the tests that follow.
    std::locale::global(Previous);

    EXPECT_EQ(Back.Title, Data.Title);
    EXPECT_EQ(Back.Link, Data.Link);
    EXPECT_EQ(Back.Description, Data.Description);
    EXPECT_EQ(Back.Language, Data.Language);
    EXPECT_EQ(Back.Copyright, Data.Copyright);
    EXPECT_EQ(Back.ManagingEditor, Data.ManagingEditor);
    EXPECT_EQ(Back.WebMaster, Data.WebMaster);
    EXPECT_EQ(Back.PubDate, Data.PubDate);
    EXPECT_EQ(Back.Category, Data.Category);
    EXPECT_EQ(Back.CategoryDomain, Data.CategoryDomain);
    EXPECT_EQ(Back.Rating, Data.Rating);
    EXPECT_EQ(Back.TTL, Data.TTL);
    EXPECT_EQ(Back.CloudDomain, Data.CloudDomain);
    EXPECT_EQ(Back.CloudPort, Data.CloudPort);
    EXPECT_EQ(Back.CloudPath, Data.CloudPath);
    EXPECT_EQ(Back.CloudRegisterProcedure, Data.CloudRegisterProcedure);
    EXPECT_EQ(Back.CloudProtocol, Data.CloudProtocol);
    EXPECT_EQ(Back.ImageURL, Data.ImageURL);
    EXPECT_EQ(Back.ImageTitle, Data.ImageTitle);
    EXPECT_EQ(Back.ImageLink, Data.ImageLink);
    EXPECT_EQ(Back.ImageDescription, Data.ImageDescription);
    EXPECT_EQ(Back.ImageWidth, 1);
    EXPECT_EQ(Back.ImageHeight, 2);
    EXPECT_EQ(Back.TextInputTitle, Data.TextInputTitle);
    EXPECT_EQ(Back.TextInputDescription, Data.TextInputDescription);
    EXPECT_EQ(Back.TextInputName, Data.TextInputName);
    EXPECT_EQ(Back.TextInputLink, Data.TextInputLink);
    // The writer takes its generator from GeneratorText, while the reader stores what it finds in
    // Generator, so the comparison crosses the two fields.
    EXPECT_EQ(Back.Generator, Data.GeneratorText);
    EXPECT_EQ(Back.Version, 4);
    // Goes one past the hours set at the upper end and down to 0, so that a 24 coming back as 0 or
    // 25 is noticed.
    for (int Hour = 0; Hour <= 25; ++Hour) {
        EXPECT_EQ(Back.SkipHour(Hour), Data.SkipHour(Hour)) << Hour;
    }
    for (int Day = 0; Day < 7; ++Day) {
        EXPECT_EQ(Back.SkipDay(Day), Data.SkipDay(Day)) << Day;
    }
    // An ASSERT, since the loop uses the same index in both lists. Pairing by index also shows
    // that reading keeps the file's order instead of reversing it by inserting at the front.
    ASSERT_EQ(Back.Count(), Data.Count());
    for (int I = 0; I < Data.Count(); ++I) {
        const TRSSItem& A = *Data.Items(I);
        const TRSSItem& B = *Back.Items(I);
        EXPECT_EQ(B.Title, A.Title);
        EXPECT_EQ(B.Link, A.Link);
        EXPECT_EQ(B.Description, A.Description);
        EXPECT_EQ(B.Author, A.Author);
        EXPECT_EQ(B.Category, A.Category);
        EXPECT_EQ(B.CategoryDomain, A.CategoryDomain);
        EXPECT_EQ(B.Comments, A.Comments);
        EXPECT_EQ(B.EnclosureURL, A.EnclosureURL);
        EXPECT_EQ(B.EnclosureType, A.EnclosureType);
        EXPECT_EQ(B.EnclosureLength, A.EnclosureLength);
        EXPECT_EQ(B.GUID, A.GUID);
        EXPECT_EQ(B.IsPermaLink, A.IsPermaLink);
        EXPECT_EQ(B.PubDate(), A.PubDate());
        EXPECT_EQ(B.ItemID(), A.ItemID());
        EXPECT_EQ(B.SourceURL, A.SourceURL);
        EXPECT_EQ(B.Source, A.Source);
        EXPECT_EQ(B.VersionGTEQ, A.VersionGTEQ);
        EXPECT_EQ(B.VersionLT, A.VersionLT);
        EXPECT_EQ(B.Expires, A.Expires);
        EXPECT_EQ(B.Products, A.Products);
        ASSERT_EQ(B.Appends.Count(), A.Appends.Count());
        for (int F = 0; F < A.Appends.Count(); ++F) {
            EXPECT_EQ(B.Appends.Items(F)->Text, A.Appends.Items(F)->Text);
            EXPECT_EQ(B.Appends.Items(F)->Products, A.Appends.Items(F)->Products);
        }
    }
}

TEST(RSSWriter, AnItemMadeNowReadsBackWithTheSameIdentity) {
    TRSSData Data;
    std::unique_ptr<TRSSItem> Item = Data.NewItem();
    Item->Title = "no guid";
    // Taken before the pointer is moved away. The item has no GUID and no date set here, so its
    // identity must not rest on anything the text loses, such as the milliseconds of the current
    // time.
    const std::string Id = Item->ItemID();
    Data.InsertItem(std::move(Item));
    TRSSData Back;
    ReadBack(Data, Back);
    ASSERT_EQ(Back.Count(), 1);
    EXPECT_EQ(Back.Items(0)->ItemID(), Id);
}

TEST(RSSWriter, TargetingIsWrittenOnlyWhenAsked) {
    TRSSData Data;
    std::unique_ptr<TRSSItem> Item = Data.NewItem();
    Item->VersionGTEQ = 100;
    Item->Products = {"gold"};
    Item->Appends.Add()->Text = "x";
    Data.InsertItem(std::move(Item));
    const std::string Without = Data.SaveToText();
    // The names are sought without brackets, so one left behind as an attribute would be found as
    // well.
    for (const char* Name : {"versiongteq", "expires", "products", "append"}) {
        EXPECT_EQ(Without.find(Name), std::string::npos) << Name;
    }
    Data.WriteTargeting = true;
    const std::string With = Data.SaveToText();
    for (const char* Name : {"versiongteq", "expires", "products", "append"}) {
        EXPECT_NE(With.find(Name), std::string::npos) << Name;
    }
}

TEST(RSSWriter, AnImageWithDefaultSizeIsWrittenWithoutIt) {
    TRSSData Data;
    Data.ImageURL = "u";
    const std::string Text = Data.SaveToText();
    // The size is left out while it has its default. The reader then supplies 88 by 31 itself, as
    // the checks on the second feed show.
    EXPECT_EQ(Text.find("<width>"), std::string::npos);
    EXPECT_EQ(Text.find("<height>"), std::string::npos);
    TRSSData Back;
    Back.LoadFromText(Text, false);
    EXPECT_EQ(Back.ImageURL, "u");
    EXPECT_EQ(Back.ImageWidth, 88);
    EXPECT_EQ(Back.ImageHeight, 31);
}

TEST(RSSWriter, FilesAreReplacedSafelyAndErrorsAreReported) {
    const std::string Folder = testsupport::MakeTempFolder();
    TRSSData Data;
    Data.Title = "first";
    Data.SaveToFile(Folder + "rss.xml");
    Data.Title = "second";
    // Saving over an existing file moves the earlier content to the name with ".bak" added; the
    // first title must be found there.
    Data.SaveToFile(Folder + "rss.xml");
    // Saving again for the comparison gives equal text only because this channel has no build
    // date, which would follow the clock.
    EXPECT_EQ(testsupport::ReadFileText(Folder + "rss.xml"), Data.SaveToText());
    EXPECT_NE(testsupport::ReadFileText(Folder + "rss.xml.bak").find("first"), std::string::npos);
    // A missing folder is not created; the save fails with the full path in its message.
    EXPECT_EQ(ErrorMessage([&] { Data.SaveToFile(Folder + "missing/rss.xml"); }),
              "Cannot create file " + Folder + "missing/rss.xml");
    // The value is accepted when assigned and refused only on saving.
    Data.Format = 2;
    EXPECT_EQ(ErrorMessage([&] { Data.SaveToFile(Folder + "other.xml"); }),
              "Save file format unupported");
}

} // namespace
