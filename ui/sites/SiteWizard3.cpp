/*
 * Runs the dialog in which a site is created, edited or imported. A Prepare step binds the site,
 * makes the draft, picks the tabs, fills the controls and opens the first page; then the dialog
 * runs, and Finish copies the draft and after it the controls into the site. FMode and FSiteType
 * decide which tabs, questions and writes apply. Signals drive the rest, so two flags tell the
 * program's own changes from the user's: FUpdating for field values and FChangingPage for tabs.
 * The snapshot in FShownState, taken as the last act of a Prepare step, lets a later Cancel tell
 * whether anything was changed.
 */
#include "ui/sites/SiteWizard3.h"

#include "foundation/GlobalOptions.h"
#include "platform/UserFolders.h"
#include "sites/ScheduleList.h"
#include "sites/Site.h"
#include "sites/SiteList.h"
#include "ui/controls/HelpTopic.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/SpinTime.h"
#include "ui/sites/CategoryChooser.h"
#include "ui/sites/FilterRulesPage.h"
#include "ui/sites/FilterTest.h"
#include "ui/sites/SchedulesForm.h"
#include "ui/sites/URLGeneratorForm.h"
#include "ui/sites/UpdateDetails.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <filesystem>
#include <vector>

namespace {

// The help topics of the pages in tab order; the Address page's depends on
// the entry operation.
constexpr int PageHelpTopics[] = {1050, 1100, 1320, 1105, 0, 1110, 1130, 1170, 1200, 1210, 1220};

} // namespace

TSiteWizardForm::TSiteWizardForm(TMessageBoxes& Messages, QWidget* Parent)
    : QDialog(Parent), FWindowBoxes(Messages, this), FMessages(FWindowBoxes),
      FTestForm(std::make_unique<TFilterTestForm>(this)) {
    setWindowTitle(QStringLiteral("SiteWizardForm"));
    // The control pointers have no value until BuildPages creates the widgets, so ConnectHandlers,
    // which dereferences them, has to come after it.
    BuildPages();
    resize(471, 470);
    ConnectHandlers();
    OnTestLogin = [this](TAuthData& Auth) { RunBrowserLoginTest(Auth); };
    OnFormFilling = [this](const TAuthData& Auth, TWAFormFiller& Filler) {
        return RunBrowserFormFilling(Auth, Filler);
    };
}

// Deleting Category by hand does not lead to a second delete: a QObject leaves its parent's list
// of children when it is destroyed, so the base class no longer finds it.
TSiteWizardForm::~TSiteWizardForm() {
    // The base class hides the window and frees the controls after this
    // object is gone: their signals (a field losing the focus) must not
    // reach it then.
    for (QObject* Child : findChildren<QObject*>())
        Child->blockSignals(true);
    // The chooser's model observes the category tree, which goes before the
    // child widgets do.
    delete Category;
}

