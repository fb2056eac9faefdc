/*
 * Checks the decision rules behind the main window by calling them directly, with no window made.
 * The rules cover which text counts as a web address, what deleting a tree node means, which file
 * and address an import starts from, and how a page command yields its inner command and site id.
 * Most inputs stand in tables whose rows run under SCOPED_TRACE, so a failure names its row. The
 * tests share no state and can run in any order.
 */
#include "foundation/CmdMgr.h"
#include "sites/SiteList.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"
#include "ui/main/AddressText.h"
#include "ui/main/PageCommandRules.h"
#include "ui/main/SiteFlowRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(MainRules, OfferedAndDroppedAddresses) {
    // The prefix adds 14 characters to a run already at the limit, so the whole text is over it
    // although its form is valid.
    const std::string Long = "http://a.test/" + std::string(MaxOfferedAddressLength, 'x');
    const struct {
        const char* Name;
        std::string Text;
        // Empty where the text must be refused.
        std::optional<std::string> Address;
    } Texts[] = {
        {"http", "http://a.test/x", "http://a.test/x"},
        {"capitals keep their scheme", "HTTP://a.test/", "HTTP://a.test/"},
        {"https keeps its scheme", "https://a.test/p?q=1", "https://a.test/p?q=1"},
        {"www", "www.a.test", "www.a.test"},
        {"one line end and blanks", "  http://a.test/\r\n", "http://a.test/"},
        {"ftp", "ftp://a.test/", std::nullopt},
        {"javascript", "javascript:alert(1)", std::nullopt},
        {"file", "file:///etc/passwd", std::nullopt},
        {"two lines", "http://a.test/\nhttp://b.test/", std::nullopt},
        {"tab inside", "http://a.test/\tx", std::nullopt},
        {"blank inside", "http://a.test/ x", std::nullopt},
        {"scheme only", "http://", std::nullopt},
        {"overlong", Long, std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& Case : Texts) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(OfferedAddress(Case.Text), Case.Address);
        // A drop without an address list takes its text by the same rule.
        EXPECT_EQ(DroppedAddress({}, Case.Text), Case.Address);
    }
    // The address list of a drop comes before its text.
    EXPECT_EQ(DroppedAddress({"https://list.test/"}, "http://text.test/"), "https://list.test/");
    // A list that is present decides alone: the file address is refused and the valid text beside
    // it is not used instead. Two addresses are refused as well, since neither is preferred.
    EXPECT_EQ(DroppedAddress({"file:///tmp/x"}, "http://text.test/"), std::nullopt);
    EXPECT_EQ(DroppedAddress({"http://a.test/", "http://b.test/"}, ""), std::nullopt);
}

TEST(MainRules, DeleteRules) {
    TSiteList List;
    List.AddDefaultCategories();
    TSiteTree& Tree = List.SiteTree();
    TSiteTreeNode* Root = Tree.First();
    // Empty and Full are made alike; the site node added under Full below is what separates
    // Category from CategoryNotEmpty.
    TSiteTreeNode* Empty = List.AddCategoryNode(Tree, Root, nullptr, "Empty");
    TSiteTreeNode* Full = List.AddCategoryNode(Tree, Root, nullptr, "Full");
    TSite* Site = List.AddSite();
    Site->SetName("One");
    TSiteTreeNode* SiteNode = List.AddSiteNode(Tree, Full, Site);
    TSiteTreeNode* Browse = List.AddBrowseNode("\\Sites\\", "Page", "/tmp/page.html");
    // Null is an input with its own answer, Nothing, so a failed add has to stop the test here and
    // not show up as a wrong rule.
    ASSERT_NE(Browse, nullptr);
    // The root has children too, yet it is reported as Root: that check wins over the one for a
    // category with content.
    EXPECT_EQ(DeleteRuleOf(Tree, Root), TDeleteRule::Root);
    EXPECT_EQ(DeleteRuleOf(Tree, Full), TDeleteRule::CategoryNotEmpty);
    EXPECT_EQ(DeleteRuleOf(Tree, Empty), TDeleteRule::Category);
    EXPECT_EQ(DeleteRuleOf(Tree, SiteNode), TDeleteRule::Site);
    EXPECT_EQ(DeleteRuleOf(Tree, Browse), TDeleteRule::Other);
    EXPECT_EQ(DeleteRuleOf(Tree, nullptr), TDeleteRule::Nothing);
}

