#include "ui/main/MainForm.h"

#include "foundation/Globals.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "sites/ScheduleList.h"
#include "sites/Site.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"
#include "tests/support/WebEngineTestPage.h"
#include "tests/ui/RecordedMessages.h"
#include "ui/content/PanelBack.h"
#include "ui/controls/SiteTreeModel.h"
#include "ui/dialogs/Secret.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

using testsupport::ReadFileText;
using testsupport::WriteFileText;

std::vector<std::string> TopAndChildren(const TSiteTree& Tree) {
    std::vector<std::string> Names;
    for (const TSiteTreeNode* Node = Tree.First(); Node != nullptr; Node = Tree.Next(Node))
        Names.push_back(Node->Text());
    return Names;
}

// A data folder of its own for each window, with the options of a fresh
// installation.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitializeGlobals();
        // The page templates of the program folder, from the sources.
        if (const char* Resources = std::getenv("TARNWICK_RESOURCES"))
            ProgramFolder = std::string(Resources) + "/";
    }

    void FreshFolders(const std::string& Name) {
        DataFolder = testsupport::MakeTempFolder(Name);
        DefaultRoot = testsupport::MakeTempFolder(Name + "-sites");
        GlobalsFileName = DataFolder + "Globals.dat";
    }

    // The text a site list with the default categories saves.
    static std::string DefaultSitesText() {
        const std::string File = testsupport::MakeTempFolder("defaults") + "Sites.dat";
        TSiteList List;
        List.AddDefaultCategories();
        List.SaveToFile(File);
        return ReadFileText(File);
    }

    std::unique_ptr<TMainForm> MakeForm() {
        auto Form = std::make_unique<TMainForm>(Boxes);
        return Form;
    }

    testsupport::TRecordedMessages Boxes;
};

const std::string NoSitesFileBox = "Unable to read site file - attemping to read backup file ";
const std::string BackupBox = "Error reading backup sites file.  Some data may have been lost";

