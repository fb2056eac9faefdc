// The pages and controls of the site wizard.
#include "ui/controls/DialogButton.h"
#include "ui/controls/NamedWidgets.h"
#include "ui/sites/SiteWizard3.h"

#include "ui/controls/SpinTime.h"
#include "ui/sites/CategoryChooser.h"
#include "ui/sites/FilterRulesPage.h"
#include "ui/sites/FilterTest.h"
#include "ui/sites/UpdateDetails.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A label for Buddy, so that the mnemonic in Caption moves the focus to it.
QLabel* Label(QWidget* Parent, const char* Caption, QWidget* Buddy) {
    auto* Result = new QLabel(QString::fromUtf8(Caption), Parent);
    Result->setBuddy(Buddy);
    return Result;
}

// Plain text is set explicitly because Qt otherwise guesses from the content whether a label holds
// rich text. The line breaks in Text are kept as written.
QLabel* Note(QWidget* Parent, const char* Text) {
    auto* Result = new QLabel(QString::fromUtf8(Text), Parent);
    Result->setTextFormat(Qt::PlainText);
    return Result;
}

// Radio buttons that exclude each other only among themselves.
void Exclusive(QObject* Owner, std::initializer_list<QRadioButton*> Buttons) {
    // Owner is the group's parent and frees it. Without a group, Qt makes all auto-exclusive radio
    // buttons under one parent exclude each other.
    auto* Group = new QButtonGroup(Owner);
    for (QRadioButton* Each : Buttons)
        Group->addButton(Each);
}

// The layout has no parent yet, so the caller must add it to another layout, which takes it over.
// Widgets made without a parent, such as the unit labels "pages" and "Kb", get theirs once the
// layout belongs to a widget. The closing stretch keeps the controls at the left.
QHBoxLayout* Row(std::initializer_list<QWidget*> Widgets) {
    auto* Layout = new QHBoxLayout;
    for (QWidget* Each : Widgets)
        Layout->addWidget(Each);
    Layout->addStretch();
    return Layout;
}

} // namespace

// Makes the tabs in the order of Builders, then the button row below them. The category tree, the
// messages and the filter test form are used on the way, so they must be set before this runs.
void TSiteWizardForm::BuildPages() {
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    // Each entry pairs the member that will hold the page with the method that builds it. The
    // order here is the order of the tabs.
    const std::pair<QWidget**, QWidget* (TSiteWizardForm::*)()> Builders[] = {
        {&PageImport, &TSiteWizardForm::BuildImportPage},
        {&PageName, &TSiteWizardForm::BuildNamePage},
        {&PageListOfURLs, &TSiteWizardForm::BuildListOfURLsPage},
        {&PageAuthentication, &TSiteWizardForm::BuildAuthenticationPage},
        {&PageFormFilling, &TSiteWizardForm::BuildFormFillingPage},
        {&PageRange, &TSiteWizardForm::BuildRangePage},
        {&PageFileTypes, &TSiteWizardForm::BuildFileTypesPage},
        {&PageFilters, nullptr},
        {&PageSchedule, &TSiteWizardForm::BuildSchedulePage},
        {&PageUpdating, &TSiteWizardForm::BuildUpdatingPage},
        {&PageAdvanced, &TSiteWizardForm::BuildAdvancedPage},
    };
    // Captions and Names are read with the same index as Builders, so a new page needs an entry at
    // the same place in all three. Index 7, for example, is PageFilters with the caption
    // "Filters"; a missing entry would shift the titles of the pages after it.
    const char* Captions[] = {"Import",       "Address", "List of URLs", "Authentication",
                              "Form Filling", "Range",   "File Types",   "Filters",
                              "Schedule",     "Update",  "Advanced"};
    const char* Names[] = {"PageImport",         "PageName",        "PageListOfURLs",
                           "PageAuthentication", "PageFormFilling", "PageRange",
                           "PageFileTypes",      "PageFilters",     "PageSchedule",
                           "PageUpdating",       "PageAdvanced"};
    int Index = 0;
    for (const auto& [Page, Build] : Builders) {
        // The filters page has no build method, as it is a widget class of its own. It is kept
        // twice: in Filters with its full type, for ShowSite to call, and as a plain page like the
        // others.
        if (Build != nullptr) {
            *Page = (this->*Build)();
        } else {
            Filters = new TFilterRulesPage(FMessages, *FTestForm, PageControl1);
            *Page = Filters;
        }
        (*Page)->setObjectName(QString::fromLatin1(Names[Index]));
        PageControl1->addTab(*Page, QString::fromLatin1(Captions[Index]));
        ++Index;
    }

    OK = DialogButton(this, "OK", "OK");
    // Makes OK the button that Enter presses in the dialog.
    OK->setDefault(true);
    OK->setAutoDefault(true);
    Cancel = DialogButton(this, "Cancel", "Cancel");
    Help = DialogButton(this, "Help", "&Help");
    auto* Bottom = new QHBoxLayout;
    Bottom->addStretch();
    Bottom->addWidget(OK);
    Bottom->addWidget(Cancel);
    Bottom->addWidget(Help);
    // Giving the layout this form as its parent installs it on the form, so the tabs sit above the
    // row of buttons.
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(PageControl1);
    Layout->addLayout(Bottom);
}

