// The main window's flows on stored sites: deleting nodes, opening sites
// from folders, and the utilities that open a copy or re-process it.
#include "ui/main/MainForm.h"

#include "engine/DLEngine.h"
#include "foundation/GlobalOptions.h"
#include "sites/Site.h"
#include "sites/SiteFolder.h"
#include "ui/content/PanelBack.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/dialogs/ReparseDialog.h"
#include "ui/main/DesktopOpen.h"
#include "ui/main/SiteFlowRules.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

#include <filesystem>

namespace {

constexpr int RunningHelpContext = 10010;
constexpr int BrowserHelpContext = 10000;

// An empty path or a failing file system query counts as "not a file"; the error_code overload
// keeps the check from throwing.
bool IsFile(const std::string& Path) {
    std::error_code Ignored;
    return !Path.empty() && std::filesystem::is_regular_file(Path, Ignored);
}

bool IsFolder(const std::string& Path) {
    std::error_code Ignored;
    return !Path.empty() && std::filesystem::is_directory(Path, Ignored);
}

std::string Quoted(const std::string& Text) {
    return "\"" + Text + "\"";
}

} // namespace

// Cases that end in break reach the SaveAll at the bottom. Cases that return have handed the work
// to a question, and saving is then up to whatever handles the answer. A new case has to choose
// one of the two ways.
void TMainForm::DeleteNode(TSiteTreeNode* Node) {
    TSiteTree& Tree = FSiteList->SiteTree();
    switch (DeleteRuleOf(Tree, Node)) {
    case TDeleteRule::Root:
        FBoxes.Show({TMessageKind::Error, "You cannot delete the root node"}, {});
        break;
    case TDeleteRule::CategoryNotEmpty:
        FBoxes.Show({TMessageKind::Warning, "You cannot delete a category unless it is empty."},
                    {});
        break;
    case TDeleteRule::Category: {
        // The path is kept rather than the node, since a node pointer could dangle by the time the
        // question is answered.
        const std::string Path = TSiteList::CategoryPath(Node);
        FBoxes.Show({TMessageKind::Question, "Delete the category '" + Node->Text() + "'?",
                     TMessageButtons::YesNoCancel},
                    [this, Path](TMessageAnswer Answer) {
                        // Found again: the tree may have changed meanwhile.
                        TSiteTreeNode* Found = FSiteList->FindCategoryNode(Path);
                        // The rule is checked again as well as the node: a category that received
                        // a site while the question was open no longer counts as Category and is
                        // kept.
                        if (Answer == TMessageAnswer::Yes && Found != nullptr &&
                            DeleteRuleOf(FSiteList->SiteTree(), Found) == TDeleteRule::Category)
                            FSiteList->SiteTree().Delete(Found);
                        UpdateActions();
                        SaveAll();
                    });
        return;
    }
    case TDeleteRule::Site: {
        TSite* Site = Node->Site();
        // A running site is refused before any question is asked. DeleteSiteParts tests the same
        // condition again, because a download can start between the question and the deletion.
        if (Site->Running()) {
            FBoxes.Show({TMessageKind::Warning,
                         "This function is not available while the site is being downloaded",
                         TMessageButtons::Ok, RunningHelpContext},
                        {});
            break;
        }
        AskDeleteSite(Site);
        return;
    }
    case TDeleteRule::Other:
        FBoxes.Show({TMessageKind::Warning, "You cannot delete that item"}, {});
        break;
    case TDeleteRule::Nothing:
        break;
    }
    SaveAll();
}

