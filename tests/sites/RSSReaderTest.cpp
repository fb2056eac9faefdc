/*
 * Tests reading RSS text and files into TRSSData, from complete feeds to broken and oversized
 * ones. Small helpers wrap fragments into a document, LoadFromText or LoadFromFile parses it, and
 * the tests compare the fields, the items and the error message. Reading fills the channel as it
 * goes, so an error leaves behind what was read before it. SortByDate and the keep-newest setting
 * act while items are being read and must be set before the load.
 */
#include "sites/RSSData.h"

#include "foundation/DateTime.h"
#include "tests/sites/RSSSupport.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testsupport::ErrorMessage;
using testsupport::RSSTitles;

// Channel goes in as raw markup, so callers escape their own text. The version can be replaced to
// test how the attribute is mapped.
std::string Feed(const std::string& Channel, const std::string& Version = "2.0") {
    return "<?xml version=\"1.0\"?>\n<rss version=\"" + Version + "\">\n<channel>\n" + Channel +
           "\n</channel>\n</rss>\n";
}

std::string Item(const std::string& Elements) {
    return "<item>" + Elements + "</item>\n";
}

// The date comes before the title on purpose: with SortByDate on, the item moves as soon as its
// date is read, and its title must still reach it.
std::string Dated(const std::string& Title, const std::string& Date) {
    return Item("<pubDate>" + Date + "</pubDate><title>" + Title + "</title>");
}

