/*
 * Checks which picture a node of the site tree gets: a fixed one chosen by the kind and state of
 * the node, or one read from the site's own icon file. An accepted icon is appended to the images,
 * so Count() shows whether a file was taken and the returned index shows which picture is used.
 * One TTreeImages serves the whole test, so the count carries over from case to case.
 */
#include "ui/main/TreeImages.h"

#include "sites/SiteList.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A site's own icon is a downloaded file: decoded only when it is a picture
// of a sane size, scaled to the tree, and looked at once per run.
TEST(TreeImages, SiteIconsAreReadOnceAndOnlyWhenSafe) {
    const std::string Folder = testsupport::MakeTempFolder("icons");
    QImage Small(32, 32, QImage::Format_ARGB32);
    Small.fill(Qt::red);
    ASSERT_TRUE(Small.save(QString::fromStdString(Folder + "good.png")));
    // A valid picture of 1,100,000 pixels, so its size is the reason it is refused.
    QImage Huge(1100, 1000, QImage::Format_RGB32);
    Huge.fill(Qt::blue);
    ASSERT_TRUE(Huge.save(QString::fromStdString(Folder + "huge.png")));
    // It begins like a PNG file but no picture data follows, so decoding has to fail.
    testsupport::WriteFileText(Folder + "broken.png", "\x89PNG\r\n\x1a\nnot really");

    TSiteList List;
    List.AddDefaultCategories();
    TSiteTree& Tree = List.SiteTree();
    TTreeImages Images;
    const auto SiteNode = [&](const std::string& Icon) {
        TSite* Site = List.AddSite();
        // An empty name stays empty; joined to the folder it would name the folder itself.
        Site->SetIconFile(Icon.empty() ? Icon : Folder + Icon);
        return List.AddSiteNode(Tree, Tree.First(), Site);
    };
    const int Fixed = Images.Count();
    const struct {
        const char* Icon;
        bool Own;
    } Cases[] = {{"good.png", true},
                 {"huge.png", false},
                 {"broken.png", false},
                 {"missing.png", false},
                 {"", false}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Icon);
        TSiteTreeNode* Node = SiteNode(Case.Icon);
        // Taken before the first lookup, because a new picture gets the old count as its index.
        const int Count = Images.Count();
        const int First = Images.ImageIndex(Tree, Node, false);
        if (Case.Own) {
            EXPECT_EQ(First, Count);
            EXPECT_EQ(Images.Count(), Count + 1);
            EXPECT_EQ(Images.Image(First).availableSizes().value(0), QSize(16, 16));
        } else {
            EXPECT_EQ(First, TTreeImages::Site);
            EXPECT_EQ(Images.Count(), Count);
        }
        // Looked at once: a file that turns up later is not read.
        Images.ImageIndex(Tree, Node, false);
        // Overwriting is needed because later.png is already there from the second case on.
        std::filesystem::copy_file(Folder + "good.png", Folder + "later.png",
                                   std::filesystem::copy_options::overwrite_existing);
        Node->Site()->SetIconFile(Folder + "later.png");
        // A refusal is remembered too: after broken.png the node keeps the common site picture
        // although its icon file is now good.
        EXPECT_EQ(Images.ImageIndex(Tree, Node, false), First);
    }
    // Of the five cases just good.png added a picture, and later.png added none.
    EXPECT_EQ(Images.Count(), Fixed + 1);

    // The fixed pictures of the other nodes.
    TSiteTreeNode* Root = Tree.First();
    TSiteTreeNode* Category = Root->Item(0);
    EXPECT_EQ(Images.ImageIndex(Tree, Root, false), TTreeImages::Root);
    Tree.SetExpanded(Category, false);
    EXPECT_EQ(Images.ImageIndex(Tree, Category, false), TTreeImages::Closed);
    // The category's picture follows its expanded state at the time of the call and is not
    // remembered like a site's icon.
    Tree.SetExpanded(Category, true);
    EXPECT_EQ(Images.ImageIndex(Tree, Category, false), TTreeImages::Open);
    TSiteTreeNode* Browse = List.AddBrowseNode("\\Sites\\Extra\\", "Help", "html/help.html");
    EXPECT_EQ(Images.ImageIndex(Tree, Browse, false), TTreeImages::Browse);
    EXPECT_EQ(Images.ImageIndex(Tree, Browse->Parent(), false), TTreeImages::Added);
}

} // namespace