// A page of fixed text with no input, which is why the memo is a local variable and not a member.
// Its parent, the page, owns it.
QWidget* TSiteWizardForm::BuildImportPage() {
    auto* Page = new QWidget(PageControl1);
    auto* Memo1 = Named(new QPlainTextEdit(Page), "Memo1");
    Memo1->setReadOnly(true);
    // Both colours are set, so a dark palette can't put light text on the yellow ground.
    Memo1->setStyleSheet(QStringLiteral("background: yellow; color: black;"));
    Memo1->setPlainText(
        QStringLiteral("Use this form to:\n"
                       "Import a site from another offline browser.\n"
                       "Import a Quillfen site if Open Site(s) fails.\n"
                       "\n"
                       "Do not use this form to:\n"
                       "Import a site from Quillfen: Use the menu item \n"
                       "Site/Open Site(s) instead.\n"
                       "\n"
                       "Notes: \n"
                       "If you import a site from another offline browser you can only \n"
                       "update the site if the site was downloaded using the same \n"
                       "directory structure and filenames as used on the server.\n"
                       "Every file in the folder you specify will be downloaded, even \n"
                       "those which are not linked from the site."));
    auto* Layout = new QVBoxLayout(Page);
    Layout->addWidget(Memo1);
    return Page;
}

// Each label is made after its field, because Label needs the field as its buddy. The layout order
// is set separately further down.
QWidget* TSiteWizardForm::BuildNamePage() {
    auto* Page = new QWidget(PageControl1);
    URL = Edit(Page, "URL");
    URLLabel = Named(Label(Page, "&Address of the site:", URL), "URLLabel");
    Name = Edit(Page, "Name");
    QLabel* NameLabel = Label(Page, "&Name of the site:", Name);
    Folder = Edit(Page, "Folder");
    FileFolder = Named(Label(Page, "&Folder to download the site into:", Folder), "FileFolder");
    Select = DialogButton(Page, "Select", "Se&lect");
    // The chooser is given FCategoryTree when it is made, so the tree must be set before the pages
    // are built.
    Category = Named(new TCategoryChooser(FCategoryTree, Page), "Category");
    QLabel* CategoryLabel = Label(Page, "Category (in site tree)", Category);
    auto* Layout = new QVBoxLayout(Page);
    // The casts give the list a single element type; a braced list of mixed pointer types doesn't
    // compile in a range-based for.
    for (QWidget* Each : {static_cast<QWidget*>(URLLabel), static_cast<QWidget*>(URL),
                          static_cast<QWidget*>(NameLabel), static_cast<QWidget*>(Name),
                          static_cast<QWidget*>(FileFolder)})
        Layout->addWidget(Each);
    auto* FolderRow = new QHBoxLayout;
    // The stretch factor lets the folder field take the spare width while the Select button keeps
    // its size.
    FolderRow->addWidget(Folder, 1);
    FolderRow->addWidget(Select);
    Layout->addLayout(FolderRow);
    // Last on the page, so that the open tree hides none of the fields.
    Layout->addWidget(CategoryLabel);
    Layout->addWidget(Category);
    Layout->addStretch();
    return Page;
}

