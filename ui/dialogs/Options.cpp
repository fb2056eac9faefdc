/*
 * Builds the tabbed options window, one Create method for each tab, and keeps dependent fields
 * enabled or greyed along with their tick box. The Create methods store the widgets in members,
 * and the constructor connects signals to them afterwards, so the pages must come first. The
 * handlers for proxy, dial-up and browser read the box itself and take no argument, so they give
 * the right state whoever calls them. Tray check and folder choice go through members that the
 * constructor sets to Qt's own functions.
 */
#include "ui/dialogs/Options.h"

#include "ui/controls/DialogButton.h"
#include "ui/controls/HelpTopic.h"
#include "ui/controls/NamedWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A group box holding Buttons one under the other, exclusive.
QGroupBox* Group(QWidget* Parent, const char* Caption,
                 std::initializer_list<QRadioButton*> Buttons) {
    auto* Box = new QGroupBox(QString::fromUtf8(Caption), Parent);
    auto* Layout = new QVBoxLayout(Box);
    // A QButtonGroup is exclusive by default, so ticking one button clears the others. Box is its
    // parent and deletes it, so nobody has to keep a pointer.
    auto* Exclusive = new QButtonGroup(Box);
    for (QRadioButton* Button : Buttons) {
        // The buttons are made as children of the page. Moving them into Box makes them hide and
        // grey together with it, which the hidden files box relies on.
        Button->setParent(Box);
        Layout->addWidget(Button);
        Exclusive->addButton(Button);
    }
    return Box;
}

} // namespace

TOptions::TOptions(TMessageBoxes& Boxes, QWidget* Parent)
    : QDialog(Parent), FBoxes(Boxes), FPages(Named(new QTabWidget(this), "PageControl1")) {
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(QStringLiteral("Options"));
    // The desktop is asked when this is called, not now, so the answer fits that moment.
    TrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    // The result is an empty string when the user cancels, and BrowseClick counts on that.
    ChooseFolder = [this](const QString& Start) {
        return QFileDialog::getExistingDirectory(this, QString(), Start);
    };
    // Every page's tab in sight.
    FPages->setUsesScrollButtons(false);
    // These calls fill the member pointers used by the connections further down; connecting first
    // would use pointers not yet set. The tab widget takes over each page, and the order here is
    // the order of the tabs.
    FPages->addTab(CreateConnectionPage(), QStringLiteral("Connection"));
    FPages->addTab(CreateFirewallPage(), QStringLiteral("Firewall"));
    FPages->addTab(CreateNewSitePage(), QStringLiteral("New Site"));
    FPages->addTab(CreateBrowsingPage(), QStringLiteral("Browsing"));
    FPages->addTab(CreateQueuedPage(), QStringLiteral("Queued Sites"));
    FPages->addTab(CreateGeneralPage(), QStringLiteral("General"));

    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FPages);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* Help = DialogButton(this, "HelpBtn", "&Help");
    Buttons->addButton(Help, QDialogButtonBox::HelpRole);
    // Decided once at construction; a later change in the help's availability does not reach this
    // button.
    Help->setEnabled(HelpAvailable());
    connect(Help, &QPushButton::clicked, this, [] { ShowHelpTopic(HelpContext); });
    connect(Buttons, &QDialogButtonBox::accepted, this, &TOptions::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Layout->addWidget(Buttons);

    // toggled is sent for changes made by code as well, so a setChecked that changes a box updates
    // its dependent fields too. A setChecked that changes nothing sends nothing, and the fields
    // then keep the state they had.
    connect(FUseProxy, &QCheckBox::toggled, this, &TOptions::UseProxyClick);
    connect(FUseDialUp, &QCheckBox::toggled, this, &TOptions::UseDialUpClick);
    connect(FUseBrowser, &QCheckBox::toggled, this, &TOptions::UseBrowserClick);
    // clicked, unlike toggled, is not sent by setChecked, so RefererClick does not run when code
    // selects one of the four kinds.
    for (QRadioButton* Kind : {FRefererSiteloom, FRefererIE, FRefererFirefox, FRefererCustom})
        connect(Kind, &QRadioButton::clicked, this, &TOptions::RefererClick);
    connect(FBrowse, &QPushButton::clicked, this, &TOptions::BrowseClick);
}

