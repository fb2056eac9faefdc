#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TMessageBoxes;

// The program's options: connection, firewall, new sites, browsing, queued
// sites (a page kept hidden) and general. The dialog reads the options when
// it opens and writes them back on OK; the caller saves them.
class TOptions : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 1010;
    static constexpr int PortHelpContext = 10060;
    static constexpr int BrowseHelpContext = 10050;

    // Boxes shows the error boxes; it must outlive the dialog.
    explicit TOptions(TMessageBoxes& Boxes, QWidget* Parent = nullptr);

    // Fills the dialog from the options and opens it modally. True when it
    // was confirmed with valid values (they are then in the options); an
    // OK with an invalid value shows why and keeps the dialog open.
    bool Execute();
    // The steps of Execute without showing: fill the controls from the
    // options; take them back (false, with an error box and nothing
    // written, when a value is invalid).
    void Load();
    bool Apply();

    // Whether the desktop has a system tray; the tray option is greyed
    // without one. Replaced by tests.
    std::function<bool()> TrayAvailable;
    // Asks for a folder, starting at the given one; empty when cancelled.
    // Replaced by tests.
    std::function<QString(const QString& Start)> ChooseFolder;

    QTabWidget* PageControl1() const { return FPages; }
    // "Connection"
    QSpinBox* Retries() const { return FRetries; }
    QSpinBox* TimeOut() const { return FTimeOut; }
    QSpinBox* Parallel() const { return FParallel; }
    QCheckBox* Disconnect() const { return FDisconnect; }
    QCheckBox* UseProxy() const { return FUseProxy; }
    QLineEdit* ProxyName() const { return FProxyName; }
    QLineEdit* ProxyPort() const { return FProxyPort; }
    QLineEdit* ProxyUsername() const { return FProxyUsername; }
    QLineEdit* ProxyPassword() const { return FProxyPassword; }
    QCheckBox* UseDialUp() const { return FUseDialUp; }
    QComboBox* PhoneBook() const { return FPhoneBook; }
    QLabel* DefConnLab() const { return FDefConnLab; }
    QCheckBox* Silent() const { return FSilent; }
    // "Firewall"
    QCheckBox* SocksAuthenticate() const { return FSocksAuthenticate; }
    QLineEdit* SocksServer() const { return FSocksServer; }
    QLineEdit* SocksPort() const { return FSocksPort; }
    QLineEdit* SocksUserCode() const { return FSocksUserCode; }
    QLineEdit* SocksPassword() const { return FSocksPassword; }
    QComboBox* SocksLevel() const { return FSocksLevel; }
    // "New Site"
    QLineEdit* DefaultRoot() const { return FDefaultRoot; }
    QPushButton* Browse() const { return FBrowse; }
    QRadioButton* WholeSite() const { return FWholeSite; }
    QRadioButton* SinglePage() const { return FSinglePage; }
    QGroupBox* FilesBox() const { return FFilesBox; }
    QRadioButton* AllFiles() const { return FAllFiles; }
    QRadioButton* NoLarge() const { return FNoLarge; }
    QRadioButton* TextOnly() const { return FTextOnly; }
    QCheckBox* Clipboard() const { return FClipboard; }
    // "Browsing"
    QRadioButton* DialNone() const { return FDialNone; }
    QRadioButton* DialPageLoad() const { return FDialPageLoad; }
    QRadioButton* DialLink() const { return FDialLink; }
    QCheckBox* UseBrowser() const { return FUseBrowser; }
    QCheckBox* HomeToRoot() const { return FHomeToRoot; }
    QCheckBox* ShowImages() const { return FShowImages; }
    QCheckBox* NavigateBrowserOnly() const { return FNavigateBrowserOnly; }
    // "Queued Sites"
    QWidget* QueuedSitesPage() const { return FQueuedPage; }
    QCheckBox* SchDoMaxTime() const { return FSchDoMaxTime; }
    QSpinBox* SchMaxTime() const { return FSchMaxTime; }
    QCheckBox* SchDoMaxAllFiles() const { return FSchDoMaxAllFiles; }
    QSpinBox* SchMaxAllFiles() const { return FSchMaxAllFiles; }
    QCheckBox* SchDoMaxSiteFiles() const { return FSchDoMaxSiteFiles; }
    QSpinBox* SchMaxSiteFiles() const { return FSchMaxSiteFiles; }
    QRadioButton* SchManAuto() const { return FSchManAuto; }
    QRadioButton* SchManPrompt() const { return FSchManPrompt; }
    QCheckBox* SchDisconnect() const { return FSchDisconnect; }
    QCheckBox* SchClose() const { return FSchClose; }
    QCheckBox* SchShutDown() const { return FSchShutDown; }
    QCheckBox* SchStartAutomatic() const { return FSchStartAutomatic; }
    // "General"
    QCheckBox* Recycle() const { return FRecycle; }
    QCheckBox* Notify() const { return FNotify; }
    QRadioButton* RefererSiteloom() const { return FRefererSiteloom; }
    QRadioButton* RefererIE() const { return FRefererIE; }
    QRadioButton* RefererFirefox() const { return FRefererFirefox; }
    QRadioButton* RefererCustom() const { return FRefererCustom; }
    QLineEdit* RefererText() const { return FRefererText; }
    QCheckBox* ShowInTray() const { return FShowInTray; }
    QLabel* TrayNote() const { return FTrayNote; }
    QCheckBox* ShowDeals() const { return FShowDeals; }

    void accept() override;