TEST(MainRules, ImportedRootFileAndStartAddress) {
    // An index page wins whatever its case, folder or place in the list. Without one the first
    // page is taken, here b.HTML before c.htm. With no page at all the second argument comes back;
    // index.html.bak does not count, as its last extension is bak.
    EXPECT_EQ(ImportedRootFile({"/s/a.gif", "/s/page.htm", "/s/sub/Index.HTM"}, "/s/root"),
              "/s/sub/Index.HTM");
    EXPECT_EQ(ImportedRootFile({"/s/a.gif", "/s/b.HTML", "/s/c.htm"}, "/s/root"), "/s/b.HTML");
    EXPECT_EQ(ImportedRootFile({"/s/a.gif", "/s/index.html.bak"}, "/s/root"), "/s/root");

    const std::string Folder = testsupport::MakeTempFolder("import");
    // The address of page.html, which exists in the folder, stays as it is, while dir has no file
    // there and gains a slash. A slash already present is not doubled.
    testsupport::WriteFileText(Folder + "page.html", "x");
    EXPECT_EQ(ImportedStartURL("http://a.test/page.html", Folder), "http://a.test/page.html");
    EXPECT_EQ(ImportedStartURL("http://a.test/dir", Folder), "http://a.test/dir/");
    EXPECT_EQ(ImportedStartURL("http://a.test/dir/", Folder), "http://a.test/dir/");
    EXPECT_EQ(WithFolderSlash("/s/a"), "/s/a/");
    // An empty folder stays empty; a slash added here would turn it into the file system's root.
    EXPECT_EQ(WithFolderSlash(""), "");
}

TEST(MainRules, PageCommandAttributes) {
    // Quotes and ampersands in values stay inside their values.
    TCommand Outer;
    // Decoded, title is "a" b="x" and n is a&b. If the inner command were built by joining decoded
    // text and parsing it again, b would become an attribute of its own.
    Outer.ReadURL("app://docommand?command=probe&title=%22a%22%20b%3D%22x%22&n=a%26b", true);
    const auto Inner = CommandOfDoCommand(Outer);
    EXPECT_EQ(Inner->Name(), "probe");
    ASSERT_NE(Inner->FindAttr("title"), nullptr);
    EXPECT_EQ(Inner->FindAttr("title")->Value().AsString(), "\"a\" b=\"x\"");
    EXPECT_EQ(Inner->FindAttr("b"), nullptr);
    EXPECT_EQ(Inner->FindAttr("n")->Value().AsString(), "a&b");
    // The command attribute is used up as the inner command's name and is not passed on.
    EXPECT_EQ(Inner->FindAttr("command"), nullptr);

    TCommand NoName;
    NoName.ReadURL("app://docommand?title=x", true);
    try {
        // Returning without an exception must fail the test, hence the failure on the next line;
        // the catch is there to compare the message.
        CommandOfDoCommand(NoName);
        ADD_FAILURE() << "no error";
    } catch (const ECommandError& Error) {
        EXPECT_STREQ(Error.what(), "Command DoCommand must have a command attribute.");
    }

    const struct {
        const char* URL;
        // Whether a plain id is accepted when siteid is absent. With both present siteid wins, so
        // siteid=12&id=3 gives 12; text that is no number gives no id, not 0.
        bool OrId;
        std::optional<int> Id;
    } Ids[] = {
        {"app://resumepaused?id=12", true, 12},
        {"app://resumepaused?siteid=12", true, 12},
        {"app://resumepaused?siteid=12&id=3", true, 12},
        {"app://siteproperties?id=12", false, std::nullopt},
        {"app://resumepaused", true, std::nullopt},
        {"app://resumepaused?id=abc", true, std::nullopt},
    };
    for (const auto& Case : Ids) {
        SCOPED_TRACE(Case.URL);
        TCommand Command;
        Command.ReadURL(Case.URL, true);
        EXPECT_EQ(PageCommandSiteId(Command, Case.OrId), Case.Id);
    }
}

} // namespace
