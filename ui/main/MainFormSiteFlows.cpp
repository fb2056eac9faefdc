// The main window's flows that add, edit and import sites through the site
// wizard. The wizard is opened without blocking the caller; its answer
// finishes the flow.
#include "ui/main/MainForm.h"

#include "engine/DLEngine.h"
#include "engine/Grabber.h"
#include "foundation/CmdMgr.h"
#include "foundation/Logging.h"
#include "sites/DiskFileList.h"
#include "sites/FileData.h"
#include "sites/SecretFilter.h"
#include "sites/Site.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/dialogs/CBListener.h"
#include "ui/dialogs/ReparseDialog.h"
#include "ui/main/SiteFlowRules.h"
#include "ui/sites/SchedulesForm.h"
#include "ui/sites/SiteWizard3.h"

#include <QAction>
#include <QTabWidget>

#include <filesystem>

namespace {

// The help topic of the box for a site that is downloading.
constexpr int RunningHelpContext = 10010;
const char* const RunningText = "This function is not available while the site is being downloaded";

// The add commands of the menus and the wizard's kind for each.
struct TAddAction {
    const char* Action;
    // Handed through AddSiteFlow to PrepareNewSite.
    int Mode;
};
const TAddAction AddActions[] = {
    {"acAddSite", 0},       {"acAddAdvanced", 1},   {"acAddCopySite", 2},
    {"acAddSinglePage", 3}, {"acAddMultiPages", 4}, {"acAddFormFilling", 5},
};

// The category node of Node: a site node stands for its parent.
TSiteTreeNode* CategoryOf(TSiteTreeNode* Node) {
    if (Node != nullptr && Node->Kind() == TNodeKind::Site)
        return Node->Parent();
    return Node;
}

} // namespace

// Forgets the wizard if it is the current one and schedules its deletion. Because deleteLater
// waits for the event loop, a finished handler may still call the wizard after this, as EditSite
// and ImportSite do.
void TMainForm::DropWizard(TSiteWizardForm* Wizard) {
    if (FWizardForm == Wizard)
        FWizardGuard = nullptr;
    Wizard->deleteLater();
}

// The two saves are independent: a failure in the settings is reported there and does not keep the
// site list from being written. The result of SaveSiteList is not used here.
void TMainForm::SaveAll() {
    SaveSettings();
    SaveSiteList();
}

// Creates a wizard and registers it as the open one. Callers check OpenWizard() first and must end
// with DropWizard; otherwise later requests would only raise the old window.
TSiteWizardForm* TMainForm::MakeWizard(const TSiteTreeNode* Category, const TSite* Site) {
    auto* Wizard = new TSiteWizardForm(FBoxes, this);
    Wizard->setObjectName(QStringLiteral("SiteWizard"));
    Wizard->Schedules = FSchedules.get();
    const int Index = FSiteList->FillCategoryTree(Wizard->CategoryTree(), Site, Category);
    // A negative index means there is no match in the filled tree, and the first entry is selected
    // instead.
    Wizard->SelectCategory(Index >= 0 ? Index : 0);
    FWizardGuard = Wizard;
    FWizardForm = Wizard;
    return Wizard;
}