// Offers two sources for the addresses, a file or a typed list. The choice survives in the site as
// a file name that is either filled or empty, see WriteSite and ShowSite.
QWidget* TSiteWizardForm::BuildListOfURLsPage() {
    auto* Page = new QWidget(PageControl1);
    MultiFile = Radio(Page, "MultiFile", "Read URLs from a file");
    // The starting choice. ShowSite replaces it when the wizard is of the list type.
    MultiFile->setChecked(true);
    MultiFileName = Edit(Page, "MultiFileName");
    MultiBrowse = DialogButton(Page, "MultiBrowse", "Browse");
    MultiList = Radio(Page, "MultiList", "Specify a list of URLs");
    MultiURLList = Named(new QPlainTextEdit(Page), "MultiURLList");
    // WriteSite makes one start address of each line, so a long address must not look like two
    // lines.
    MultiURLList->setLineWrapMode(QPlainTextEdit::NoWrap);
    GenerateURLs = DialogButton(Page, "GenerateURLs", "Generate");
    Exclusive(Page, {MultiFile, MultiList});
    auto* Layout = new QVBoxLayout(Page);
    Layout->addWidget(MultiFile);
    auto* FileRow = new QHBoxLayout;
    FileRow->addWidget(MultiFileName, 1);
    FileRow->addWidget(MultiBrowse);
    Layout->addLayout(FileRow);
    Layout->addWidget(MultiList);
    // The list takes the spare height of the page; the other rows stay as high as they need.
    Layout->addWidget(MultiURLList, 1);
    Layout->addWidget(GenerateURLs, 0, Qt::AlignLeft);
    return Page;
}

// All controls but the Authentication box sit on AuthPanel, so they can be handled as one block.
QWidget* TSiteWizardForm::BuildAuthenticationPage() {
    auto* Page = new QWidget(PageControl1);
    Authentication = Check(Page, "Authentication", "Site requires logging in");
    AuthPanel = Named(new QWidget(Page), "AuthPanel");
    AuthPrompt = Radio(AuthPanel, "AuthPrompt", "Prompt me for details each time I download");
    AuthAuto = Radio(AuthPanel, "AuthAuto", "Log me in automatically");
    AuthUsername = Edit(AuthPanel, "AuthUsername");
    Authpassword = Edit(AuthPanel, "Authpassword");
    // Hides the characters on the screen only; text() still returns the real password for the
    // login test and for WriteSite.
    Authpassword->setEchoMode(QLineEdit::Password);
    AuthStartingPage = Radio(AuthPanel, "AuthStartingPage", "Log me in at the starting page");
    AuthLoginPage = Radio(AuthPanel, "AuthLoginPage", "Log me in at this page:");
    AuthLoginURL = Edit(AuthPanel, "AuthLoginURL");
    AuthTest = DialogButton(AuthPanel, "AuthTest", "Test login");
    ForceHTTPAuth = Check(AuthPanel, "ForceHTTPAuth", "Force HTTP authentication (advanced)");
    AuthExtraFields = DialogButton(AuthPanel, "AuthExtraFields", "Extra fields");
    // A hidden widget takes no room in a layout, so the button can stay in its row below without
    // leaving a gap.
    AuthExtraFields->hide();
    // Two separate questions: who supplies the login details, and where to log in. All four
    // buttons share AuthPanel as parent, so without the two groups choosing AuthLoginPage would
    // clear AuthAuto.
    Exclusive(AuthPanel, {AuthPrompt, AuthAuto});
    Exclusive(AuthPanel, {AuthStartingPage, AuthLoginPage});
    // The captions and the login page button are in column 0, their fields in column 1. Controls
    // without a partner span both columns.
    auto* Panel = new QGridLayout(AuthPanel);
    Panel->addWidget(AuthPrompt, 0, 0, 1, 2);
    Panel->addWidget(AuthAuto, 1, 0, 1, 2);
    Panel->addWidget(Label(AuthPanel, "Username:", AuthUsername), 2, 0);
    Panel->addWidget(AuthUsername, 2, 1);
    Panel->addWidget(Label(AuthPanel, "Password:", Authpassword), 3, 0);
    Panel->addWidget(Authpassword, 3, 1);
    Panel->addWidget(AuthStartingPage, 4, 0, 1, 2);
    Panel->addWidget(AuthLoginPage, 5, 0);
    Panel->addWidget(AuthLoginURL, 5, 1);
    Panel->addLayout(Row({AuthTest, ForceHTTPAuth, AuthExtraFields}), 6, 0, 1, 2);
    auto* Layout = new QVBoxLayout(Page);
    Layout->addWidget(Authentication);
    Layout->addWidget(AuthPanel);
    Layout->addStretch();
    return Page;
}