TEST(RSSReader, ReadsEveryChannelElement) {
    TRSSData Data;
    Data.LoadFromText(Feed(R"(
  <title>News &amp; notes</title><link>http://example.com/</link>
  <description>What is new</description><language>de</language>
  <copyright>(c) us</copyright><managingEditor>ed@example.com</managingEditor>
  <webMaster>web@example.com</webMaster><pubDate>Mon, 01 Jan 2024 10:00:00 GMT</pubDate>
  <lastBuildDate>Tue, 02 Jan 2024 11:30:15 GMT</lastBuildDate>
  <category domain="http://example.com/cats">Software</category>
  <generator>Someone's tool</generator><docs>http://example.com/docs</docs>
  <rating>(PICS-1.1)</rating><ttl>60</ttl>
  <cloud domain="rpc.example.com" port="8080" path="/RPC2" registerProcedure="notify"
         protocol="xml-rpc" />
  <image><url>http://example.com/logo.gif</url><title>Logo</title>
    <link>http://example.com/</link><width>1</width><height>2</height>
    <description>Our logo</description></image>
  <textInput><title>Search</title><description>Find it</description><name>q</name>
    <link>http://example.com/search</link></textInput>
  <skipHours><hour>0</hour><hour>1</hour><hour>24</hour><hour>25</hour><hour>x</hour></skipHours>
  <skipDays><day>SUNDAY</day><day>monday</day><day>Someday</day></skipDays>)",
                           "0.92"),
                      false);
    // State 8 stands for a feed read through to its end; the version tests expect it for an empty
    // channel too.
    EXPECT_EQ(Data.State(), 8);
    EXPECT_EQ(Data.Format, 1);
    // This is a code for the attribute and not its number: "0.92" is stored as 2.
    EXPECT_EQ(Data.Version, 2);
    // The image and the text input have titles, links and descriptions of their own, which must
    // not overwrite those of the channel.
    EXPECT_EQ(Data.Title, "News & notes");
    EXPECT_EQ(Data.Link, "http://example.com/");
    EXPECT_EQ(Data.Description, "What is new");
    EXPECT_EQ(Data.Language, "de");
    EXPECT_EQ(Data.Copyright, "(c) us");
    EXPECT_EQ(Data.ManagingEditor, "ed@example.com");
    EXPECT_EQ(Data.WebMaster, "web@example.com");
    EXPECT_EQ(Data.PubDate, EncodeDateTime(2024, 1, 1, 10, 0, 0, 0));
    EXPECT_EQ(Data.LastBuildDate, EncodeDateTime(2024, 1, 2, 11, 30, 15, 0));
    EXPECT_EQ(Data.Category, "Software");
    EXPECT_EQ(Data.CategoryDomain, "http://example.com/cats");
    EXPECT_EQ(Data.Generator, "Someone's tool");
    EXPECT_EQ(Data.Docs, "http://example.com/docs");
    EXPECT_EQ(Data.Rating, "(PICS-1.1)");
    EXPECT_EQ(Data.TTL, 60);
    EXPECT_EQ(Data.CloudDomain, "rpc.example.com");
    EXPECT_EQ(Data.CloudPort, 8080);
    EXPECT_EQ(Data.CloudPath, "/RPC2");
    EXPECT_EQ(Data.CloudRegisterProcedure, "notify");
    EXPECT_EQ(Data.CloudProtocol, "xml-rpc");
    EXPECT_EQ(Data.ImageURL, "http://example.com/logo.gif");
    EXPECT_EQ(Data.ImageTitle, "Logo");
    EXPECT_EQ(Data.ImageLink, "http://example.com/");
    EXPECT_EQ(Data.ImageWidth, 1);
    EXPECT_EQ(Data.ImageHeight, 2);
    EXPECT_EQ(Data.ImageDescription, "Our logo");
    EXPECT_EQ(Data.TextInputTitle, "Search");
    EXPECT_EQ(Data.TextInputDescription, "Find it");
    EXPECT_EQ(Data.TextInputName, "q");
    EXPECT_EQ(Data.TextInputLink, "http://example.com/search");
    std::vector<int> Hours;
    for (int Hour = 0; Hour <= 25; ++Hour) {
        if (Data.SkipHour(Hour)) {
            Hours.push_back(Hour);
        }
    }
    // Of 0, 1, 24, 25 and x, the hours 1 and 24 remain. The others are dropped without an error,
    // so one bad entry does not cost the rest of the feed.
    EXPECT_EQ(Hours, (std::vector<int>{1, 24}));
    std::vector<int> Days;
    for (int Day = 0; Day < 7; ++Day) {
        if (Data.SkipDay(Day)) {
            Days.push_back(Day);
        }
    }
    // Day names are matched without regard to case. SUNDAY and monday fill 0 and 6, which fits a
    // week counted from Monday as 0 to Sunday as 6, and Someday sets nothing.
    EXPECT_EQ(Days, (std::vector<int>{0, 6}));
    EXPECT_EQ(Data.Count(), 0);
}