// The choice of signal matters here. A button's clicked comes from the user and not from
// setChecked, while toggled, textChanged and currentIndexChanged also fire when the program sets a
// value. Lambdas that record a user's edit through the latter kind therefore test FUpdating first.
void TSiteWizardForm::ConnectHandlers() {
    connect(OK, &QPushButton::clicked, this, &TSiteWizardForm::OKClick);
    connect(Cancel, &QPushButton::clicked, this, &TSiteWizardForm::reject);
    connect(Help, &QPushButton::clicked, this, [this] { ShowHelpTopic(PageHelpTopic()); });
    connect(PageControl1, &QTabWidget::currentChanged, this, &TSiteWizardForm::PageChanged);

    // An edit here runs down a chain: URLChanged sets Name under FUpdating, NameChanged then does
    // not count that as typing, and FolderRule derives Folder from the new name. Typing a name or
    // a folder by hand cuts the chain at that field.
    connect(URL, &QLineEdit::textChanged, this, &TSiteWizardForm::URLChanged);
    connect(URL, &QLineEdit::editingFinished, this, &TSiteWizardForm::URLChanged);
    connect(Name, &QLineEdit::textChanged, this, &TSiteWizardForm::NameChanged);
    connect(Name, &QLineEdit::editingFinished, this, &TSiteWizardForm::FolderRule);
    // Once this flag is set, FolderRule leaves the folder alone. A folder picked with the Select
    // button counts as well, since SelectClick sets the text without FUpdating.
    connect(Folder, &QLineEdit::textChanged, this, [this] {
        if (!FUpdating)
            FFolderEdited = true;
    });
    connect(Select, &QPushButton::clicked, this, &TSiteWizardForm::SelectClick);
    connect(MultiBrowse, &QPushButton::clicked, this, &TSiteWizardForm::MultiBrowseClick);
    connect(GenerateURLs, &QPushButton::clicked, this, &TSiteWizardForm::GenerateURLsClick);

    connect(Authentication, &QCheckBox::toggled, this, &TSiteWizardForm::SetAuthEnabling);
    // Moving from one radio button to another toggles both, so the handler can run twice for one
    // click. It derives its result from the current states alone, so the repeat changes nothing.
    for (QRadioButton* Each : {AuthPrompt, AuthAuto, AuthLoginPage, AuthStartingPage})
        connect(Each, &QRadioButton::toggled, this, &TSiteWizardForm::SetAuthEnabling);
    connect(AuthTest, &QPushButton::clicked, this, &TSiteWizardForm::AuthTestClick);
    connect(FormDetails, &QPushButton::clicked, this, &TSiteWizardForm::FormDetailsClick);
    connect(SubPages, &QCheckBox::clicked, this, [this] { FilesChanged = true; });
    Filters->OnFilesChanged = [this] { FilesChanged = true; };

    connect(SchedDay, &QComboBox::currentIndexChanged, this, [this] {
        if (!FUpdating)
            SchedOnDay->setChecked(true);
    });
    // CheckPage reads this flag: a time changed while "on day" is not chosen brings up the
    // question about a time without a day when the page is left or OK is pressed.
    connect(SchedTime, &QLineEdit::textChanged, this, [this] {
        if (!FUpdating)
            FSchedTimeChanged = true;
    });
    for (QCheckBox* Day : UpdDetails->DayBoxes)
        connect(Day, &QCheckBox::clicked, this, [this] { UpdDetails->UpdDays->setChecked(true); });
    connect(UpdDetails->UpdDate, &QComboBox::currentIndexChanged, this, [this] {
        if (!FUpdating)
            UpdDetails->UpdOnDate->setChecked(true);
    });
    // Typing a time also chooses the option the time belongs to, so the user need not click the
    // radio button first. Values filled in under FUpdating must do neither, or showing a site
    // would alter its settings.
    connect(UpdDetails->UpdTime, &QLineEdit::textChanged, this, [this] {
        if (FUpdating)
            return;
        UpdDetails->UpdAtTime->setChecked(true);
        FUpdTimeChanged = true;
    });
    const auto EveryChanged = [this] {
        if (FUpdating)
            return;
        UpdDetails->UpdEvery->setChecked(true);
        FUpdTimeChanged = true;
    };
    connect(UpdDetails->UpdEveryMins, &QSpinBox::valueChanged, this, EveryChanged);
    connect(UpdDetails->UpdBetweenStart, &QLineEdit::textChanged, this, EveryChanged);
    connect(UpdDetails->UpdBetweenFinish, &QLineEdit::textChanged, this, EveryChanged);
    // Choosing the interval counts as setting a time even if its fields keep their values, so
    // CheckPage still asks when neither days nor a date are chosen.
    connect(UpdDetails->UpdEvery, &QRadioButton::clicked, this, [this] { FUpdTimeChanged = true; });
    for (QRadioButton* Each : {UpdGo, UpdScheduleGroup, UpdSchedule})
        connect(Each, &QRadioButton::toggled, this, &TSiteWizardForm::SetUpdateEnabling);
    connect(EditSchedulesBtn, &QPushButton::clicked, this, &TSiteWizardForm::EditSchedulesClick);
}

bool TSiteWizardForm::MayBringFilesIn(const TSite& Before, const TSite& After, bool SubPagesOnly) {
    // Sub-pages were the only pages before and are not now, which widens the range whatever the
    // rules say.
    if (Before.PrimaryOnlySubs() && !SubPagesOnly)
        return true;
    if (Before.AdvancedFiltering() != After.AdvancedFiltering() ||
        Before.AdvancedExpression() != After.AdvancedExpression())
        return true;
    // The rules are folded in their order, so only Exclude and Require
    // rules added after all the others surely narrow the range; any other
    // change may widen it.
    std::vector<const TFilterItem*> Old, New;
    // Inactive rules are left out on both sides, so switching a rule off compares like deleting
    // it, and editing one that stays off does not count.
    for (const auto& Item : Before.FilterList().List())
        if (Item->Active())
            Old.push_back(Item.get());
    for (const auto& Item : After.FilterList().List())
        if (Item->Active())
            New.push_back(Item.get());
    if (New.size() < Old.size())
        return true;
    // Rules are compared position by position. With old rules [Include a], the new list [Include
    // a, Exclude b] gives false, as the extra rule is no Include; [Exclude b, Include a] differs
    // at position 0 and gives true, so a mere change of order counts as possible widening.
    for (std::size_t I = 0; I < New.size(); ++I) {
        const TFilterItem& Item = *New[I];
        if (I >= Old.size()) {
            if (Item.Kind == TFilterKind::Include)
                return true;
            continue;
        }
        const TFilterItem& Was = *Old[I];
        if (Item.Kind != Was.Kind || Item.Field != Was.Field || Item.Match != Was.Match ||
            Item.Value != Was.Value)
            return true;
    }
    return false;
}