// Runs in two ways. With a command the wizard is filled in and confirmed within this call; without
// one it is opened and the finished handler completes the flow later. Both ways pass a confirmed
// site to FinishAddSite, then drop the wizard and save, even if nothing was added.
void TMainForm::AddSiteFlow(TSiteTreeNode* Category, const std::string& Address, int Mode,
                            const TCommand* Command) {
    // One wizard at a time: a second request shows the open one.
    if (TSiteWizardForm* Open = OpenWizard()) {
        Open->raise();
        Open->activateWindow();
        return;
    }
    // The site is kept out of the list until it is confirmed, so that no
    // save meanwhile writes a site the user may still cancel.
    auto Site = std::make_shared<std::unique_ptr<TSite>>(
        std::make_unique<TSite>(FSiteList.get(), FSiteList->NextRefNo()));
    // Kept as a path because the category node may be deleted while the wizard is open;
    // FinishAddSite looks it up again.
    const std::string CategoryPath = TSiteList::CategoryPath(Category);
    TSiteWizardForm* Wizard = MakeWizard(Category, nullptr);

    if (Command != nullptr) {
        std::string Returned;
        bool Confirmed = false;
        try {
            // An exception leaves Confirmed false, so it is logged and the new site is discarded
            // like a refused one.
            Confirmed = Wizard->AddSiteByCommand(**Site, *Command, Returned);
        } catch (const std::exception& Error) {
            GetLog().Add(std::string("Add site: ") + Error.what());
        }
        if (Confirmed) {
            // The unique_ptr is empty after this move; the log line below therefore reads the site
            // through the returned pointer.
            TSite* Added = FinishAddSite(std::move(*Site), CategoryPath, Returned);
            // The addresses may carry a login: the line keeps none of it.
            GetLog().Add(TSecretFilter::Of(*Added).Apply(
                "Command: " + Command->Name() + ". URL: " + Added->StartURL() +
                ". Name: " + Added->Name() + ". RefNo: " + std::to_string(Added->RefNo())));
        }
        DropWizard(Wizard);
        SaveAll();
        return;
    }

    (*Site)->SetStartURL(Address.empty() ? TGrabber(DesktopBrowserAddressSource()).GetBrowserURL()
                                         : Address);
    Wizard->PrepareNewSite(**Site, Mode);
    // The handler shares ownership of the site. After a confirmation the site moves into the list;
    // after a cancel it is destroyed along with the last copy of the holder.
    connect(Wizard, &QDialog::finished, this, [this, Wizard, Site, CategoryPath](int Result) {
        std::string Returned;
        if (Wizard->Finish(Result, Returned))
            FinishAddSite(std::move(*Site), CategoryPath, Returned);
        DropWizard(Wizard);
        SaveAll();
    });
    Wizard->open();
}

// Puts a confirmed site into the list and both trees, then starts it if its schedule says so. The
// returned pointer is borrowed: the list owns the site from here on.
TSite* TMainForm::FinishAddSite(std::unique_ptr<TSite> Owned, const std::string& CategoryPath,
                                const std::string& ReturnedPath) {
    Owned->SetFolder(WithFolderSlash(Owned->Folder()));
    Owned->SetAction(TSiteAction::Strip);
    TSiteTree& Tree = FSiteList->SiteTree();
    // A returned path that names no category leads to the first node.
    TSiteTreeNode* Category = !ReturnedPath.empty() ? FSiteList->FindCategoryNode(ReturnedPath)
                                                    : FSiteList->FindCategoryNode(CategoryPath);
    if (Category == nullptr)
        Category = Tree.First();
    // The first node or a found one may be a site, which cannot hold another site; its parent is
    // used then.
    Category = CategoryOf(Category);
    // Has to precede the tree calls, which need the pointer to the site as owned by the list.
    TSite* Site = FSiteList->AddSite(std::move(Owned));
    SelectNode(FSiteList->AddSiteNode(Tree, Category, Site));
    FSiteList->AddSiteToScheduleTree(Site);
    // A site without a place in the group tree is normal here; the selection in the site tree then
    // stands.
    if (TSiteTreeNode* Group = TSiteList::FindSiteNode(FSiteList->GroupTree(), Site))
        SelectNode(Group);
    UpdateActions();
    RunWhenToRun(Site, true);
    return Site;
}

// With SchWhen 0 the site starts now, with 1 nothing happens, and any other value marks a planned
// download and lets the scheduler decide which sites to start.
void TMainForm::RunWhenToRun(TSite* Site, bool Automatic) {
    switch (Site->SchWhen()) {
    case 0:
        DoGo(Site, false, false);
        break;
    case 1:
        break;
    default:
        FPlannedDownload = true;
        StartScheduledSites(Automatic);
        break;
    }
}

