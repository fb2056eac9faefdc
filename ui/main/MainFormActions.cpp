/*
 * Turns static tables into the window's actions, tool bar and menus, and keeps their state in step
 * with the selected node or site. CreateActions has to come first, because the builders fetch
 * actions by name from the FActions map. CreateContentArea then replaces some of them and deletes
 * the old objects, so it belongs before CreateToolBar, which would otherwise lose those buttons.
 * Later, UpdateActions collects facts through ActionInputs, lets ComputeActionStates apply the
 * rules and writes the answer back onto the actions.
 */
#include "ui/main/MainForm.h"

#include "engine/DLEngine.h"
#include "sites/Site.h"
#include "ui/content/ContentArea.h"
#include "ui/content/PanelBack.h"
#include "ui/controls/HelpTopic.h"
#include "ui/controls/SiteTreeModel.h"
#include "ui/dialogs/Secret.h"
#include "ui/main/SiteFlowRules.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <filesystem>
#include <set>

namespace {

// One row becomes one QAction in CreateActions.
struct TActionDef {
    // Serves as object name and as key in FActions, so it must be unique: a second row with the
    // same name would replace the first in the map.
    const char* Name;
    // The ampersand marks the mnemonic letter: "P&roperties" is reached with r.
    const char* Caption;
    // Text for QKeySequence. Use an empty string for no shortcut, not null, because CreateActions
    // reads the first character.
    const char* Shortcut;
    // Waits for the flow that gives it its work: disabled until then.
    bool Unbuilt;
    // Qt toggles the check mark of such an action on a click, before its handler runs, so a
    // handler that refuses the change has to put the mark back.
    bool Checkable;
};

// Every action of the window with its caption and shortcut.
const TActionDef ActionDefs[] = {
    {"acAddSite", "&Custom", "Ctrl+N", false, false},
    {"acAddAdvanced", "&Advanced site", "Shift+Ctrl+N", false, false},
    {"acAddSinglePage", "Single &page", "", false, false},
    {"acAddCopySite", "Raw site &copy", "", false, false},
    {"acAddMultiPages", "List of URLs", "", false, false},
    {"acAddFormFilling", "Form Filling", "", false, false},
    {"acMultiAdd", "&Multiple sites", "Ctrl+M", false, false},
    {"acPreferences", "P&roperties", "Alt+Return", false, false},
    {"acDelete", "&Delete...", "", false, false},
    {"acGo", "&Download", "Ctrl+G", false, false},
    {"acPause", "&Pause", "", false, false},
    {"acPauseAll", "Pause All", "Ctrl+P", false, false},
    {"acActionStrip", "&Full download", "Shift+Ctrl+S", false, true},
    {"acActionUpdate", "&Update", "", false, true},
    {"acActionContinue", "&Resume", "", false, true},
    {"acActionNone", "&None", "", false, true},
    {"acResumePaused", "Resume &paused sites", "Ctrl+R", false, false},
    {"acAutomatic", "Automatic mode", "", false, true},
    {"acDisconnect", "&Disconnect when done", "", false, true},
    {"acBrowse", "Open in &Browser", "", false, false},
    {"acExplore", "Open &Folder", "", false, false},
    {"acWhatsNew", "&Whats New", "", false, false},
    {"acViewReport", "&View Report", "", false, false},
    {"acReParse", "Re-Pars&e", "", false, false},
    {"acRepair", "&Repair", "", false, false},
    {"acImport", "&Import...", "Ctrl+I", false, false},
    {"acOpenSite", "Open Site", "", false, false},
    {"acOpenSites", "Open Sites", "", false, false},
    {"acOptions", "&Options", "Ctrl+O", false, false},
    {"acEditUpdates", "Edit update groups", "", false, false},
    {"acHelpContents", "&Contents", "", false, false},
    {"acExit", "E&xit", "Ctrl+Q", false, false},
    // Bound by the content panel to its browser and lists.
    {"acBack", "Back", "", true, false},
    {"acFwd", "Forward", "", true, false},
    {"acStop", "Stop", "", true, false},
    {"acRefresh", "Refresh", "", true, false},
    {"acHome", "Home", "", true, false},
    {"acPrint", "Print", "", true, false},
    {"acNextSite", "Next Site", "", true, false},
    {"acPrevSite", "Previous Site", "", true, false},
    {"acListNext", "Next", "", true, false},
    {"acListPrev", "Previous", "", true, false},
    {"acSearch", "Search", "", true, false},
};

// One row is one button or separator, placed from left to right in table order.
struct TToolDef {
    const char* Action; // null: a separator
    // Icon name looked up in the desktop theme first; the style's own picture is used when the
    // theme has none.
    const char* Theme;
    // Separator rows carry SP_CustomBase only to fill the field; CreateToolBar leaves the row
    // before reading it.
    QStyle::StandardPixmap Fallback;
    const char* ToolTip;
};

// Each action named here needs a row in ActionDefs too, since CreateToolBar uses the looked-up
// action directly.
const TToolDef ToolDefs[] = {
    {"acBack", "go-previous", QStyle::SP_ArrowBack, "Back"},
    {"acFwd", "go-next", QStyle::SP_ArrowForward, "Forward"},
    {"acPrevSite", "go-up", QStyle::SP_ArrowUp, "Previous site"},
    {"acNextSite", "go-down", QStyle::SP_ArrowDown, "Next site"},
    {"acStop", "process-stop", QStyle::SP_BrowserStop, "Stop"},
    {"acRefresh", "view-refresh", QStyle::SP_BrowserReload, "Refresh"},
    {"acHome", "go-home", QStyle::SP_DirHomeIcon, "Home"},
    {"acPrint", "document-print", QStyle::SP_FileIcon, "Print"},
    {nullptr, nullptr, QStyle::SP_CustomBase, nullptr},
    {"acAddSite", "list-add", QStyle::SP_FileDialogNewFolder, "Add a new site"},
    {"acPreferences", "document-properties", QStyle::SP_FileDialogInfoView,
     "Properties of the selected site"},
    {"acGo", "go-down-search", QStyle::SP_ArrowDown, "Download the selected site"},
    {nullptr, nullptr, QStyle::SP_CustomBase, nullptr},
    // Qt's question mark: its dialog help icon is a red and white life ring
    // that reads as "error" or "close" at this size.
    {"acHelpContents", "help-contents", QStyle::SP_TitleBarContextHelpButton, "Help"},
};

// The set is filled from ActionDefs on the first call and kept for the life of the program, so
// SetActionEnabled does not walk the table each time.
std::set<QString>& UnbuiltActions() {
    static std::set<QString> Names = [] {
        std::set<QString> Result;
        for (const TActionDef& Def : ActionDefs)
            if (Def.Unbuilt)
                Result.insert(QString::fromLatin1(Def.Name));
        return Result;
    }();
    return Names;
}

} // namespace