// Hidden tabs keep their index, so PageHelpTopics stays aligned whichever pages are shown. The
// table must follow the order in which the tabs are added. With no current tab the index is -1 and
// the topic is 0.
int TSiteWizardForm::PageHelpTopic() const {
    const int Page = PageControl1->currentIndex();
    if (PageControl1->widget(Page) == PageName)
        return FMode == ModeImport ? 1160 : FMode == ModeEdit ? 1150 : 1100;
    return Page >= 0 ? PageHelpTopics[Page] : 0;
}

// ---------------------------------------------------------------- entry

void TSiteWizardForm::Begin(TSite& Site, TMode Mode) {
    FSite = &Site;
    FMode = Mode;
    FAccepted = false;
    FilesChanged = false;
    // The draft has to exist before anything calls ShownState or WorkSite's users need a site; it
    // replaces that of an earlier run, and the test window is pointed at the new copy right after.
    FDraft = std::make_unique<TSiteDraft>(Site);
    FTestForm->SetSite(&FDraft->Work());
    // Pages shown and hidden by the program are no page change of the user.
    FChangingPage = true;
    // FChangingPage stays set after Begin returns, so hiding the current tab starts no page check.
    // OpenPage clears it, which is why a Prepare function ends its setup by opening a page.
    Help->setEnabled(HelpAvailable());
    HidePagesFor(Mode);
}

void TSiteWizardForm::ShowPage(QWidget* Page, bool Shown) {
    const int Index = PageControl1->indexOf(Page);
    PageControl1->setTabVisible(Index, Shown);
    // Ctrl+Tab steps over disabled tabs only: a hidden page is disabled as
    // well, so that no key lands on it.
    PageControl1->setTabEnabled(Index, Shown);
}

// A negative index, such as indexOf gives for a page that is not among the tabs, counts as not
// shown.
bool TSiteWizardForm::PageShown(int Page) const {
    return Page >= 0 && PageControl1->isTabVisible(Page);
}

// The pages for a list of addresses and for form filling are hidden here in every mode.
// ShowTypePage brings back the one the site needs, so it must run after Begin and once FSiteType
// is set.
void TSiteWizardForm::HidePagesFor(TMode Mode) {
    for (QWidget* Page : {PageImport, PageListOfURLs, PageFormFilling})
        ShowPage(Page, false);
    // The login, the one-off time and the repeating updates are set here
    // and nowhere else: every mode shows their pages.
    for (QWidget* Page : {PageAuthentication, PageSchedule, PageUpdating})
        ShowPage(Page, true);
    if (Mode == ModeImport)
        ShowPage(PageImport, true);
}

void TSiteWizardForm::ShowTypePage() {
    if (FSiteType == 1)
        ShowPage(PageListOfURLs, true);
    else if (FSiteType == 2)
        ShowPage(PageFormFilling, true);
}

void TSiteWizardForm::PrepareForm() {
    for (QWidget* Each :
         {static_cast<QWidget*>(FormDetails), static_cast<QWidget*>(NoReParse),
          static_cast<QWidget*>(NoReParseMemo), static_cast<QWidget*>(ForceHTTPAuth)})
        Each->hide();
    // A site of type 1 takes its addresses from the list page, so the single address is disabled;
    // CheckPage skips it too, and showEvent puts the focus on Name instead.
    URL->setEnabled(FSiteType != 1);
    URLLabel->setEnabled(FSiteType != 1);
    // Filling the fields may have set these flags. Clearing them lets name and folder follow the
    // address again until the user types in them.
    FNameEdited = false;
    FFolderEdited = false;
    FillScheduleCombo();
}