// Edits a site through the wizard, then brings the trees in line with what changed: category
// first, then name, then group. The order matters because the name step works on the node that the
// move may have replaced.
void TMainForm::EditSite(TSite* Site) {
    if (Site == nullptr)
        return;
    if (Site->Running()) {
        FBoxes.Show({TMessageKind::Warning, RunningText, TMessageButtons::Ok, RunningHelpContext},
                    {});
        return;
    }
    if (TSiteWizardForm* Open = OpenWizard()) {
        Open->raise();
        return;
    }
    // The wizard works on the site itself, so the old name must be copied now for the comparison
    // in the handler.
    const std::string OldName = Site->Name();
    const std::int32_t RefNo = Site->RefNo();
    TSiteWizardForm* Wizard = MakeWizard(nullptr, Site);
    Wizard->PrepareEditSite(*Site);
    connect(Wizard, &QDialog::finished, this, [this, Wizard, RefNo, OldName](int Result) {
        DropWizard(Wizard);
        TSite* Site = FSiteList->FindByRefNo(RefNo);
        std::string Returned;
        // The site is tested first: if it was deleted while the wizard was open, Finish is not
        // called and nothing is written to a freed site.
        if (Site == nullptr || !Wizard->Finish(Result, Returned)) {
            SaveAll();
            return;
        }
        // The question does not hold up the rest of the handler. Its answer comes later, which is
        // why the site is looked up again by number there.
        if (Wizard->FilesChanged)
            FBoxes.Show({TMessageKind::Question,
                         "You have changed the file settings.  Do you want me to search the "
                         "downloaded files for new files which may now be in range (You can use "
                         "update to download these files)?",
                         TMessageButtons::YesNo},
                        [this, RefNo](TMessageAnswer Answer) {
                            TSite* Found = FSiteList->FindByRefNo(RefNo);
                            if (Answer != TMessageAnswer::Yes || Found == nullptr)
                                return;
                            auto* Dialog = new TReParse(this);
                            Dialog->SetMessageBoxes(&FBoxes);
                            connect(Dialog, &TReParse::Finished, Dialog, &QObject::deleteLater);
                            Dialog->FindNewFiles(*Found);
                        });
        Site->SetFolder(WithFolderSlash(Site->Folder()));
        TSiteTree& Tree = FSiteList->SiteTree();
        TSiteTreeNode* Node = TSiteList::FindSiteNode(Tree, Site);
        // An empty path means no category came back, and the site stays where it is. The same
        // holds if the path names its present parent or no existing category.
        if (Node != nullptr && !Returned.empty()) {
            TSiteTreeNode* Target = FSiteList->FindCategoryNode(Returned);
            // If the move gives no node, Node keeps its old value and the steps below still work
            // on it.
            if (Target != nullptr && Target != Node->Parent())
                if (TSiteTreeNode* Moved = FSiteList->MoveNode(Tree, Target, Node))
                    Node = Moved;
        }
        // Renaming "News" to "Alpha" passes all three tests. If the node already shows the new
        // name, for instance after a move that created it afresh, nothing is replaced.
        if (Node != nullptr && Site->Name() != OldName && Node->Text() != Site->Name()) {
            // A new node keeps the name order of its category.
            TSiteTreeNode* Renamed = FSiteList->AddSiteNode(Tree, Node->Parent(), Site);
            // Deleted only after the new node exists, since the line above still reads the parent
            // from the old one.
            Tree.Delete(Node);
            SelectNode(Renamed);
        }
        TSiteTree& Groups = FSiteList->GroupTree();
        // The old group node is removed before the site is sorted in again, because the edit may
        // have changed its schedule; otherwise it could be listed under both groups.
        if (TSiteTreeNode* Group = TSiteList::FindSiteNode(Groups, Site))
            Groups.Delete(Group);
        FSiteList->AddSiteToScheduleTree(Site);
        if (TSiteTreeNode* Group = TSiteList::FindSiteNode(Groups, Site))
            SelectNode(Group);
        UpdateActions();
        RunWhenToRun(Site, FAutomatic);
        SaveAll();
    });
    Wizard->open();
}