// The sites file and its backup at start-up. The boxes open only once the
// window is on the screen, never while it is being made.
TEST_F(MainFormTest, SitesFileAtStartUp) {
    const std::string Good = DefaultSitesText();
    const std::string Damaged = "<sitelist><nonsense>";
    const struct {
        const char* Name;
        std::optional<std::string> File, Backup;
        bool SiteBelowRoot;
        std::vector<std::string> Boxes;
        bool FirstRun;
        bool BackupKept;
    } Cases[] = {
        {"good", Good, std::nullopt, false, {}, false, false},
        {"backup only", std::nullopt, Good, false, {NoSitesFileBox}, false, true},
        {"both damaged", Damaged, Damaged, false, {NoSitesFileBox, BackupBox}, true, true},
        {"no node", std::string(), std::nullopt, false, {NoSitesFileBox}, true, false},
        {"empty, sites below root", std::nullopt, std::nullopt, true, {}, false, false},
        {"empty", std::nullopt, std::nullopt, false, {}, true, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        FreshFolders("case");
        Boxes.Shown.clear();
        if (Case.File)
            WriteFileText(DataFolder + "Sites.dat", *Case.File);
        if (Case.Backup)
            WriteFileText(DataFolder + "Sites.bak", *Case.Backup);
        if (Case.SiteBelowRoot) {
            fs::create_directories(DefaultRoot + "one/Siteloom");
            WriteFileText(DefaultRoot + "one/Siteloom/Siteloom.dat", "<site name=\"One\"></site>");
        }
        auto Form = MakeForm();
        EXPECT_TRUE(Boxes.Shown.empty());
        Form->show();
        EXPECT_TRUE(Boxes.Shown.empty());
        QCoreApplication::processEvents();
        EXPECT_EQ(Boxes.Shown, Case.Boxes);
        EXPECT_EQ(Form->FirstRun(), Case.FirstRun);
        const std::vector<std::string> Names = TopAndChildren(Form->SiteList().SiteTree());
        ASSERT_FALSE(Names.empty());
        EXPECT_EQ(Names.front(), "Sites");
        if (Case.SiteBelowRoot) {
            ASSERT_EQ(Form->SiteList().Count(), 1);
            EXPECT_EQ(Form->SiteList().Sites(0)->Name(), "One");
        }
        if (Case.BackupKept) {
            EXPECT_EQ(ReadFileText(DataFolder + "Sites.bak"), *Case.Backup);
        }
        // The first node is open and selected.
        EXPECT_EQ(Form->CurrentTreeNode(), Form->SiteList().SiteTree().First());
        Form->close();
        QCoreApplication::processEvents();
        EXPECT_FALSE(Form->isVisible());
        if (std::string(Case.Name) == "good") {
            EXPECT_EQ(ReadFileText(DataFolder + "Sites.dat"), Good);
        }
    }
}

// The last save runs when the close is accepted: a failure is reported
// while the window is still there, and the window goes once the box is
// answered.
TEST_F(MainFormTest, FinalSaveFailureIsAnsweredBeforeTheWindowGoes) {
    FreshFolders("close");
    auto Form = MakeForm();
    Form->show();
    QCoreApplication::processEvents();
    // A folder in the way of the new sites file makes its writing fail.
    fs::create_directories(DataFolder + "Sites.tmp/inside");
    Boxes.Shown.clear();
    Form->close();
    ASSERT_EQ(Boxes.Shown.size(), 1U);
    EXPECT_TRUE(Boxes.Shown[0].starts_with("Error writing site list: ")) << Boxes.Shown[0];
    EXPECT_TRUE(Form->isVisible());
    QCoreApplication::processEvents();
    EXPECT_FALSE(Form->isVisible());
    Form.reset();
    EXPECT_EQ(Boxes.Shown.size(), 1U);
}

TEST_F(MainFormTest, LoadSettings) {
    FreshFolders("settings");
    {
        auto Form = MakeForm();
        Form->LoadSettings();
        EXPECT_EQ(Form->Settings().NameWidth, 112);
        EXPECT_EQ(Form->Settings().FileAddresssWidth, 352);
        EXPECT_EQ(Form->Settings().SiteTreeWidth, 150);
    }
    // The older key store, read only while there is no options file; its
    // first missing value ends the reading.
    {
        platform::Registry Reg;
        ASSERT_TRUE(Reg.OpenKey(kOptionsRegistryKey, true));
        for (const char* Name :
             {"NameWidth", "URLWIdth", "FolderWidth", "ActionWidth", "LastUpdateWidth"})
            Reg.WriteInteger(Name, 7);
        Reg.WriteInteger("SiteTreeWidth", 10);
        Reg.WriteInteger("FileAddresssWidth", 99);
        Reg.CloseKey();
        auto Form = MakeForm();
        Form->LoadSettings();
        EXPECT_EQ(Form->Settings().URLWIdth, 7);
        EXPECT_EQ(Form->Settings().SiteTreeWidth, 10);
        EXPECT_EQ(Form->Settings().FileAddresssWidth, 352);
    }
    {
        platform::IniFile Ini(GlobalsFileName);
        Ini.WriteInteger("AppData", "NameWidth", 130);
        Ini.WriteInteger("AppData", "SiteTreeWidth", 10);
        Ini.UpdateFile();
        auto Form = MakeForm();
        Form->LoadSettings();
        EXPECT_EQ(Form->Settings().NameWidth, 130);
        EXPECT_EQ(Form->Settings().URLWIdth, 211);
        EXPECT_EQ(Form->Settings().SiteTreeWidth, 50);
    }
    // What the window saves comes back: the tree width with the rest.
    {
        auto Form = MakeForm();
        Form->show();
        QCoreApplication::processEvents();
        Form->findChild<QSplitter*>()->setSizes({230, 500});
        Form->SaveSettings();
        Form->hide();
        auto Again = MakeForm();
        Again->LoadSettings();
        EXPECT_EQ(Again->Settings().SiteTreeWidth, 230);
    }
}

// Drag and drop, renaming and new categories on the real site list.
TEST_F(MainFormTest, TreeInteraction) {
    FreshFolders("tree");
    auto Form = MakeForm();
    Form->show();
    QCoreApplication::processEvents();
    TSiteList& List = Form->SiteList();
    TSiteTree& Tree = List.SiteTree();
    TSiteTreeNode* Root = Tree.First();
    ASSERT_NE(Root, nullptr);
    ASSERT_GE(Root->Count(), 2);
    TSiteTreeNode* A = Root->Item(0);
    TSiteTreeNode* B = Root->Item(1);
    Form->SelectNode(A);
    // The content area follows the selection.
    EXPECT_EQ(Form->Panel()->CurrentPage(), ppSites);
    // The Menu key (or Shift+F10) opens the tree's menu for the current node.
    auto* Menu = Form->findChild<QMenu*>(QStringLiteral("SiteTreeMenu"));
    ASSERT_NE(Menu, nullptr);
    QTreeView* View = Form->SiteTreeView();
    const QPoint At = View->visualRect(View->currentIndex()).center();
    QContextMenuEvent Key(QContextMenuEvent::Keyboard, At, View->viewport()->mapToGlobal(At));
    QCoreApplication::sendEvent(View->viewport(), &Key);
    EXPECT_TRUE(Menu->isVisible());
    EXPECT_EQ(Form->CurrentTreeNode(), A);
    Menu->hide();
    Form->AddCategory("Inner");
    ASSERT_EQ(A->Count(), 1);
    TSiteTreeNode* Inner = A->Item(0);
    EXPECT_EQ(Form->CurrentTreeNode(), Inner);

    // Onto its own child: the box, and nothing moves.
    const std::vector<std::string> Before = TopAndChildren(Tree);
    TSiteTreeModel* Model = Form->SiteTreeModel();
    std::unique_ptr<QMimeData> Data(Model->mimeData({Model->IndexOf(A)}));
    Boxes.Shown.clear();
    EXPECT_TRUE(Model->dropMimeData(Data.get(), Qt::MoveAction, -1, 0, Model->IndexOf(Inner)));
    EXPECT_EQ(Boxes.Shown, std::vector<std::string>{"You can't make a node a child of itself"});
    EXPECT_EQ(TopAndChildren(Tree), Before);
    // Onto another category: moved there.
    Data.reset(Model->mimeData({Model->IndexOf(Inner)}));
    EXPECT_TRUE(Model->dropMimeData(Data.get(), Qt::MoveAction, -1, 0, Model->IndexOf(B)));
    EXPECT_EQ(Inner->Parent(), B);

    // A category name keeps no "\"; a site rename reaches the group tree.
    EXPECT_TRUE(Model->setData(Model->IndexOf(Inner), QStringLiteral("a\\b")));
    EXPECT_EQ(Inner->Text(), "a#b");
    TSchedule* Weekly = const_cast<TScheduleList*>(List.Schedules())->Add();
    Weekly->Name = "Weekly";
    TSite* Site = List.AddSite();
    Site->SetName("Old");
    Site->SetScheduleRefNo(Weekly->RefNo);
    TSiteTreeNode* SiteNode = List.AddSiteNode(Tree, Inner, Site);
    List.RebuildScheduleTree();
    EXPECT_TRUE(Model->setData(Model->IndexOf(SiteNode), QStringLiteral("New")));
    EXPECT_EQ(Site->Name(), "New");
    const TSiteTreeNode* GroupNode = TSiteList::FindSiteNode(List.GroupTree(), Site);
    ASSERT_NE(GroupNode, nullptr);
    EXPECT_EQ(GroupNode->Text(), "New");
    // A site in a category can be dragged, and nothing can be dropped on a
    // browse entry.
    EXPECT_TRUE(Model->flags(Model->IndexOf(SiteNode)) & Qt::ItemIsDragEnabled);
    TSiteTreeNode* Browse = List.AddBrowseNode("\\Sites\\", "Help", "html/help.html");
    ASSERT_NE(Browse, nullptr);
    EXPECT_FALSE(Model->flags(Model->IndexOf(Browse)) & Qt::ItemIsDropEnabled);
    Form->close();
}

// The enabling rule, and the developer form's "Show all buttons" on the
// window itself.
TEST_F(MainFormTest, ShowAllButtonsEnablesTheBuiltActions) {
    FreshFolders("showall");
    auto Form = MakeForm();
    Form->show();
    QCoreApplication::processEvents();
    QAction* Pause = Form->Action(QStringLiteral("acPause"));
    QAction* Go = Form->Action(QStringLiteral("acGo"));
    EXPECT_FALSE(Pause->isEnabled());
    Form->Secret().ShowAll()->setChecked(true);
    EXPECT_TRUE(Pause->isEnabled());
    EXPECT_TRUE(Form->Action(QStringLiteral("acPauseAll"))->isEnabled());
    // Still waiting for the flow that starts downloads.
    EXPECT_FALSE(Go->isEnabled());
    Form->Secret().ShowAll()->setChecked(false);
    EXPECT_FALSE(Pause->isEnabled());
    // Hidden at the first showing.
    for (const char* Name :
         {"acAddFormFilling", "acAddCopySite", "acMultiAdd", "acAddAdvanced", "acAddMultiPages"})
        EXPECT_FALSE(Form->Action(QString::fromLatin1(Name))->isVisible()) << Name;
    // The update groups are edited from the Utilities menu.
    EXPECT_TRUE(Form->Action(QStringLiteral("acEditUpdates"))->isVisible());
    EXPECT_EQ(Form->Action(QStringLiteral("acAddSite"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_FALSE(Form->TreePages()->isTabVisible(1));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Quillfen Version 3.30"));
    // The start page shows, after the first node was selected.
    ASSERT_NE(Form->Panel(), nullptr);
    EXPECT_EQ(Form->Panel()->CurrentPage(), ppWelcome);
    testsupport::RunEventLoopFor(std::chrono::seconds(2));
    EXPECT_EQ(Form->Panel()->CurrentPage(), ppWelcome);
    Form->close();
}

} // namespace

// Tab and Shift+Tab go from the site tree into the start page, through its
// links, and out again to the other widgets of the window, back to the
// tree: the page is no trap for a user without a mouse.
TEST_F(MainFormTest, TabGoesThroughTheStartPageAndBackToTheTree) {
    FreshFolders("tab");
    auto Form = MakeForm();
    Form->show();
    Form->activateWindow();
    QCoreApplication::processEvents();
    QWebEngineView* Pane = nullptr;
    ASSERT_TRUE(testsupport::RunEventLoopUntil([&] {
        for (QWebEngineView* View : Form->findChildren<QWebEngineView*>())
            if (View->isVisible())
                Pane = View;
        return Pane != nullptr &&
               testsupport::RunJavaScript(*Pane->page(),
                                          QStringLiteral("document.readyState == 'complete' && "
                                                         "document.links.length > 0"),
                                          QWebEngineScript::ApplicationWorld)
                   .toBool();
    })) << (Pane ? Pane->url().toString().toStdString() : "no pane");
    QTreeView* Tree = Form->SiteTreeView();
    for (const Qt::KeyboardModifier Modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
        SCOPED_TRACE(Modifier == Qt::NoModifier ? "Tab" : "Shift+Tab");
        Tree->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), Tree);
        // What had the focus, one entry per widget or page element.
        QStringList Path;
        for (int Key = 0; Key < 80 && (Path.isEmpty() || QApplication::focusWidget() != Tree);
             ++Key) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Modifier);
            // The page moves its own focus in its own process.
            testsupport::RunEventLoopFor(std::chrono::milliseconds(40));
            QWidget* Focus = QApplication::focusWidget();
            QString Now = Focus != nullptr ? QString::fromLatin1(Focus->metaObject()->className())
                                           : QStringLiteral("none");
            if (Focus != nullptr && Pane->isAncestorOf(Focus))
                Now = QStringLiteral("page:") +
                      testsupport::RunJavaScript(
                          *Pane->page(),
                          QStringLiteral("document.activeElement.tagName + ' ' + "
                                         "(document.activeElement.textContent || '').trim()"),
                          QWebEngineScript::ApplicationWorld)
                          .toString();
            if (Path.isEmpty() || Path.back() != Now)
                Path << Now;
        }
        const std::string Seen = Path.join(QStringLiteral(", ")).toStdString();
        // Several of the page's own elements, then out and round to the tree.
        EXPECT_GE(Path.filter(QRegularExpression(QStringLiteral("^page:[A-Z]"))).size(), 2) << Seen;
        EXPECT_EQ(QApplication::focusWidget(), Tree) << Seen;
    }
    Form->close();
}