// For a new site this runs after ShowSite, so that the presets of the kind are not overwritten by
// the site's own values. Kinds 0 and 1 have no presets.
void TSiteWizardForm::ApplyKind(int Kind) {
    switch (Kind) {
    case 2:
        NoReParse->setChecked(true);
        ChangeExtensions->setChecked(false);
        break;
    case 3:
    case 4:
        RangeSingle->setChecked(true);
        break;
    case 5:
        URLLabel->setText(QStringLiteral("Address of page containing the form to fill in"));
        RangeSingle->setChecked(true);
        break;
    default:
        break;
    }
}

void TSiteWizardForm::PrepareNewSite(TSite& Site, int Kind) {
    Begin(Site, ModeNew);
    // Kind is the command used, not the site type: kind 4 becomes type 1 (list of addresses), kind
    // 5 becomes type 2 (form filling), and the others become type 0.
    FSiteType = Kind == 4 ? 1 : Kind == 5 ? 2 : 0;
    Site.SetSiteType(static_cast<TSiteType>(FSiteType));
    ShowTypePage();
    setWindowTitle(QStringLiteral("New Site"));
    ShowSite();
    PrepareForm();
    ApplyKind(Kind);
    URL->setText(QString::fromStdString(Site.StartURL()));
    // setText sends no signal when the text stays the same, for example empty to empty. The direct
    // call makes sure that name and folder get their defaults in that case too.
    URLChanged();
    OpenPage(PageName);
    // This must stay last: anything the program fills in after the snapshot would look like a
    // user's change and make Cancel ask its question.
    FShownState = ShownState();
}

void TSiteWizardForm::PrepareEditSite(TSite& Site) {
    Begin(Site, ModeEdit);
    // Types 0 to 2 are the ones this form has pages for. A higher value is refused before it is
    // stored in FSiteType.
    if (static_cast<int>(Site.SiteType()) > 2)
        throw Exception("Unknown Site Type");
    FSiteType = static_cast<int>(Site.SiteType());
    ShowTypePage();
    setWindowTitle(QStringLiteral("Edit Site Properties"));
    PrepareForm();
    Folder->setReadOnly(true);
    Folder->setEnabled(false);
    Folder->setFocusPolicy(Qt::NoFocus);
    FileFolder->setEnabled(false);
    Select->hide();
    ShowSite();
    // Showing the site may have set the flag through the controls' handlers; from here on it
    // stands for the user's own changes.
    FilesChanged = false;
    OpenPage(PageName);
    FShownState = ShownState();
}

std::string TSiteWizardForm::ShownState() {
    // The site as the controls would write it; the password apart, as its
    // stored form differs from one writing to the next.
    TSite Written(nullptr, -1);
    // The same two steps in the same order as in Finish, but into a throwaway site, so the real
    // one is not touched.
    FDraft->CommitTo(Written);
    WriteSite(Written);
    // This has to follow WriteSite, which could put the password back. The text typed in the
    // password field is added to the result in plain form instead, so a changed password still
    // shows up as a difference.
    Written.SetPassword("");
    std::string Text;
    Written.WriteTag(Text);
    return Text + '\n' + Authpassword->text().toStdString() + '\n' + SelectedCategoryPath();
}

void TSiteWizardForm::PrepareImportSite(TSite& Site) {
    Begin(Site, ModeImport);
    FSiteType = 0;
    setWindowTitle(QStringLiteral("Import Site"));
    FileFolder->setText(QStringLiteral("Folder containing downloaded site:"));
    PrepareForm();
    ScheduleList->setCurrentIndex(ScheduleList->count() > 0 ? 0 : -1);
    FilesChanged = false;
    // An import does not go through ShowSite, so the filter page is given the working copy here.
    Filters->ShowSite(&FDraft->Work());
    OpenPage(PageImport);
    FShownState = ShownState();
}

void TSiteWizardForm::OpenPage(QWidget* Page) {
    FChangingPage = true;
    PageControl1->setCurrentWidget(Page);
    // Set by hand because no currentChanged signal comes when Page is already the current one.
    FLastPage = PageControl1->currentIndex();
    FChangingPage = false;
}

bool TSiteWizardForm::Finish(int Result, std::string& CategoryPath) {
    const bool Accepted = Result == QDialog::Accepted;
    FTestForm->hide();
    // The comparison needs the old rules, so it must come before CommitTo overwrites them in
    // FSite. The sub-pages setting is read from its check box because the controls have not been
    // written yet.
    if (Accepted && FMode == ModeEdit)
        FilesChanged =
            FilesChanged && MayBringFilesIn(*FSite, FDraft->Work(), SubPages->isChecked());
    // A new site is written even on Cancel, while an edited or imported one is then left as it
    // was.
    if (Accepted || FMode == ModeNew) {
        FDraft->CommitTo(*FSite);
        WriteSite(*FSite);
    }
    CategoryPath = Accepted || FMode == ModeNew ? SelectedCategoryPath() : std::string();
    // The test window holds a pointer into the draft and must let go of it before the draft is
    // destroyed. After this a new Prepare call is needed before Finish can run again.
    FTestForm->SetSite(nullptr);
    FDraft.reset();
    return Accepted;
}