TEST(RSSReader, ReadsEveryItemElement) {
    TRSSData Data;
    Data.LoadFromText(Feed(Item(R"(
    <title>First</title><link>http://example.com/1</link>
    <description>One &lt;b&gt;bold&lt;/b&gt; step<![CDATA[ and <i>more</i>]]></description>
    <author>me@example.com</author><category domain="d">offers</category>
    <comments>http://example.com/1#c</comments>
    <enclosure url="http://example.com/a.mp3" length="1234" type="audio/mpeg" />
    <guid isPermaLink="true">http://example.com/1</guid>
    <pubDate>Wed, 03 Jan 2024 08:09:10 GMT</pubDate>
    <source url="http://example.com/rss">Example</source>
    <versiongteq>200</versiongteq><versionlt>330</versionlt>
    <expires>Sun, 31 Mar 2024 00:00:00 GMT</expires>
    <products> gold ,Silver, BRONZE </products><products>tin</products>
    <append products="gold, silver">Gold text</append><append>For nobody</append>
    <dc:creator>ignored</dc:creator>)")),
                      false);
    ASSERT_EQ(Data.Count(), 1);
    const TRSSItem& I = *Data.Items(0);
    EXPECT_EQ(I.Owner(), &Data);
    EXPECT_EQ(I.Title, "First");
    EXPECT_EQ(I.Link, "http://example.com/1");
    // Escaped text and the CDATA section that follows it are joined into one string. The markup
    // inside stays as text.
    EXPECT_EQ(I.Description, "One <b>bold</b> step and <i>more</i>");
    EXPECT_EQ(I.Author, "me@example.com");
    EXPECT_EQ(I.Category, "offers");
    EXPECT_EQ(I.CategoryDomain, "d");
    EXPECT_EQ(I.Comments, "http://example.com/1#c");
    EXPECT_EQ(I.EnclosureURL, "http://example.com/a.mp3");
    EXPECT_EQ(I.EnclosureLength, 1234);
    EXPECT_EQ(I.EnclosureType, "audio/mpeg");
    EXPECT_EQ(I.GUID, "http://example.com/1");
    EXPECT_TRUE(I.IsPermaLink);
    EXPECT_EQ(I.PubDate(), EncodeDateTime(2024, 1, 3, 8, 9, 10, 0));
    EXPECT_EQ(I.SourceURL, "http://example.com/rss");
    EXPECT_EQ(I.Source, "Example");
    EXPECT_EQ(I.VersionGTEQ, 200);
    EXPECT_EQ(I.VersionLT, 330);
    EXPECT_EQ(I.Expires, EncodeDate(2024, 3, 31));
    // Names are split at commas and trimmed but keep their case, and a second products element
    // adds to the list instead of replacing it.
    EXPECT_EQ(I.Products, (std::vector<std::string>{"gold", "Silver", "BRONZE", "tin"}));
    ASSERT_EQ(I.Appends.Count(), 2);
    EXPECT_EQ(I.Appends.Items(0)->Text, "Gold text");
    EXPECT_EQ(I.Appends.Items(0)->Products, (std::vector<std::string>{"gold", "silver"}));
    EXPECT_EQ(I.Appends.Items(1)->Text, "For nobody");
    // An append element without products is kept with an empty list; GetFullDescription then has
    // no product to match it by.
    EXPECT_TRUE(I.Appends.Items(1)->Products.empty());
    EXPECT_FALSE(I.Read);
}

TEST(RSSReader, VersionAttribute) {
    // The attribute must match exactly, so a leading space already gives 0, as do an unknown
    // version and a missing one. Element and attribute names are matched without regard to case.
    const std::vector<std::pair<std::string, int>> Cases = {
        {"<rss version=\"0.91\"><channel/></rss>", 1},
        {"<rss version=\"0.92\"><channel/></rss>", 2},
        {"<rss version=\"1.0\"><channel/></rss>", 3},
        {"<rss version=\"2.0\"><channel/></rss>", 4},
        {"<rss version=\"3.0\"><channel/></rss>", 0},
        {"<rss version=\" 2.0\"><channel/></rss>", 0},
        {"<rss><channel/></rss>", 0},
        {"<RSS Version=\"2.0\"><Channel/></RSS>", 4},
    };
    for (const auto& [Text, Version] : Cases) {
        TRSSData Data;
        // A value no case expects shows that the load writes Version even when the attribute is
        // missing.
        Data.Version = 99;
        Data.LoadFromText(Text, false);
        EXPECT_EQ(Data.Version, Version) << Text;
        EXPECT_EQ(Data.State(), 8) << Text;
    }
}

TEST(RSSReader, NumbersThatDoNotReadFallBack) {
    TRSSData Data;
    Data.LoadFromText(Feed("<ttl>soon</ttl><cloud port=\"http\" /><image><width>wide</width>"
                           "<height></height></image>" +
                           Item("<enclosure length=\"big\" url=\"u\" />")),
                      false);
    // Unreadable numbers end up at the defaults, such as port 80 and the image size 88 by 31, and
    // reading goes on. The version bounds of an item are stricter and end the load with an error.
    EXPECT_EQ(Data.TTL, 0);
    EXPECT_EQ(Data.CloudPort, 80);
    EXPECT_EQ(Data.CloudDomain, "");
    EXPECT_EQ(Data.ImageWidth, 88);
    EXPECT_EQ(Data.ImageHeight, 31);
    ASSERT_EQ(Data.Count(), 1);
    EXPECT_EQ(Data.Items(0)->EnclosureLength, 0);
    // The url comes after the bad length in the same element, so the fault must not stop the
    // remaining attributes.
    EXPECT_EQ(Data.Items(0)->EnclosureURL, "u");
}

// What the reader refuses, and what stays of a feed it stops reading.
TEST(RSSReader, FaultsEndTheReadingWithAClearError) {
    struct Case {
        std::string Name;
        std::string Text;
        std::string Error;
        // Titles of the items left in the channel after the error, including the one being read
        // when it occurred.
        std::vector<std::string> TitlesKept;
    };
    const std::string Two = Item("<title>a</title>") + Item("<title>b</title>");
    // An item joins the list when it starts, not when it ends. In the truncated feed the title c
    // has arrived before the text breaks off, so c is kept. With the bound 3.3 the third item has
    // no title yet, and the two items after it are not reached. The two date cases differ: "Foo"
    // cannot be read as a month, while 31 February reads well but is no real day, hence the other
    // message.
    const std::vector<Case> Cases = {
        {"atom feed", "<feed><entry><title>x</title></entry></feed>", "Error in file format", {}},
        {"rdf feed",
         "<rdf:RDF><item><title>x</title></item></rdf:RDF>",
         "Error in file format",
         {}},
        {"empty", "", "Error in file format", {}},
        {"not xml", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR", "Error in file format", {}},
        {"truncated",
         "<rss><channel>" + Two + "<item><title>c",
         "Error in file format",
         {"a", "b", "c"}},
        {"no end of rss",
         "<rss><channel>" + Two + "</channel>",
         "Error in file format",
         {"a", "b"}},
        {"mismatched tags",
         Feed(Two + "<item><title>c</titl></item>"),
         "Error in file format",
         {"a", "b", "c"}},
        {"lower bound no number",
         Feed(Two + Item("<versiongteq>3.3</versiongteq>") + Two),
         "'3.3' is not a valid integer value",
         {"a", "b", ""}},
        {"upper bound empty", Feed(Item("<versionlt/>")), "'' is not a valid integer value", {""}},
        {"unknown append attribute",
         Feed(Two + Item("<append products=\"a\" lang=\"de\">x</append>")),
         "Unknown Append Products parameter: lang",
         {"a", "b", ""}},
        {"date that does not read",
         Feed(Two + Item("<pubDate>Mon, 01 Foo 2024 00:00:00 GMT</pubDate>")),
         "Error in date format",
         {"a", "b", ""}},
        {"impossible date",
         Feed("<pubDate>Mon, 31 Feb 2024 00:00:00 GMT</pubDate>"),
         "Invalid argument to date encode",
         {}},
    };
    for (const Case& C : Cases) {
        // A new channel for each case, since a failed load leaves its items behind.
        TRSSData Data;
        EXPECT_EQ(ErrorMessage([&] { Data.LoadFromText(C.Text, false); }), C.Error) << C.Name;
        // Checked after the error on purpose: the load does not roll back.
        EXPECT_EQ(RSSTitles(Data), C.TitlesKept) << C.Name;
    }
}

TEST(RSSReader, HostileDocumentsAreRefusedOrReadWithinBounds) {
    std::string Nested;
    // The tags are opened and not closed, so a reader that went one call deeper per level could
    // run out of stack before it reported an error.
    for (int I = 0; I < 200000; ++I) {
        Nested += "<a>";
    }
    std::string Many = "<rss><channel>";
    // The loop includes the limit itself, which makes one item too many: 10001 for the limit of
    // 10000 named in the message.
    for (int I = 0; I <= MaxRSSItems; ++I) {
        Many += "<item/>";
    }
    Many += "</channel></rss>";
    // Expanded, one &b; would grow to ten times ten letters, and further levels would multiply
    // that again. The reader leaves the references as they are written.
    const std::string Entities = "<!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;"
                                 "&a;&a;&a;&a;&a;&a;&a;\">]><rss><channel><title>&b;&b;&b;</title>"
                                 "</channel></rss>";
    struct Case {
        std::string Name;
        std::string Text;
        std::string Error;
        std::string Title;
    };
    // The text "(no error)" is what ErrorMessage gives when nothing was thrown. In the last case
    // the title alone fills the size limit, and the tags around it push the feed over.
    const std::vector<Case> Cases = {
        {"deep nesting", "<rss><channel>" + Nested, "Error in file format", "<Unknown>"},
        {"deep nesting inside a title", Feed("<title>" + Nested + "</title>"),
         "Error in file format", "<Unknown>"},
        {"entities are never expanded", Entities, "(no error)", "&b;&b;&b;"},
        {"too many items", Many, "Too many items in feed (more than 10000)", "<Unknown>"},
        {"too large", Feed("<title>" + std::string(MaxRSSFileSize, 'x') + "</title>"),
         "Feed too large (more than 16777216 bytes)", "<Unknown>"},
    };
    for (const Case& C : Cases) {
        TRSSData Data;
        EXPECT_EQ(ErrorMessage([&] { Data.LoadFromText(C.Text, false); }), C.Error) << C.Name;
        EXPECT_EQ(Data.Title, C.Title) << C.Name;
    }
}

// Texts arrive as UTF-8 whatever the document's encoding.
TEST(RSSReader, EncodingsOfTheDocument) {
    const std::string Body = "<rss><channel><title>";
    const std::string End = "</title></channel></rss>";
    const std::string Euro = "\xE2\x82\xAC";
    // UTF-16LE with its mark: the euro sign U+20AC is the unit AC 20.
    std::string Utf16 = "\xFF\xFE";
    // These characters are ASCII, so each becomes its own byte followed by a zero, low byte first.
    for (const char C : Body + "X" + End) {
        Utf16 += C;
        Utf16 += '\0';
    }
    // The X held the place of the euro sign. Two bytes of mark and two for each of the 21
    // characters of Body put it at offset 44.
    Utf16.replace(2 + 2 * Body.size(), 2, "\xAC\x20");
    // Without a declaration or mark the bytes count as UTF-8. ISO-8859-1 is read like
    // windows-1252, where 93 and 94 are curly quotes. A byte that is not valid UTF-8 turns into
    // the replacement character EF BF BD. Numeric references are resolved, but &nbsp; is not among
    // the names XML predefines and stays as text. Spaces in a title are kept.
    const std::vector<std::pair<std::string, std::string>> Cases = {
        {Body + Euro + " caf\xC3\xA9" + End, Euro + " caf\xC3\xA9"},
        {"\xEF\xBB\xBF" + Body + Euro + End, Euro},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + Body + "\x80 caf\xE9" + End,
         Euro + " caf\xC3\xA9"},
        {"<?xml version='1.0' encoding='ISO-8859-1'?>" + Body + "\x93q\x94" + End,
         "\xE2\x80\x9Cq\xE2\x80\x9D"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>" + Body + "caf\xE9!" + End,
         "caf\xEF\xBF\xBD!"},
        {Body + "&#8364;&#x41;&#13;&lt;&nbsp;" + End, Euro + "A\r<&nbsp;"},
        // A surrogate has no UTF-8 form: each of its three bytes is replaced.
        {Body + "&#xD800;x" + End, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"},
        {Body + "  " + End, "  "},
        {Body + End, ""},
        {Utf16, Euro},
    };
    for (const auto& [Text, Title] : Cases) {
        TRSSData Data;
        Data.LoadFromText(Text, false);
        EXPECT_EQ(Data.Title, Title) << Text;
    }
}

TEST(RSSReader, ElementsAfterAnItemsDateStayWithThatItem) {
    TRSSData Data;
    // Must be set before the load, because an item is moved at the moment its date is set.
    Data.SortByDate = true;
    Data.LoadFromText(Feed(Dated("Monday", "Mon, 01 Jan 2024 09:00:00 GMT") +
                           Item("<pubDate>Wed, 03 Jan 2024 09:00:00 GMT</pubDate>"
                                "<title>Wednesday</title><link>w</link>") +
                           Dated("Tuesday", "Tue, 02 Jan 2024 09:00:00 GMT")),
                      false);
    EXPECT_EQ(RSSTitles(Data), (std::vector<std::string>{"Wednesday", "Tuesday", "Monday"}));
    // Wednesday starts at index 1 and its date moves it to 0, which leaves Monday at 1. A reader
    // that remembered the index would now give Monday the title and the link, so it has to hold on
    // to the item itself.
    EXPECT_EQ(Data.Items(0)->Link, "w");
    EXPECT_EQ(Data.Items(2)->Link, "");
}

TEST(RSSReader, WithoutSortByDateTheFileOrderStays) {
    TRSSData Data;
    Data.LoadFromText(Feed(Dated("Monday", "Mon, 01 Jan 2024 09:00:00 GMT") +
                           Dated("Wednesday", "Wed, 03 Jan 2024 09:00:00 GMT") +
                           Dated("Tuesday", "Tue, 02 Jan 2024 09:00:00 GMT")),
                      false);
    // The dates are out of order here, yet setting them moves nothing while SortByDate is off.
    EXPECT_EQ(RSSTitles(Data), (std::vector<std::string>{"Monday", "Wednesday", "Tuesday"}));
}

TEST(RSSReader, KeepNewestDateFollowsTheItems) {
    TRSSData Data;
    Data.SetKeepNewestDate(true);
    // The channel's own date from December is replaced by the newest item date. The newest item
    // stands in the middle, so taking over the last date read would wrongly give 2 January.
    Data.LoadFromText(Feed("<pubDate>Fri, 01 Dec 2023 00:00:00 GMT</pubDate>" +
                           Dated("a", "Mon, 01 Jan 2024 09:00:00 GMT") +
                           Dated("b", "Wed, 03 Jan 2024 09:00:00 GMT") +
                           Dated("c", "Tue, 02 Jan 2024 09:00:00 GMT")),
                      false);
    EXPECT_EQ(Data.PubDate, EncodeDateTime(2024, 1, 3, 9, 0, 0, 0));
}

TEST(RSSReader, AppendKeepsTheItemsAndFilesAreRead) {
    const std::string Folder = testsupport::MakeTempFolder();
    testsupport::WriteFileText(Folder + "rss.xml", Feed(Item("<title>one</title>")));
    testsupport::WriteFileText(Folder + "rss2.xml", Feed(Item("<title>two</title>")));
    TRSSData Data;
    Data.LoadFromFile(Folder + "rss.xml", false);
    // With true the items already there stay, and those of the file follow them.
    Data.LoadFromFile(Folder + "rss2.xml", true);
    EXPECT_EQ(RSSTitles(Data), (std::vector<std::string>{"one", "two"}));
    // With false the list is emptied first, so the same file leaves a single item.
    Data.LoadFromFile(Folder + "rss2.xml", false);
    EXPECT_EQ(RSSTitles(Data), (std::vector<std::string>{"two"}));
    EXPECT_EQ(ErrorMessage([&] { Data.LoadFromFile(Folder + "none.xml", false); }),
              "Cannot open file " + Folder + "none.xml");
    // A file that cannot be opened must fail before the list is emptied, or a missing file would
    // cost the user the items already loaded.
    EXPECT_EQ(RSSTitles(Data), (std::vector<std::string>{"two"}));
}

} // namespace