QWidget* TOptions::CreateConnectionPage() {
    auto* Page = new QWidget(this);
    FRetries = Spin(Page, "Retries", 0, 99);
    FTimeOut = Spin(Page, "TimeOut", 1, 1000);
    // The suffix is only shown; value() still gives the bare number.
    FTimeOut->setSuffix(QStringLiteral(" seconds"));
    FParallel = Spin(Page, "Parallel", 1, 100);
    FDisconnect = Check(Page, "Disconnect", "&Disconnect when done");
    FUseProxy = Check(Page, "UseProxy", "&Use a proxy server");
    FProxyName = Edit(Page, "ProxyName");
    FProxyPort = Edit(Page, "ProxyPort");
    FProxyUsername = Edit(Page, "ProxyUsername");
    FProxyPassword = Edit(Page, "ProxyPassword", true);
    FUseDialUp = Check(Page, "UseDialUp", "Use a dial up internet connection");
    FPhoneBook = Named(new QComboBox(Page), "PhoneBook");
    FDefConnLab = Named(new QLabel(QStringLiteral("Default connection"), Page), "DefConnLab");
    // The label is a member because UseDialUpClick greys it together with the list.
    FDefConnLab->setBuddy(FPhoneBook);
    FSilent = Check(Page, "Silent", "Silent Connection (ie no confirmation)");

    auto* Layout = new QVBoxLayout(Page);
    auto* Numbers = new QFormLayout;
    Numbers->addRow(QStringLiteral("Retries"), FRetries);
    Numbers->addRow(QStringLiteral("Time out"), FTimeOut);
    Numbers->addRow(QStringLiteral("Parallel downloads"), FParallel);
    Layout->addLayout(Numbers);
    Layout->addWidget(FUseProxy);
    auto* Proxy = new QFormLayout;
    // Adds a labelled proxy field and notes the label in FProxyLabels, from which UseProxyClick
    // greys it later. A row added without this helper would keep its label lit when the proxy is
    // off. The captures are references to locals, so the lambda must not be kept beyond this
    // function.
    const auto Row = [&](const char* Text, QLineEdit* Field) {
        auto* Label = new QLabel(QString::fromUtf8(Text), Page);
        Label->setBuddy(Field);
        FProxyLabels.append(Label);
        Proxy->addRow(Label, Field);
    };
    Row("Proxy server", FProxyName);
    Row("Port", FProxyPort);
    Row("Username", FProxyUsername);
    Row("Password", FProxyPassword);
    Layout->addLayout(Proxy);
    Layout->addWidget(FUseDialUp);
    auto* Dial = new QFormLayout;
    Dial->addRow(FDefConnLab, FPhoneBook);
    Layout->addLayout(Dial);
    Layout->addWidget(FSilent);
    Layout->addWidget(FDisconnect);
    Layout->addStretch();
    return Page;
}

QWidget* TOptions::CreateFirewallPage() {
    auto* Page = new QWidget(this);
    FSocksAuthenticate = Check(Page, "SocksAuthenticate", "Firewall requires authentication");
    FSocksServer = Edit(Page, "SocksServer");
    FSocksPort = Edit(Page, "SocksPort");
    FSocksUserCode = Edit(Page, "SocksUserCode");
    FSocksPassword = Edit(Page, "SocksPassword", true);
    FSocksLevel = Named(new QComboBox(Page), "SocksLevel");
    // The position in the list is not the level's number: "4" is item 0, "4A" is item 1 and "5" is
    // item 2. Inserting or reordering items changes what an index means.
    FSocksLevel->addItems({QStringLiteral("4"), QStringLiteral("4A"), QStringLiteral("5")});
    auto* Layout = new QVBoxLayout(Page);
    auto* Form = new QFormLayout;
    Form->addRow(QStringLiteral("SOCKS server"), FSocksServer);
    Form->addRow(QStringLiteral("SOCKS port"), FSocksPort);
    Form->addRow(QStringLiteral("SOCKS level"), FSocksLevel);
    Layout->addLayout(Form);
    Layout->addWidget(FSocksAuthenticate);
    // A second form, so that the tick box stands between the server's fields and the login it is
    // about.
    auto* Login = new QFormLayout;
    Login->addRow(QStringLiteral("User code"), FSocksUserCode);
    Login->addRow(QStringLiteral("Password"), FSocksPassword);
    Layout->addLayout(Login);
    Layout->addStretch();
    return Page;
}