bool TSiteWizardForm::NewSite(TSite& Site, int Kind, std::string& CategoryPath) {
    PrepareNewSite(Site, Kind);
    return Finish(exec(), CategoryPath);
}

bool TSiteWizardForm::EditSite(TSite& Site, std::string& CategoryPath) {
    PrepareEditSite(Site);
    return Finish(exec(), CategoryPath);
}

bool TSiteWizardForm::ImportSite(TSite& Site, std::string& CategoryPath) {
    PrepareImportSite(Site);
    return Finish(exec(), CategoryPath);
}

void TSiteWizardForm::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    FTestForm->SetSite(WorkSite());
    FTestForm->Evaluate();
    FLastPage = PageControl1->currentIndex();
    // The first field of the first page takes the focus.
    if (PageControl1->currentWidget() == PageName)
        URL->isEnabled() ? URL->setFocus() : Name->setFocus();
}

// ---------------------------------------------------------------- category

void TSiteWizardForm::SelectCategory(int Index) {
    const TSiteTreeNode* Chosen = nullptr;
    // Index counts down as the tree is walked. For 2 it goes 2, 1, 0 and the third node is taken;
    // it is then -1, which ends the loop. A negative Index or one past the last node selects null.
    for (const TSiteTreeNode* Node = FCategoryTree.First(); Node != nullptr && Index >= 0;
         Node = FCategoryTree.Next(Node))
        if (Index-- == 0)
            Chosen = Node;
    Category->SelectNode(Chosen);
}

std::string TSiteWizardForm::SelectedCategoryPath() const {
    const TSiteTreeNode* Node = Category->SelectedNode();
    // With no category selected, the path is that of the first node in the tree.
    return TSiteList::CategoryPath(Node != nullptr ? Node : FCategoryTree.First());
}

// ---------------------------------------------------------------- OK and close

void TSiteWizardForm::OKClick() {
    // Kept as a function because it may run later, from the Yes answer to a page's question. The
    // site could have started downloading by then, so Running is tested at this moment and the
    // form stays open if it has.
    const auto Accept = [this] {
        if (FSite != nullptr && FSite->Running()) {
            FMessages.Show({TMessageKind::Plain,
                            "This function is not available while the site is being downloaded",
                            TMessageButtons::Ok},
                           {});
            return;
        }
        // From here on reject closes without asking.
        FAccepted = true;
        done(Accepted);
    };
    // The pages of the addresses are checked here, not when they are left,
    // so that the other pages can be looked at first; then the page shown.
    for (QWidget* Entry : {PageName, PageListOfURLs}) {
        // The page on show is left out, as it gets its own check below. An empty callback will do,
        // since these two pages refuse outright and never ask a question.
        const int Index = PageControl1->indexOf(Entry);
        if (Index != PageControl1->currentIndex() && PageShown(Index) && !CheckPage(Index, {}))
            return;
    }
    // False can mean a refusal or an open question. In the second case CheckPage calls Accept
    // itself on Yes, so nothing more may be done here.
    if (CheckPage(PageControl1->currentIndex(), Accept))
        Accept();
}

void TSiteWizardForm::reject() {
    // Leaving the form as it came up needs no question: nothing would be
    // lost.
    if (FAccepted || ShownState() == FShownState) {
        QDialog::reject();
        return;
    }
    // A further Cancel, Escape or close while the question is open adds no
    // second one: its answer would come after the window is gone.
    if (FAskingToLeave)
        return;
    FAskingToLeave = true;
    // Indexed by FMode, so the order must match the values of TMode: import 0, edit 1, new 2.
    static const char* const Questions[] = {
        "Exit without importing?", "Exit without changing details?", "Exit without adding site?"};
    FMessages.Show({TMessageKind::Question, Questions[FMode], TMessageButtons::YesNo},
                   [this](TMessageAnswer Answer) {
                       // Cleared whatever the answer, so that after a No the next Cancel can ask
                       // again.
                       FAskingToLeave = false;
                       if (Answer == TMessageAnswer::Yes)
                           QDialog::reject();
                   });
}