// The page has just the one button, because the form itself is filled in from FormDetailsClick,
// which stores the result in the working copy.
QWidget* TSiteWizardForm::BuildFormFillingPage() {
    auto* Page = new QWidget(PageControl1);
    FormDetails = DialogButton(Page, "FormDetails", "Details");
    auto* Layout = new QVBoxLayout(Page);
    Layout->addWidget(FormDetails, 0, Qt::AlignLeft);
    Layout->addStretch();
    return Page;
}

// Each group box asks one question with radio buttons of its own. The boxes are separate parents,
// so Qt keeps the choices apart and Exclusive isn't needed here.
QWidget* TSiteWizardForm::BuildRangePage() {
    auto* Page = new QWidget(PageControl1);
    auto* Range = new QGroupBox(QStringLiteral("Range"), Page);
    RangeSingle = Radio(Range, "RangeSingle", "&Single page");
    RangeWhole = Radio(Range, "RangeWhole", "&Whole site");
    fPrimaryDepth = Radio(Range, "fPrimaryDepth", "Up to a depth of");
    // The depth starts at 1 because the site stores a depth that is not in use as a negative
    // number, and zero could not carry that sign. The same holds for the other two depths on this
    // page.
    PrimaryDepth = Spin(Range, "PrimaryDepth", 1, 1000);
    SubPages = Check(Range, "SubPages", "Sub-pages &only");
    GraphicServers = Check(Range, "GraphicServers", "Fetch graphics from other servers");
    auto* RangeLayout = new QVBoxLayout(Range);
    RangeLayout->addWidget(RangeSingle);
    RangeLayout->addWidget(RangeWhole);
    // The unit label is made without a parent; the group box becomes its parent as the row joins
    // the box's layout.
    RangeLayout->addLayout(Row({fPrimaryDepth, PrimaryDepth, new QLabel(QStringLiteral("pages"))}));
    RangeLayout->addWidget(SubPages);
    RangeLayout->addWidget(GraphicServers);

    auto* Servers = new QGroupBox(QStringLiteral("Other &servers"), Page);
    // WriteSite looks only at Others. This button is its opposite and needs no setting of its own.
    NotOthers = Radio(Servers, "NotOthers", "Don't visit other servers");
    Others = Radio(Servers, "Others", "Up to a depth of");
    ServerDepth = Spin(Servers, "ServerDepth", 1, 1000);
    auto* ServersLayout = new QVBoxLayout(Servers);
    ServersLayout->addWidget(NotOthers);
    ServersLayout->addLayout(Row({Others, ServerDepth, new QLabel(QStringLiteral("servers"))}));

    auto* OnOthers = new QGroupBox(QStringLiteral("&On other servers"), Page);
    fOtherDepth = Radio(OnOthers, "fOtherDepth", "Up to a depth of");
    OtherDepth = Spin(OnOthers, "OtherDepth", 1, 1000);
    // Choosing all pages doesn't lose the number in OtherDepth: WriteSite stores it negated and
    // ShowSite brings it back.
    OtherAll = Radio(OnOthers, "OtherAll", "All pages");
    auto* OnOthersLayout = new QVBoxLayout(OnOthers);
    OnOthersLayout->addLayout(Row({fOtherDepth, OtherDepth, new QLabel(QStringLiteral("pages"))}));
    OnOthersLayout->addWidget(OtherAll);

    auto* Layout = new QVBoxLayout(Page);
    Layout->addWidget(Range);
    Layout->addWidget(Servers);
    Layout->addWidget(OnOthers);
    Layout->addStretch();
    return Page;
}