// Takes an existing folder into the list in up to three stages: the wizard, a scan of the files if
// no file list is stored, and FinishImport. The shared holder keeps the site alive from stage to
// stage, as each one ends before the next begins.
void TMainForm::ImportSite() {
    if (TSiteWizardForm* Open = OpenWizard()) {
        Open->raise();
        return;
    }
    auto Site = std::make_shared<std::unique_ptr<TSite>>(
        std::make_unique<TSite>(FSiteList.get(), FSiteList->NextRefNo()));
    TSiteWizardForm* Wizard = MakeWizard(CategoryOf(CurrentTreeNode()), nullptr);
    Wizard->PrepareImportSite(**Site);
    connect(Wizard, &QDialog::finished, this, [this, Wizard, Site](int Result) {
        DropWizard(Wizard);
        std::string Returned;
        if (!Wizard->Finish(Result, Returned)) {
            SaveAll();
            return;
        }
        TSite& New = **Site;
        // Done while the folder still reads as the wizard left it; the closing slash is added
        // afterwards.
        New.SetStartURL(ImportedStartURL(New.StartURL(), New.Folder()));
        New.SetFolder(WithFolderSlash(New.Folder()));
        // Relies on the slash added above: "/copies/docs" has become "/copies/docs/", so the data
        // folder lands inside it and not beside it.
        const std::string Data = New.Folder() + "Siteloom/";
        std::error_code Ignored;
        const bool Stored = std::filesystem::exists(Data + "FileList.dat", Ignored) ||
                            std::filesystem::exists(Data + "FileList.cfg", Ignored);
        if (Stored) {
            FinishImport(Site, Returned, false);
            return;
        }
        // A failed import leaves no data folder of its own behind.
        const bool MadeData = !std::filesystem::exists(Data, Ignored);
        // The site's files are listed first; the import goes on when that
        // is done.
        auto* Dialog = new TReParse(this);
        Dialog->SetMessageBoxes(&FBoxes);
        // The outcome flag is ignored: FinishImport loads the file list itself and treats an empty
        // one as a failure.
        connect(Dialog, &TReParse::Finished, this, [this, Dialog, Site, Returned, MadeData](bool) {
            Dialog->deleteLater();
            FinishImport(Site, Returned, true, MadeData);
        });
        Dialog->Import(New);
    });
    Wizard->open();
}

// Completes an import from a stored file list or, with FromFolder, from one just built by a scan.
// Any standard exception on the way is logged and shown. MadeData says that the data folder came
// from this import and may be removed on failure.
void TMainForm::FinishImport(const std::shared_ptr<std::unique_ptr<TSite>>& Holder,
                             const std::string& ReturnedPath, bool FromFolder, bool MadeData) {
    // Refers to the site and not to the holder, so it does not depend on the holder still being
    // filled after the site moves into the list.
    TSite& New = **Holder;
    const std::string ListFile = New.Folder() + "Siteloom/FileList.cfg";
    try {
        TDiskFileList Files(New.OldFolder(), New.Folder());
        Files.LoadFromFile(ListFile, nullptr);
        // Thrown so that an empty list takes the same path as a failed load: log, message and
        // removal of a new data folder.
        if (Files.Count() == 0)
            throw std::runtime_error("No files in filelist");
        std::string Root = Files.GetRootFileName();
        if (!FromFolder) {
            // A copy made by this program lists the addresses of the server
            // it came from; the address typed says where the site is now,
            // and an update fetches from there.
            std::unique_ptr<PFileData> First = Files.GetItem(0);
            // A copy of the text is needed: the loop below changes item 0 first, and the later
            // items must still be compared with the old start address.
            const std::string OldStart = First->URL();
            Files.ReleaseItem(First);
            // Tries the move on the start address alone. If that leaves it unchanged, the site has
            // not moved, and the list is neither rewritten nor saved.
            if (MovedAddress(OldStart, OldStart, New.StartURL()) != OldStart) {
                for (int I = 0; I < Files.Count(); ++I) {
                    std::unique_ptr<PFileData> Item = Files.GetItem(I);
                    Item->SetURL(MovedAddress(Item->URL(), OldStart, New.StartURL()));
                    Files.ReleaseItem(Item);
                }
                Files.SaveToFile(ListFile);
            }
        } else {
            std::vector<std::string> Names;
            for (int I = 0; I < Files.Count(); ++I)
                Names.push_back(Files.GetItem(I)->Destination());
            Root = ImportedRootFile(Names, Root);
        }
        New.SetRootFile(Root);
        New.SetAction(TSiteAction::Update);
        New.SetActions(TSiteActions::FromBits(3));
        TSiteTreeNode* Category =
            !ReturnedPath.empty() ? FSiteList->FindCategoryNode(ReturnedPath) : nullptr;
        if (Category == nullptr)
            Category = FSiteList->SiteTree().First();
        Category = CategoryOf(Category);
        // Ownership passes to the list only after the root file and category are settled, so a
        // failure before this point adds no site.
        TSite* Site = FSiteList->AddSite(std::move(*Holder));
        SelectNode(FSiteList->AddSiteNode(FSiteList->SiteTree(), Category, Site));
    } catch (const std::exception& Error) {
        GetLog().Add(std::string("Import: ") + Error.what());
        // The reason is told too: the user can do something about most.
        FBoxes.Show({TMessageKind::Error, std::string("Error importing site.\n\n") + Error.what()},
                    {});
        if (MadeData) {
            std::error_code Ignored;
            // The error_code form matters inside a catch block: a folder that cannot be removed
            // must not raise a second exception that skips the steps below.
            std::filesystem::remove_all(New.Folder() + "Siteloom", Ignored);
        }
    }
    // Runs after success and failure alike. A rebuild of the whole schedule tree takes the place
    // of the single insertion used when adding, and no download is started.
    FSiteList->RebuildScheduleTree();
    UpdateActions();
    // Saved like every other flow, so that a crash does not lose the site.
    SaveAll();
}