// Removes the list entry, the stored files or both, as the two flags say. A null site, one that is
// no longer in the list or one that is running is left untouched, and nothing is saved then.
void TMainForm::DeleteSiteParts(TSite* Site, bool DeleteEntry, bool DeleteFiles) {
    // The order of the tests matters: Running() is asked only after the site is known to be
    // non-null and in the list.
    if (Site == nullptr || FSiteList->IndexOf(Site) < 0 || Site->Running())
        return;
    // A paused copy that goes has no files left to count.
    if (DeleteFiles || DeleteEntry)
        FEngine->ForgetKeptCounts(*Site);
    if (DeleteFiles) {
        // The callback turns each text reported during the deletion into its own information box.
        DeleteSiteData(Site->Folder(), [this](const std::string& Text) {
            FBoxes.Show({TMessageKind::Information, Text}, {});
        });
        Site->SetAction(TSiteAction::Strip);
    }
    if (DeleteEntry) {
        // The nodes go first: the content panel may list the site again
        // while its category changes, and must forget it before it is freed.
        for (TSiteTree* Tree : {&FSiteList->GroupTree(), &FSiteList->SiteTree()})
            while (TSiteTreeNode* Node = TSiteList::FindSiteNode(*Tree, Site))
                Tree->Delete(Node);
        if (FPanel)
            FPanel->SiteRemoved(Site);
        // The site is freed here, so every node and the panel must have let go of it by now. The
        // index is looked up at this moment because list positions can shift.
        FSiteList->DeleteSite(FSiteList->IndexOf(Site));
    }
    UpdateActions();
    SaveAll();
}

// ---------------------------------------------------------------- opening

void TMainForm::ChooseFolder(std::function<void(const std::string&)> Chosen) {
    // The configured root is used only if it exists as a folder; otherwise the dialog starts in
    // the user's home folder.
    const QString Start =
        IsFolder(::DefaultRoot) ? QString::fromStdString(::DefaultRoot) : QDir::homePath();
    auto* Dialog = new QFileDialog(this, QString(), Start);
    Dialog->setObjectName(QStringLiteral("FolderDialog"));
    // The dialog outlives this method because open() does not block, so it deletes itself when
    // closed. Cancelling emits no fileSelected, and Chosen is then not called.
    Dialog->setAttribute(Qt::WA_DeleteOnClose);
    Dialog->setFileMode(QFileDialog::Directory);
    Dialog->setOption(QFileDialog::ShowDirsOnly);
    connect(Dialog, &QFileDialog::fileSelected, this,
            [Chosen = std::move(Chosen)](const QString& Folder) {
                if (!Folder.isEmpty())
                    Chosen(Folder.toStdString());
            });
    Dialog->open();
}

void TMainForm::OpenSiteClick() {
    ChooseFolder([this](const std::string& Folder) { OpenSiteFolderFlow(Folder); });
}

void TMainForm::OpenSitesClick() {
    ChooseFolder([this](const std::string& Folder) { OpenSitesFolderFlow(Folder); });
}

// Opens one stored copy and tells the user how it went. The node is looked up before the switch
// because the messages name its category, and it is used again afterwards to select the site.
void TMainForm::OpenSiteFolderFlow(const std::string& Folder) {
    TSiteFolderStatus Status = TSiteFolderStatus::NotOpened;
    TSite* Site = FSiteList->OpenSiteFolder(WithFolderSlash(Folder), Status);
    TSiteTreeNode* Node =
        Site != nullptr ? TSiteList::FindSiteNode(FSiteList->SiteTree(), Site) : nullptr;
    // Stays empty when the site has no node in the site tree; the message then shows an empty pair
    // of quotes.
    const std::string Path = Node != nullptr ? TSiteList::CategoryPath(Node->Parent()) : "";
    switch (Status) {
    case TSiteFolderStatus::Added:
        // This case and the next read Site->Name() without a test, so they rely on a non-null site
        // coming with the statuses Added and Updated.
        FBoxes.Show({TMessageKind::Plain, "The Site " + Quoted(Site->Name()) +
                                              " was added into the site tree at " + Quoted(Path) +
                                              "."},
                    {});
        break;
    case TSiteFolderStatus::Updated:
        FBoxes.Show({TMessageKind::Plain, "That site is already loaded in the site tree at " +
                                              Quoted(Path) + " as " + Quoted(Site->Name()) + "."},
                    {});
        break;
    case TSiteFolderStatus::NotOpened:
        FBoxes.Show({TMessageKind::Plain,
                     "The site was either not found or could not be opened (this may mean the "
                     "site was downloaded with V1.50 or earlier). Try the Site, Import menu "
                     "item for this site."},
                    {});
        break;
    }
    if (Node != nullptr)
        SelectNode(Node);
    UpdateActions();
    SaveAll();
}