QWidget* TOptions::CreateNewSitePage() {
    auto* Page = new QWidget(this);
    FDefaultRoot = Edit(Page, "DefaultRoot");
    FBrowse = DialogButton(Page, "Browse", "&Browse...");
    FWholeSite = Radio(Page, "WholeSite", "Whole site");
    FSinglePage = Radio(Page, "SinglePage", "Single page");
    FAllFiles = Radio(Page, "AllFiles", "All files");
    FNoLarge = Radio(Page, "NoLarge", "No large files");
    FTextOnly = Radio(Page, "TextOnly", "Text only");
    FClipboard = Check(Page, "Clipboard", "Listen to the clipboard");
    auto* Layout = new QVBoxLayout(Page);
    Layout->addWidget(new QLabel(QStringLiteral("Default folder for new sites"), Page));
    auto* Root = new QHBoxLayout;
    Root->addWidget(FDefaultRoot);
    Root->addWidget(FBrowse);
    Layout->addLayout(Root);
    // Range and files each get a Group call and so a button group of their own; one shared group
    // would allow only one tick among all five buttons.
    Layout->addWidget(Group(Page, "Default &range", {FWholeSite, FSinglePage}));
    FFilesBox = Named(Group(Page, "Default files", {FAllFiles, FNoLarge, FTextOnly}), "FilesBox");
    // Kept for the option, not offered.
    FFilesBox->hide();
    // A hidden widget takes no room in the layout, so no gap shows here. Its three buttons still
    // hold a choice that code can set and read.
    Layout->addWidget(FFilesBox);
    Layout->addWidget(FClipboard);
    Layout->addStretch();
    return Page;
}

QWidget* TOptions::CreateBrowsingPage() {
    auto* Page = new QWidget(this);
    FDialNone = Radio(Page, "DialNone", "None");
    FDialPageLoad = Radio(Page, "DialPageLoad", "When page loads");
    FDialLink = Radio(Page, "DialLink", "As above plus when following a link");
    FUseBrowser = Check(Page, "UseBrowser", "Use built in browser (recommended)");
    FHomeToRoot = Check(Page, "HomeToRoot", "Home goes to the root page of the current site");
    FShowImages = Check(Page, "ShowImages", "Show images");
    FNavigateBrowserOnly =
        Check(Page, "NavigateBrowserOnly", "Back and Forward move only in the browser");
    auto* Layout = new QVBoxLayout(Page);
    // The choices form a scale, the last including the one before it, so one exclusive group is
    // enough.
    Layout->addWidget(Group(Page, "Dial protection", {FDialNone, FDialPageLoad, FDialLink}));
    Layout->addWidget(FUseBrowser);
    Layout->addWidget(FHomeToRoot);
    Layout->addWidget(FShowImages);
    Layout->addWidget(FNavigateBrowserOnly);
    Layout->addStretch();
    return Page;
}

QWidget* TOptions::CreateQueuedPage() {
    // Unlike the other pages, this one is also kept in a member, so it can be given to
    // setCurrentWidget without relying on its place among the tabs.
    auto* Page = FQueuedPage = Named(new QWidget(this), "QueuedSites");
    FSchDoMaxTime = Check(Page, "SchDoMaxTime", "Most minutes online");
    FSchMaxTime = Spin(Page, "SchMaxTime", 0, 1000000);
    FSchDoMaxAllFiles = Check(Page, "SchDoMaxAllFiles", "Most files over all sites");
    FSchMaxAllFiles = Spin(Page, "SchMaxAllFiles", 0, 1000000);
    FSchDoMaxSiteFiles = Check(Page, "SchDoMaxSiteFiles", "Most files of each site");
    FSchMaxSiteFiles = Spin(Page, "SchMaxSiteFiles", 0, 1000000);
    FSchManAuto = Radio(Page, "SchManAuto", "Connect automatically");
    FSchManPrompt = Radio(Page, "SchManPrompt", "Prompt before connecting");
    FSchDisconnect = Check(Page, "SchDisconnect", "Hang up");
    FSchClose = Check(Page, "SchClose", "Close the program");
    FSchShutDown = Check(Page, "SchShutDown", "Shutdown the computer");
    FSchStartAutomatic = Check(Page, "SchStartAutomatic", "Start automatically");
    // Hidden but still created, so code can set and read its state as for the boxes in sight.
    FSchStartAutomatic->hide();
    auto* Layout = new QVBoxLayout(Page);
    auto* Limits = new QFormLayout;
    // The tick box takes the label's place in the row: it switches the limit on, and the number
    // beside it holds the value. The same goes for the next two rows.
    Limits->addRow(FSchDoMaxTime, FSchMaxTime);
    Limits->addRow(FSchDoMaxAllFiles, FSchMaxAllFiles);
    Limits->addRow(FSchDoMaxSiteFiles, FSchMaxSiteFiles);
    Layout->addLayout(Limits);
    Layout->addWidget(Group(Page, "Starting", {FSchManAuto, FSchManPrompt}));
    auto* When = new QGroupBox(QStringLiteral("When done"), Page);
    auto* WhenLayout = new QVBoxLayout(When);
    // These are not built with Group because they do not exclude each other: hanging up and
    // shutting down can both be ticked.
    for (QCheckBox* Box : {FSchDisconnect, FSchClose, FSchShutDown}) {
        Box->setParent(When);
        WhenLayout->addWidget(Box);
    }
    Layout->addWidget(When);
    Layout->addWidget(FSchStartAutomatic);
    Layout->addStretch();
    return Page;
}