void TSiteWizardForm::closeEvent(QCloseEvent* Event) {
    // The question decides; the window closes through reject on Yes.
    Event->ignore();
    reject();
}

// ---------------------------------------------------------------- handlers

void TSiteWizardForm::SelectClick() {
    namespace fs = std::filesystem;
    QString Start = QString::fromStdString(platform::HomeFolder());
    // The default root is tested for being empty and for being a folder; if either test fails, the
    // dialog starts in the home folder.
    if (FMode == ModeImport && !DefaultRoot.empty() && fs::is_directory(DefaultRoot))
        Start = QString::fromStdString(DefaultRoot);
    // Cancelling the dialog gives an empty string, and the folder entered before is kept.
    const QString Chosen = QFileDialog::getExistingDirectory(this, QString(), Start);
    if (!Chosen.isEmpty())
        Folder->setText(Chosen);
}

void TSiteWizardForm::MultiBrowseClick() {
    const QString Start =
        MultiFileName->text().isEmpty()
            ? QString::fromStdString(platform::DocumentsFolder(false).value_or(std::string()))
            : MultiFileName->text();
    QFileDialog Dialog(this, QString(), Start, QStringLiteral("Text files (*.txt);;All files (*)"));
    Dialog.setDefaultSuffix(QStringLiteral("txt"));
    Dialog.setFileMode(QFileDialog::ExistingFile);
    if (Dialog.exec() == Accepted && !Dialog.selectedFiles().isEmpty())
        MultiFileName->setText(Dialog.selectedFiles().front());
}

void TSiteWizardForm::GenerateURLsClick() {
    // Done before the generator opens, so the list stays chosen even if the generator is
    // cancelled; the text of the list changes only when it succeeds.
    MultiList->setChecked(true);
    // Lines goes both ways: the generator receives the addresses already listed, without blank
    // lines, and what it leaves there replaces the whole text.
    std::vector<std::string> Lines;
    for (const QString& Line : MultiURLList->toPlainText().split(QLatin1Char('\n')))
        if (!Line.isEmpty())
            Lines.push_back(Line.toStdString());
    TURLGenerator Generator(this);
    if (!Generator.Execute(Lines))
        return;
    QStringList Text;
    for (const std::string& Line : Lines)
        Text << QString::fromStdString(Line);
    MultiURLList->setPlainText(Text.join(QLatin1Char('\n')));
}

void TSiteWizardForm::EditSchedulesClick() {
    if (Schedules == nullptr)
        return;
    TEditSchedules Editor(FMessages, this);
    Editor.EditGroups(*Schedules);
    // Rebuilds the list from the edited groups first, then moves to the group the editor was on.
    // If that one is not in the list, the choice made by FillScheduleCombo stands.
    FillScheduleCombo();
    const int Index = ScheduleList->findData(Editor.Current());
    if (Index >= 0)
        ScheduleList->setCurrentIndex(Index);
}

void TSiteWizardForm::FillScheduleCombo() {
    // The choice is remembered by the group's RefNo and not by its position, because a renamed or
    // added group shifts the sorted list. If group 7 moves from row 1 to row 2, findData(7) still
    // finds it. If it is gone, the first group is chosen, or none in an empty list.
    const QVariant Remembered = ScheduleList->currentData();
    ScheduleList->clear();
    if (Schedules != nullptr)
        for (const TSchedule* Schedule : SchedulesByName(*Schedules))
            ScheduleList->addItem(QString::fromStdString(Schedule->Name), Schedule->RefNo);
    const int Index = Remembered.isValid() ? ScheduleList->findData(Remembered) : -1;
    ScheduleList->setCurrentIndex(Index >= 0 ? Index : ScheduleList->count() > 0 ? 0 : -1);
}

void TSiteWizardForm::SetAuthEnabling() {
    AuthPanel->setVisible(Authentication->isChecked());
    AuthUsername->setEnabled(AuthAuto->isChecked());
    Authpassword->setEnabled(AuthAuto->isChecked());
    AuthLoginURL->setEnabled(AuthLoginPage->isChecked());
}

void TSiteWizardForm::SetUpdateEnabling() {
    const bool Group = UpdScheduleGroup->isChecked();
    ScheduleList->setEnabled(Group);
    EditSchedulesBtn->setEnabled(Group);
    // Disabling the container disables the controls inside it as well, so they need no handling of
    // their own.
    UpdDetails->setEnabled(UpdSchedule->isChecked());
}