// Two boxes: size limits, each a check box with a number, and the groups of file types.
QWidget* TSiteWizardForm::BuildFileTypesPage() {
    auto* Page = new QWidget(PageControl1);
    auto* Sizes = new QGroupBox(QStringLiteral("File &size"), Page);
    // The box decides the sign of the stored limit. With 500 in FileSize the site gets 500 when
    // this is checked and -500 when it is not, so the number is still there when the limit is
    // switched on again.
    fFileSize = Check(Sizes, "fFileSize", "Don't download files &larger than");
    FileSize = Spin(Sizes, "FileSize", 1, 1000000);
    SmallerThan = Check(Sizes, "SmallerThan", "Don't download files &smaller than");
    SmallerThanSize = Spin(Sizes, "SmallerThanSize", 1, 1000000);
    auto* SizesLayout = new QVBoxLayout(Sizes);
    SizesLayout->addLayout(Row({fFileSize, FileSize, new QLabel(QStringLiteral("Kb"))}));
    SizesLayout->addLayout(Row({SmallerThan, SmallerThanSize, new QLabel(QStringLiteral("Kb"))}));
    SizesLayout->addWidget(new QLabel(QStringLiteral("(excludes html files)")));

    auto* Types = new QGroupBox(QStringLiteral("File &types to download"), Page);
    Text = Check(Types, "Text", "Te&xt (Note: HTML files are always downloaded)");
    // The user can't change this box, but WriteSite still reads it. Its state therefore has to
    // come from the site by way of ShowSite; AddSiteByCommand includes the text type for that
    // site.
    Text->setEnabled(false);
    Graphics = Check(Types, "Graphics", "&Graphics");
    Multimedia = Check(Types, "Multimedia", "&Multimedia");
    OtherTypes = Check(Types, "OtherTypes", "&Others");
    auto* TypesLayout = new QVBoxLayout(Types);
    for (QCheckBox* Each : {Text, Graphics, Multimedia, OtherTypes})
        TypesLayout->addWidget(Each);

    auto* Layout = new QVBoxLayout(Page);
    Layout->addWidget(Sizes);
    Layout->addWidget(Types);
    Layout->addStretch();
    return Page;
}

// The three radio buttons share the page as parent and so exclude each other. ShowSite and
// WriteSite number them 0, 1 and 2 in the order they are made here.
QWidget* TSiteWizardForm::BuildSchedulePage() {
    auto* Page = new QWidget(PageControl1);
    SchedNow = Radio(Page, "SchedNow", "&Now");
    // The program's command is Download; it has no Go button.
    SchedGo = Radio(Page, "SchedGo", "Only when I press the Download &button");
    SchedOnDay = Radio(Page, "SchedOnDay", "On this &day:");
    SchedDay = Named(new QComboBox(Page), "SchedDay");
    // The site stores the position in this list, not the word: 0 is Today, 1 Tomorrow, 2 Monday
    // and 8 Sunday. Inserting or reordering entries would change the meaning of days already
    // stored.
    SchedDay->addItems(
        {QStringLiteral("Today"), QStringLiteral("Tomorrow"), QStringLiteral("Monday"),
         QStringLiteral("Tuesday"), QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
         QStringLiteral("Friday"), QStringLiteral("Saturday"), QStringLiteral("Sunday")});
    // Starts with no day chosen. WriteSite leaves the site's day alone while the index is -1.
    SchedDay->setCurrentIndex(-1);
    SchedTime = Named(new TSpinTime(Page), "SchedTime");
    SchedTime->SetMaxValue(1440);
    SchedTime->SetValue(0);
    auto* Layout = new QVBoxLayout(Page);
    Layout->addWidget(new QLabel(QStringLiteral("Schedule: Set a one off download"), Page));
    Layout->addWidget(SchedNow);
    Layout->addWidget(SchedGo);
    Layout->addLayout(Row({SchedOnDay, SchedDay}));
    Layout->addLayout(Row({Label(Page, "At this &time:", SchedTime), SchedTime}));
    Layout->addStretch();
    return Page;
}