QWidget* TOptions::CreateGeneralPage() {
    auto* Page = new QWidget(this);
    FRecycle = Check(Page, "Recycle", "&Deleted items go to the trash");
    FNotify = Check(Page, "Notify", "Send windows file notify messages");
    FRefererSiteloom = Radio(Page, "RefererSiteloom", "Quillfen");
    FRefererIE = Radio(Page, "RefererIE", "Internet Explorer");
    FRefererFirefox = Radio(Page, "RefererFirefox", "Firefox");
    FRefererCustom = Radio(Page, "RefererCustom", "Custom");
    FRefererText = Edit(Page, "RefererText");
    FShowInTray = Check(Page, "ShowInTray", "Show icon in system tray");
    FTrayNote = Named(new QLabel(Page), "TrayNote");
    FTrayNote->setWordWrap(true);
    // The note starts empty and hidden, and takes no room until it is given a text and shown.
    FTrayNote->hide();
    // Linux file managers watch the disk themselves: the box would do
    // nothing, so it is not shown; the option keeps its stored value.
    FNotify->hide();
    FShowDeals = Check(Page, "ShowDeals", "Show Daily Deals");
    auto* Layout = new QVBoxLayout(Page);
    Layout->addWidget(FRecycle);
    Layout->addWidget(FNotify);
    QGroupBox* Agent = Group(Page, "Show agent as",
                             {FRefererSiteloom, FRefererIE, FRefererFirefox, FRefererCustom});
    // Group makes the layout itself, so the text field is added through the finished box and lands
    // below the last button, "Custom". Adding it also makes Agent its parent in place of the page.
    Agent->layout()->addWidget(FRefererText);
    Layout->addWidget(Agent);
    Layout->addWidget(FShowInTray);
    Layout->addWidget(FTrayNote);
    Layout->addWidget(FShowDeals);
    Layout->addStretch();
    return Page;
}

void TOptions::UseProxyClick() {
    const bool On = FUseProxy->isChecked();
    // The fields are only disabled, not cleared, so what was typed is back in use when the proxy
    // is ticked again.
    for (QWidget* Field :
         {static_cast<QWidget*>(FProxyName), static_cast<QWidget*>(FProxyPort),
          static_cast<QWidget*>(FProxyUsername), static_cast<QWidget*>(FProxyPassword)})
        Field->setEnabled(On);
    for (QLabel* Label : FProxyLabels)
        Label->setEnabled(On);
}

void TOptions::UseDialUpClick() {
    const bool On = FUseDialUp->isChecked();
    // The casts give the braced list one element type; with a combo box, a label and check boxes
    // side by side the loop would not compile without them. FDisconnect stands apart at the bottom
    // of the page but depends on dial-up as well.
    for (QWidget* Control : {static_cast<QWidget*>(FPhoneBook), static_cast<QWidget*>(FDefConnLab),
                             static_cast<QWidget*>(FSilent), static_cast<QWidget*>(FDisconnect)})
        Control->setEnabled(On);
}

void TOptions::UseBrowserClick() {
    const bool On = FUseBrowser->isChecked();
    // Both boxes keep their ticks while greyed, so switching the built-in browser off and on again
    // loses no choice.
    FHomeToRoot->setEnabled(On);
    FShowImages->setEnabled(On);
}

void TOptions::BrowseClick() {
    const QString Current = FDefaultRoot->text();
    // The chooser starts in the folder already typed if it exists, and otherwise in the home
    // folder. The test for an empty text is needed because QDir takes an empty path for the
    // working directory, which would pass as existing.
    const QString Start = !Current.isEmpty() && QDir(Current).exists() ? Current : QDir::homePath();
    const QString Chosen = ChooseFolder(Start);
    // A cancelled choice must not wipe the folder already in the field.
    if (!Chosen.isEmpty())
        FDefaultRoot->setText(Chosen);
}