// A site added or renamed in a running window widens the tree to show its
// whole name, on the first start as on later ones (whose saved width is
// kept otherwise), never beyond half the window.
TEST_F(MainFormTest, AnAddedOrRenamedSiteWidensTheTreeToItsName) {
    for (const bool Saved : {false, true}) {
        SCOPED_TRACE(Saved ? "width saved by an earlier session" : "first start");
        FreshFolders(Saved ? "widen-saved" : "widen");
        if (Saved) {
            platform::IniFile Ini(GlobalsFileName);
            Ini.WriteInteger("AppData", "SiteTreeWidth", 150);
            Ini.UpdateFile();
        }
        auto Form = MakeForm();
        Form->resize(1000, 600);
        Form->show();
        QCoreApplication::processEvents();
        QTreeView* View = Form->SiteTreeView();
        TSiteTreeModel* Model = Form->SiteTreeModel();
        // The tree's column holds the whole of each row shown: indentation,
        // icon, name and margins, as the view itself measures them.
        const auto Needed = [View] {
            return static_cast<QAbstractItemView*>(View)->sizeHintForColumn(0);
        };
        const auto NameFits = [&](const TSiteTreeNode* Node) {
            View->scrollTo(Model->IndexOf(Node));
            return Needed() <= View->viewport()->width();
        };
        TSiteList& List = Form->SiteList();
        TSite* Site = List.AddSite();
        Site->SetName("127.0.0.1:18452");
        TSiteTreeNode* Node = List.AddSiteNode(List.SiteTree(), List.SiteTree().First(), Site);
        Form->SelectNode(Node);
        testsupport::RunEventLoopFor(std::chrono::milliseconds(50));
        EXPECT_TRUE(NameFits(Node)) << Needed() << " " << View->viewport()->width();
        EXPECT_TRUE(Model->setData(Model->IndexOf(Node),
                                   QStringLiteral("127.0.0.1:18181 the second copy, renamed")));
        testsupport::RunEventLoopFor(std::chrono::milliseconds(50));
        EXPECT_TRUE(NameFits(Node)) << Needed() << " " << View->viewport()->width();
        Form->close();
    }
}