// Must run once, before anything asks for an action by name. The window is the parent of the
// actions and so deletes them, except for those CreateContentArea deletes earlier.
void TMainForm::CreateActions() {
    for (const TActionDef& Def : ActionDefs) {
        auto* Act = new QAction(QString::fromLatin1(Def.Caption), this);
        Act->setObjectName(QString::fromLatin1(Def.Name));
        if (*Def.Shortcut != '\0')
            Act->setShortcut(QKeySequence(QString::fromLatin1(Def.Shortcut)));
        Act->setCheckable(Def.Checkable);
        Act->setEnabled(!Def.Unbuilt);
        // The map holds plain pointers and owns nothing; whoever deletes an action must replace
        // its entry, as CreateContentArea does.
        FActions[Act->objectName()] = Act;
    }
    connect(Action(QStringLiteral("acHelpContents")), &QAction::triggered, this,
            [] { ShowHelpTopic(0); });
    connect(Action(QStringLiteral("acOptions")), &QAction::triggered, this,
            &TMainForm::OptionsExecute);
}

// Gives null for an unknown name. Callers that use the result directly rely on the name having
// been registered beforehand.
QAction* TMainForm::Action(const QString& Name) const {
    const auto It = FActions.find(Name);
    return It == FActions.end() ? nullptr : It->second;
}