void TMainForm::EditUpdateGroups() {
    TEditSchedules Editor(FBoxes, this);
    Editor.setObjectName(QStringLiteral("EditSchedules"));
    // A false result means there is nothing to take over, so the trees stay as they are and
    // nothing is saved.
    if (!Editor.EditGroups(*FSchedules))
        return;
    // The sites of a changed group are due at other times, under other
    // names in the group tree.
    FSiteList->RebuildScheduleTree();
    UpdateActions();
    SaveAll();
}

// Meant to run once per window: a second call would connect every action again, and one click
// would then start its flow twice. The current node or site is read when an action is triggered,
// not when it is connected.
void TMainForm::ConnectSiteFlows() {
    // A copied address becomes a site offer (while the option lets the
    // listener run).
    ClipboardListener().SetOnChange([this] { ClipboardText(ClipboardListener().GetText()); });
    for (const TAddAction& Add : AddActions)
        connect(Action(QString::fromLatin1(Add.Action)), &QAction::triggered, this,
                [this, Mode = Add.Mode] { AddSiteFlow(CategoryOf(CurrentTreeNode()), {}, Mode); });
    connect(Action(QStringLiteral("acPreferences")), &QAction::triggered, this,
            [this] { EditSite(CurrentSite()); });
    connect(Action(QStringLiteral("acDelete")), &QAction::triggered, this,
            [this] { DeleteNode(CurrentTreeNode()); });
    connect(Action(QStringLiteral("acImport")), &QAction::triggered, this, &TMainForm::ImportSite);
    connect(Action(QStringLiteral("acOpenSite")), &QAction::triggered, this,
            &TMainForm::OpenSiteClick);
    connect(Action(QStringLiteral("acOpenSites")), &QAction::triggered, this,
            &TMainForm::OpenSitesClick);
    connect(Action(QStringLiteral("acBrowse")), &QAction::triggered, this, &TMainForm::BrowseSite);
    connect(Action(QStringLiteral("acExplore")), &QAction::triggered, this,
            &TMainForm::ExploreSite);
    connect(Action(QStringLiteral("acWhatsNew")), &QAction::triggered, this,
            &TMainForm::WhatsNewSite);
    connect(Action(QStringLiteral("acViewReport")), &QAction::triggered, this,
            &TMainForm::ViewReportSite);
    connect(Action(QStringLiteral("acEditUpdates")), &QAction::triggered, this,
            &TMainForm::EditUpdateGroups);
    connect(Action(QStringLiteral("acReParse")), &QAction::triggered, this,
            [this] { ReParseSite(false); });
    connect(Action(QStringLiteral("acRepair")), &QAction::triggered, this,
            [this] { ReParseSite(true); });
    connect(Action(QStringLiteral("acExit")), &QAction::triggered, this,
            [this] { ExitClick(false); });
}