void TMainForm::OpenSitesFolderFlow(const std::string& Folder) {
    // Only the number of sites comes back, so unlike the single-site flow this one selects no
    // node. A count of 3 gives the first text, 0 the second.
    const int Count = FSiteList->OpenSitesInFolder(WithFolderSlash(Folder));
    FBoxes.Show({TMessageKind::Plain,
                 Count > 0 ? std::to_string(Count) + " site(s) where added to the site tree."
                           : std::string("No new sites where found under that folder")},
                {});
    UpdateActions();
    SaveAll();
}

// ---------------------------------------------------------------- utilities

void TMainForm::BrowseSite() {
    if (const TSite* Site = CurrentSite())
        OpenInDesktop(TOpenKind::Page, Site->RootFile());
}

void TMainForm::ExploreSite() {
    if (const TSite* Site = CurrentSite())
        OpenInDesktop(TOpenKind::Folder, Site->Folder());
}

void TMainForm::OpenInDesktop(TOpenKind Kind, const std::string& Path) {
    // A problem can arrive in two ways: as the return value of OpenOnDesktop or later through this
    // callback. The QPointer turns null when the window is destroyed, so a late report is dropped
    // instead of touching a dead form.
    const auto Tell = [Form = QPointer<TMainForm>(this)](const std::string& Problem) {
        if (Form)
            Form->FBoxes.Show(
                {TMessageKind::Error, Problem, TMessageButtons::Ok, BrowserHelpContext}, {});
    };
    const std::string Problem = OpenOnDesktop(Kind, Path, Tell);
    if (!Problem.empty())
        Tell(Problem);
}

void TMainForm::WhatsNewSite() {
    if (const TSite* Site = CurrentSite())
        OpenInDesktop(TOpenKind::Page, ReportPageOf(*Site));
}

void TMainForm::ViewReportSite() {
    const TSite* Site = CurrentSite();
    if (Site == nullptr || !FPanel)
        return;
    const std::string Page = ReportPageOf(*Site);
    // The action is enabled only while the page exists; it may have gone
    // since.
    if (!IsFile(Page)) {
        // Refreshing the actions brings the menu back in line with the missing page.
        UpdateActions();
        return;
    }
    FPanel->ShowPageInBrowser(Page);
}

// Asks first, then runs a repair or a plain re-parse in its own dialog. The activity test runs
// before the question and again after the answer, since the site may have started downloading in
// between.
void TMainForm::ReParseSite(bool Repair) {
    TSite* Site = CurrentSite();
    if (Site == nullptr)
        return;
    const auto Busy = [this](const TSite& Site) {
        if (!Site.Running())
            return false;
        FBoxes.Show({TMessageKind::Error, "Can't reparse a site which is currently active."}, {});
        return true;
    };
    if (Busy(*Site))
        return;
    // Both rewrite the whole copy: the user says so first.
    const std::string Question =
        Repair ? "Repairing takes up the interrupted downloads of " + Site->Name() +
                     ", rewrites the links of every stored page and looks for links not "
                     "listed yet. Repair the site now?"
               : "Re-parsing rewrites the links of every stored page of " + Site->Name() +
                     ". Re-parse the site now?";
    // The number survives the wait for the answer where a site pointer might not: if the site is
    // deleted meanwhile, FindByRefNo gives null and the handler stops.
    const std::int32_t RefNo = Site->RefNo();
    FBoxes.Show({TMessageKind::Question, Question, TMessageButtons::YesNo},
                [this, RefNo, Repair, Busy](TMessageAnswer Answer) {
                    TSite* Found = FSiteList->FindByRefNo(RefNo);
                    if (Answer != TMessageAnswer::Yes || Found == nullptr || Busy(*Found))
                        return;
                    auto* Dialog = new TReParse(this);
                    Dialog->SetMessageBoxes(&FBoxes);
                    // Connected before the work starts, so that the dialog is released even if it
                    // finishes during the call below.
                    connect(Dialog, &TReParse::Finished, Dialog, &QObject::deleteLater);
                    if (Repair)
                        Dialog->Repair(*Found);
                    else
                        Dialog->ReParse(*Found);
                });
}