// Needs the actions from CreateActions and the replacements from CreateContentArea, because a
// button stays tied to the action object it was made from.
void TMainForm::CreateToolBar() {
    FToolBar = new QToolBar(QStringLiteral("ToolBar2"), this);
    FToolBar->setObjectName(QStringLiteral("ToolBar2"));
    FToolBar->setIconSize(QSize(20, 20));
    FToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    FToolBar->setMovable(false);
    const QStyle* Style = QApplication::style();
    for (const TToolDef& Def : ToolDefs) {
        if (Def.Action == nullptr) {
            FToolBar->addSeparator();
            continue;
        }
        QAction* Act = Action(QString::fromLatin1(Def.Action));
        // The picture belongs to the action, not to the button, so a menu holding the same action
        // can show it as well.
        Act->setIcon(
            QIcon::fromTheme(QString::fromLatin1(Def.Theme), Style->standardIcon(Def.Fallback)));
        Act->setToolTip(QString::fromLatin1(Def.ToolTip));
        FToolBar->addAction(Act);
    }
    // A tool button shows the icon text while menus show the normal text. UpdateActions can
    // therefore change the button's caption later and leave the menu entry "&Download" alone.
    Action(QStringLiteral("acGo"))->setIconText(QStringLiteral("Download"));
    // The large buttons show their captions beside the picture.
    for (const char* Name : {"acAddSite", "acPreferences", "acGo"})
        if (auto* Button = qobject_cast<QToolButton*>(
                FToolBar->widgetForAction(Action(QString::fromLatin1(Name)))))
            Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

// The button is made by the tool bar itself, so it is looked up through its action. CreateToolBar
// must have run.
QToolButton* TMainForm::GoButton() const {
    return qobject_cast<QToolButton*>(FToolBar->widgetForAction(Action(QStringLiteral("acGo"))));
}

void TMainForm::CreateMenus() {
    // Appends the named actions in order; a null entry becomes a separator. Menus share the same
    // action objects, so enabling or checking one shows in each menu that holds it.
    const auto Add = [this](QMenu* Menu, std::initializer_list<const char*> Names) {
        for (const char* Name : Names) {
            if (Name == nullptr)
                Menu->addSeparator();
            else
                Menu->addAction(Action(QString::fromLatin1(Name)));
        }
    };
    // This action has no row in ActionDefs, so it is entered in FActions by hand; it is then found
    // by name like the others.
    auto* AddCategory = new QAction(QStringLiteral("Add category"), this);
    AddCategory->setObjectName(QStringLiteral("Addcategory1"));
    connect(AddCategory, &QAction::triggered, this, &TMainForm::AddCategoryClick);
    FActions[AddCategory->objectName()] = AddCategory;

    QMenuBar* Bar = menuBar();
    Bar->setObjectName(QStringLiteral("MainMenu"));
    QMenu* Site = Bar->addMenu(QStringLiteral("&Site"));
    Add(Site, {"acOpenSite", "acOpenSites", "acImport", nullptr, "acPreferences", "acDelete",
               nullptr, "acExit"});
    QMenu* New = Bar->addMenu(QStringLiteral("&New"));
    // The trailing null separates the site kinds from the category entry added next.
    Add(New, {"acAddSite", "acAddAdvanced", "acAddSinglePage", "acAddCopySite", "acAddMultiPages",
              "acAddFormFilling", "acMultiAdd", nullptr});
    New->addAction(AddCategory);
    // ConnectDownloadActions finds this menu by its exact title. With another text here, the
    // status window and paused sites entries would not be added.
    QMenu* Download = Bar->addMenu(QStringLiteral("&Download"));
    Add(Download, {"acGo", "acPause", "acPauseAll", "acResumePaused", nullptr, "acActionStrip",
                   "acActionUpdate", "acActionContinue", "acActionNone", nullptr, "acAutomatic",
                   "acDisconnect"});
    QMenu* Utilities = Bar->addMenu(QStringLiteral("&Utilities"));
    Add(Utilities, {"acBrowse", "acExplore", "acWhatsNew", "acViewReport", nullptr, "acReParse",
                    "acRepair", nullptr, "acEditUpdates"});
    QMenu* Options = Bar->addMenu(QStringLiteral("&Options"));
    Add(Options, {"acOptions"});
    QMenu* Help = Bar->addMenu(QStringLiteral("&Help"));
    Add(Help, {"acHelpContents"});
    auto* About = Help->addAction(QStringLiteral("&About"));
    About->setObjectName(QStringLiteral("About1"));
    connect(About, &QAction::triggered, this, &TMainForm::ShowAbout);
    CreateSupportItem(Help);

    // The next action of a site, as a sub-menu of the tree menus.
    auto* Action1 = new QMenu(QStringLiteral("Action"), this);
    // One sub-menu serves both tree menus. addMenu does not take ownership, so the window stays
    // its parent.
    Action1->setObjectName(QStringLiteral("Action1"));
    Add(Action1, {"acActionStrip", "acActionUpdate", "acActionContinue", "acActionNone"});
    auto* Delete1 = Action(QStringLiteral("acDelete"));

    // Opened by the sites grid through a handler set in CreateContentArea. That handler reads the
    // member at click time, so the menu may be created after the grid.
    FPopupMenu1 = new QMenu(this);
    FPopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Add(FPopupMenu1,
        {"acGo", "acPreferences", "acDelete", nullptr, "acBrowse", "acExplore", "acWhatsNew"});
    // Walks over the addresses of the two members, so each new menu is stored in the member
    // itself.
    for (QMenu** Menu : {&FSiteTreeMenu, &FGroupTreeMenu}) {
        *Menu = new QMenu(this);
        (*Menu)->addAction(Action(QStringLiteral("acGo")));
        (*Menu)->addMenu(Action1);
        (*Menu)->addSeparator();
        Add(*Menu, {"acPreferences"});
        (*Menu)->addAction(Delete1);
        (*Menu)->addSeparator();
        Add(*Menu, {"acBrowse", "acExplore", "acWhatsNew"});
    }
    FSiteTreeMenu->setObjectName(QStringLiteral("SiteTreeMenu"));
    FGroupTreeMenu->setObjectName(QStringLiteral("GroupTreeMenu"));
    // Only the site tree can add categories from its menu; the group tree menu ends with the
    // shared entries.
    FSiteTreeMenu->addSeparator();
    FSiteTreeMenu->addAction(AddCategory);
}

// The test goes by name, so it also holds for an action that was replaced: "acBack" stays disabled
// here even with Enabled true, while "acGo" follows Enabled.
void TMainForm::SetActionEnabled(const QString& Name, bool Enabled) {
    // Actions of flows not built yet stay disabled whatever the rule says.
    Action(Name)->setEnabled(Enabled && UnbuiltActions().count(Name) == 0);
}

// Takes a snapshot of what the rules need, so that ComputeActionStates gets plain values. It looks
// at the disk on each call.
TActionInputs TMainForm::ActionInputs() const {
    TActionInputs In;
    const TSiteTreeNode* Node = CurrentTreeNode();
    In.HasNode = Node != nullptr;
    In.NodeKind = Node != nullptr ? Node->Kind() : TNodeKind::None;
    In.NodeHasParent = Node != nullptr && Node->Parent() != nullptr;
    // The site can differ from the tree node above: while the sites list is shown, it is the one
    // picked in the list. Without a site, the fields below keep their defaults.
    if (const TSite* Site = CurrentSite()) {
        // Passing an error code keeps the file checks from throwing; a path that can't be read
        // counts as absent.
        std::error_code Ignored;
        In.HasSite = true;
        In.Running = Site->Running();
        // The folder is joined as plain text, so it has to end in a separator for the log to be
        // looked for inside it.
        In.HasLog = std::filesystem::exists(Site->Folder() + "Siteloom/Strip.log", Ignored);
        In.ReportExists = std::filesystem::is_regular_file(ReportPageOf(*Site), Ignored);
        // An empty name means there is no root file and is not looked up.
        In.RootFileExists =
            !Site->RootFile().empty() && std::filesystem::exists(Site->RootFile(), Ignored);
        In.Actions = Site->Actions();
        In.NextAction = Site->Action();
    }
    // The engine may not exist yet; that counts as not busy.
    In.EngineBusy = FEngine && FEngine->GetSiteCount() > 0;
    In.DisconnectWhenDone = FDisconnectWhenDone;
    // The order matters: once the window is being destroyed, FSecret is not touched at all.
    In.ShowAll = !FDestroying && FSecret && FSecret->ShowAllButtons();
    return In;
}

// Call it after a change of selection, page or running state. It does nothing during destruction,
// when the parts it reads may be gone.
void TMainForm::UpdateActions() {
    if (FDestroying)
        return;
    const TActionStates S = ComputeActionStates(ActionInputs());
    SetActionEnabled(QStringLiteral("acGo"), S.Go);
    SetActionEnabled(QStringLiteral("acPreferences"), S.Preferences);
    SetActionEnabled(QStringLiteral("acReParse"), S.ReParse);
    SetActionEnabled(QStringLiteral("acRepair"), S.Repair);
    SetActionEnabled(QStringLiteral("acDelete"), S.Delete);
    // Browse and Explore are hidden when they do not apply, not merely greyed like the others.
    Action(QStringLiteral("acBrowse"))->setVisible(S.BrowseVisible);
    SetActionEnabled(QStringLiteral("acBrowse"), S.BrowseVisible);
    Action(QStringLiteral("acExplore"))->setVisible(S.Explore);
    SetActionEnabled(QStringLiteral("acExplore"), S.Explore);
    SetActionEnabled(QStringLiteral("acViewReport"), S.ViewReport);
    SetActionEnabled(QStringLiteral("acWhatsNew"), S.WhatsNew);
    // The four next actions need both values, so they are set from one table; the order of the
    // fields must match the initialisers.
    const struct {
        const char* Name;
        bool Enabled;
        bool Checked;
    } Next[] = {{"acActionStrip", S.Strip, S.StripChecked},
                {"acActionUpdate", S.Update, S.UpdateChecked},
                {"acActionNone", S.None, S.NoneChecked},
                {"acActionContinue", S.Continue, S.ContinueChecked}};
    for (const auto& Item : Next) {
        SetActionEnabled(QString::fromLatin1(Item.Name), Item.Enabled);
        // Also undoes a toggle made by a click. setChecked does not emit triggered, so
        // SetNextAction is not started again from here.
        Action(QString::fromLatin1(Item.Name))->setChecked(Item.Checked);
    }
    SetActionEnabled(QStringLiteral("acPause"), S.Pause);
    SetActionEnabled(QStringLiteral("acPauseAll"), S.PauseAll);
    SetActionEnabled(QStringLiteral("acDisconnect"), S.Disconnect);
    Action(QStringLiteral("acDisconnect"))->setChecked(S.DisconnectChecked);
    // An empty caption means no change: the button keeps its last text.
    if (!S.GoCaption.empty())
        Action(QStringLiteral("acGo"))->setIconText(QString::fromStdString(S.GoCaption));
    if (FPanel)
        FPanel->UpdateActions();
}

// Page 0 holds the site tree and page 1 the group tree; another page has no current node. A change
// in the order of the tabs must be followed here.
TSiteTreeNode* TMainForm::CurrentTreeNode() const {
    if (FTreePages->currentIndex() == 0)
        return FSiteModel->NodeOf(FSiteTree->currentIndex());
    if (FTreePages->currentIndex() == 1)
        return FGroupModel->NodeOf(FGroupTree->currentIndex());
    return nullptr;
}

// While the sites list is shown, its selection alone decides: with nothing picked there the result
// is null, even if the tree has a site selected.
TSite* TMainForm::CurrentSite() const {
    if (FPanel && FContent->NewPages->currentWidget() == FContent->NewSites)
        return ListSite();
    const TSiteTreeNode* Node = CurrentTreeNode();
    return Node != nullptr ? Node->Site() : nullptr;
}