// Offers three ways to update: not at all, with a shared group, or by the site's own plan in
// UpdDetails. The radio buttons are children of the page and exclude each other.
QWidget* TSiteWizardForm::BuildUpdatingPage() {
    auto* Page = new QWidget(PageControl1);
    UpdGo = Radio(Page, "UpdGo", "Don't set an Update - download manually");
    UpdScheduleGroup = Radio(Page, "UpdScheduleGroup", "Use this Update Group:");
    // Left empty here; ShowSite has it filled before it looks up the site's group. Each entry
    // carries the group's reference number as its data, and WriteSite stores that number.
    ScheduleList = Named(new QComboBox(Page), "ScheduleList");
    EditSchedulesBtn = DialogButton(Page, "EditSchedulesBtn", "Edit");
    UpdSchedule = Radio(Page, "UpdSchedule", "Update at the following date(s)/time(s):");
    UpdDetails = new TUpdateDetails(QStringLiteral("&Date"), QStringLiteral("&Time"),
                                    QStringLiteral("(minutes)"), Page);
    auto* Layout = new QVBoxLayout(Page);
    Layout->addWidget(new QLabel(QStringLiteral("Update: Set a repeating download"), Page));
    Layout->addWidget(UpdGo);
    Layout->addLayout(Row({UpdScheduleGroup, ScheduleList, EditSchedulesBtn}));
    Layout->addWidget(UpdSchedule);
    Layout->addWidget(UpdDetails);
    Layout->addStretch();
    return Page;
}

// Independent switches that ShowSite and WriteSite copy one to one. Those that matter only for a
// repeated download have a box of their own.
QWidget* TSiteWizardForm::BuildAdvancedPage() {
    auto* Page = new QWidget(PageControl1);
    RewriteHTTPS = Check(Page, "RewriteHTTPS", "Rewrite HTTPS links as HTTP");
    NoReParse = Check(Page, "NoReParse", "Copy site (Don't ReParse )");
    // Kept in a member, unlike the note for IgnoreQuery, which is needed only while the page is
    // laid out.
    NoReParseMemo = Named(Note(Page, "Use the above option to create an exact copy of the site \n"
                                     "as stored on the server. Links will not be changed and \n"
                                     "the site may not be browseable on your machine."),
                          "NoReParseMemo");
    StoreCookies = Check(Page, "StoreCookies", "Store cookies (recommended)");
    IgnoreQuery = Check(Page, "IgnoreQuery", "Ignore query string when comparing filenames");
    QLabel* IgnoreQueryNote = Note(Page, "Check this if the site loops endlessy over the same "
                                         "files \ndue to a unique identifier being added to the "
                                         "end of the \nURL (query string)");
    ChangeExtensions =
        Check(Page, "ChangeExtensions", "Change file extensions to match type (recommended)");
    // A box inside the page; its two check boxes belong to it and move with it when it is placed
    // last in the list below.
    auto* Updating = new QGroupBox(QStringLiteral("Updating options"), Page);
    DeleteOnUpdate =
        Check(Updating, "DeleteOnUpdate", "When updating delete files no longer on server");
    QuickUpdate =
        Check(Updating, "QuickUpdate", "When updating use quick update (Checks HTML only)");
    auto* UpdatingLayout = new QVBoxLayout(Updating);
    UpdatingLayout->addWidget(DeleteOnUpdate);
    UpdatingLayout->addWidget(QuickUpdate);
    auto* Layout = new QVBoxLayout(Page);
    // The order of this list is the order on the page, with each note straight after the option it
    // explains. The casts give the elements one common type.
    for (QWidget* Each :
         {static_cast<QWidget*>(RewriteHTTPS), static_cast<QWidget*>(NoReParse),
          static_cast<QWidget*>(NoReParseMemo), static_cast<QWidget*>(StoreCookies),
          static_cast<QWidget*>(IgnoreQuery), static_cast<QWidget*>(IgnoreQueryNote),
          static_cast<QWidget*>(ChangeExtensions), static_cast<QWidget*>(Updating)})
        Layout->addWidget(Each);
    Layout->addStretch();
    return Page;
}