private:
    QWidget* CreateConnectionPage();
    QWidget* CreateFirewallPage();
    QWidget* CreateNewSitePage();
    QWidget* CreateBrowsingPage();
    QWidget* CreateQueuedPage();
    QWidget* CreateGeneralPage();
    void UseProxyClick();
    void UseDialUpClick();
    void UseBrowserClick();
    void RefererClick();
    void BrowseClick();
    void FillPhoneBook();
    bool PortsValid();

    TMessageBoxes& FBoxes;
    QTabWidget* FPages;
    QSpinBox* FRetries;
    QSpinBox* FTimeOut;
    QSpinBox* FParallel;
    QCheckBox* FDisconnect;
    QCheckBox* FUseProxy;
    QLineEdit* FProxyName;
    QLineEdit* FProxyPort;
    QLineEdit* FProxyUsername;
    QLineEdit* FProxyPassword;
    QList<QLabel*> FProxyLabels;
    QCheckBox* FUseDialUp;
    QComboBox* FPhoneBook;
    QLabel* FDefConnLab;
    QCheckBox* FSilent;
    QCheckBox* FSocksAuthenticate;
    QLineEdit* FSocksServer;
    QLineEdit* FSocksPort;
    QLineEdit* FSocksUserCode;
    QLineEdit* FSocksPassword;
    QComboBox* FSocksLevel;
    QLineEdit* FDefaultRoot;
    QPushButton* FBrowse;
    QRadioButton* FWholeSite;
    QRadioButton* FSinglePage;
    QGroupBox* FFilesBox;
    QRadioButton* FAllFiles;
    QRadioButton* FNoLarge;
    QRadioButton* FTextOnly;
    QCheckBox* FClipboard;
    QRadioButton* FDialNone;
    QRadioButton* FDialPageLoad;
    QRadioButton* FDialLink;
    QCheckBox* FUseBrowser;
    QCheckBox* FHomeToRoot;
    QCheckBox* FShowImages;
    QCheckBox* FNavigateBrowserOnly;
    QWidget* FQueuedPage;
    QCheckBox* FSchDoMaxTime;
    QSpinBox* FSchMaxTime;
    QCheckBox* FSchDoMaxAllFiles;
    QSpinBox* FSchMaxAllFiles;
    QCheckBox* FSchDoMaxSiteFiles;
    QSpinBox* FSchMaxSiteFiles;
    QRadioButton* FSchManAuto;
    QRadioButton* FSchManPrompt;
    QCheckBox* FSchDisconnect;
    QCheckBox* FSchClose;
    QCheckBox* FSchShutDown;
    QCheckBox* FSchStartAutomatic;
    QCheckBox* FRecycle;
    QCheckBox* FNotify;
    QRadioButton* FRefererSiteloom;
    QRadioButton* FRefererIE;
    QRadioButton* FRefererFirefox;
    QRadioButton* FRefererCustom;
    QLineEdit* FRefererText;
    QCheckBox* FShowInTray;
    QLabel* FTrayNote;
    QCheckBox* FShowDeals;
    // The tray option as read, kept while the desktop has no tray.
    bool FShowInTrayRead = false;
    bool FShowDealsRead = false;
};
