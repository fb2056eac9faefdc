// Moving the options into the dialog's controls and back, with the rules
// that tie controls together.

#include "ui/dialogs/Options.h"

#include "foundation/GlobalOptions.h"
#include "platform/DialUp.h"
#include "sites/UserAgent.h"
#include "ui/controls/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <cstdlib>
#include <optional>

namespace {

QString Text(const std::string& Value) {
    return QString::fromStdString(Value);
}

std::string Text(const QLineEdit* Edit) {
    return Edit->text().toStdString();
}

// A port: 1 to 65535 in decimal digits and nothing else.
std::optional<int> Port(const QString& Text) {
    if (Text.isEmpty() || Text.size() > 5)
        return std::nullopt;
    int Value = 0;
    for (const QChar C : Text) {
        if (C < QLatin1Char('0') || C > QLatin1Char('9'))
            return std::nullopt;
        Value = Value * 10 + (C.unicode() - '0');
    }
    if (Value < 1 || Value > 65535)
        return std::nullopt;
    return Value;
}

// A limit kept as its negated value while it is switched off.
void ReadLimit(int32_t Option, QCheckBox* On, QSpinBox* Value) {
    On->setChecked(Option > 0);
    Value->setValue(std::abs(Option));
}

int32_t WriteLimit(const QCheckBox* On, const QSpinBox* Value) {
    return On->isChecked() ? Value->value() : -Value->value();
}

} // namespace

bool TOptions::Execute() {
    FPages->setCurrentIndex(0);
    Load();
    FRetries->setFocus();
    return exec() == QDialog::Accepted;
}

void TOptions::Load() {
    FRefererSiteloom->setText(QStringLiteral("Quillfen"));
    // "Connection"
    FRetries->setValue(::Retries);
    FTimeOut->setValue(::TimeOut);
    FParallel->setValue(::Paralel);
    FDisconnect->setChecked(::Disconnect);
    FUseProxy->setChecked(::UseProxy);
    FProxyName->setText(Text(::ProxyName));
    FProxyPort->setText(Text(::ProxyPort));
    FProxyUsername->setText(Text(::ProxyUsername));
    FProxyPassword->setText(Text(::Key));
    FUseDialUp->setChecked(::UseDialup);
    FillPhoneBook();
    FSilent->setChecked(::SilentConnect);
    // "Firewall"
    FSocksAuthenticate->setChecked(::SocksAuthenticate);
    FSocksServer->setText(Text(::SocksServer));
    FSocksPort->setText(Text(::SocksPort));
    FSocksUserCode->setText(Text(::SocksUserCode));
    FSocksPassword->setText(Text(::SocksPassword));
    FSocksLevel->setCurrentIndex(FSocksLevel->findText(Text(::SocksLevel)));
    // "New Site"
    FDefaultRoot->setText(Text(::DefaultRoot));
    (::DefaultRange == 1 ? FSinglePage : FWholeSite)->setChecked(true);
    (::DefaultSpeed == 2   ? FTextOnly
     : ::DefaultSpeed == 1 ? FNoLarge
                           : FAllFiles)
        ->setChecked(true);
    FClipboard->setChecked(::Clipboard);
    // "Browsing"
    const int Level = ::DialProtection.load();
    (Level == 0 ? FDialNone : Level == 4 ? FDialLink : FDialPageLoad)->setChecked(true);
    FUseBrowser->setChecked(::Usebrowser);
    FHomeToRoot->setChecked(::HomeToRoot);
    FShowImages->setChecked(::ShowImages);
    FNavigateBrowserOnly->setChecked(::NavigateBrowserOnly);
    // "Queued Sites"
    ReadLimit(::SchMaxTime, FSchDoMaxTime, FSchMaxTime);
    ReadLimit(::SchMaxAllFiles, FSchDoMaxAllFiles, FSchMaxAllFiles);
    ReadLimit(::SchMaxSiteFiles, FSchDoMaxSiteFiles, FSchMaxSiteFiles);
    (::SchManStart == 1 ? FSchManPrompt : FSchManAuto)->setChecked(true);
    FSchDisconnect->setChecked(::SchDisconnect);
    FSchClose->setChecked(::SchClose);
    FSchShutDown->setChecked(::schShutDown);
    // "General"
    FRecycle->setChecked(::Recycle);
    FNotify->setChecked(::Notify.load());
    QRadioButton* const Kinds[] = {FRefererSiteloom, FRefererIE, FRefererFirefox, FRefererCustom};
    Kinds[::Referer >= 0 && ::Referer <= 3 ? ::Referer : 0]->setChecked(true);
    FRefererText->setText(Text(::CustomReferer));
    RefererClick();
    FShowInTrayRead = ::ShowInTray;
    FShowInTray->setChecked(::ShowInTray);
    // Without a tray the option would hide the window with nothing left to
    // bring it back: it acts as off, and the box says why it is greyed.
    const bool Tray = TrayAvailable();
    FShowInTray->setEnabled(Tray);
    FTrayNote->setText(Tray ? QString()
                            : QStringLiteral("This desktop has no system tray: the program "
                                             "closes instead of going to the tray."));
    FTrayNote->setVisible(!Tray);
    // The offer cannot be used: its greyed box shows unticked, and the
    // option keeps the value it was read with.
    FShowDeals->setChecked(false);
    FShowDealsRead = ::ShowDeals;

    UseProxyClick();
    UseDialUpClick();
    UseBrowserClick();
    FShowDeals->setEnabled(false);
}

void TOptions::FillPhoneBook() {
    FPhoneBook->clear();
    for (const std::string& Entry : platform::TheDialUp().Entries())
        FPhoneBook->addItem(Text(Entry));
    const int Index = FPhoneBook->findText(Text(::Connection));
    FPhoneBook->setCurrentIndex(Index >= 0 ? Index : 0);
}

void TOptions::RefererClick() {
    // The text field holds the agent text of every kind; only the custom
    // kind lets the user write it.
    const bool Custom = FRefererCustom->isChecked();
    FRefererText->setEnabled(Custom);
    if (Custom)
        return;
    const int Kind = FRefererFirefox->isChecked() ? 2 : FRefererIE->isChecked() ? 1 : 0;
    FRefererText->setText(Text(GetUserAgent(Kind, {})));
}

bool TOptions::PortsValid() {
    // A port is needed only while its proxy is in use, but a port that is
    // given must be one.
    struct PortField {
        const QLineEdit* Field;
        bool InUse;
        const char* Message;
    };
    const PortField Ports[] = {
        {FProxyPort, FUseProxy->isChecked(), "Proxy port doesn't contain a valid number"},
        {FSocksPort, !FSocksServer->text().trimmed().isEmpty(),
         "SOCKS port doesn't contain a valid number"},
    };
    for (const PortField& P : Ports) {
        if (P.Field->text().isEmpty() && !P.InUse)
            continue;
        if (!Port(P.Field->text())) {
            FBoxes.Show({TMessageKind::Error, P.Message, TMessageButtons::Ok, PortHelpContext}, {});
            return false;
        }
    }
    return true;
}

bool TOptions::Apply() {
    if (!PortsValid())
        return false;
    // "Connection"
    ::Retries = FRetries->value();
    ::TimeOut = FTimeOut->value();
    ::Paralel = FParallel->value();
    ::Disconnect = FDisconnect->isChecked();
    ::UseProxy = FUseProxy->isChecked();
    ::ProxyName = Text(FProxyName);
    ::ProxyPort = Text(FProxyPort);
    ::ProxyUsername = Text(FProxyUsername);
    ::Key = Text(FProxyPassword);
    ::UseDialup = FUseDialUp->isChecked();
    ::Connection = FPhoneBook->currentText().toStdString();
    ::SilentConnect = FSilent->isChecked();
    // "Firewall"
    ::SocksAuthenticate = FSocksAuthenticate->isChecked();
    ::SocksServer = Text(FSocksServer);
    ::SocksPort = Text(FSocksPort);
    ::SocksUserCode = Text(FSocksUserCode);
    ::SocksPassword = Text(FSocksPassword);
    ::SocksLevel = FSocksLevel->currentText().toStdString();
    // "New Site"
    ::DefaultRoot = Text(FDefaultRoot);
    ::DefaultRange = FSinglePage->isChecked() ? 1 : 0;
    ::DefaultSpeed = FTextOnly->isChecked() ? 2 : FNoLarge->isChecked() ? 1 : 0;
    ::Clipboard = FClipboard->isChecked();
    // "Browsing"
    ::DialProtection = FDialNone->isChecked() ? 0 : FDialLink->isChecked() ? 4 : 3;
    ::Usebrowser = FUseBrowser->isChecked();
    ::HomeToRoot = FHomeToRoot->isChecked();
    ::ShowImages = FShowImages->isChecked();
    ::NavigateBrowserOnly = FNavigateBrowserOnly->isChecked();
    // "Queued Sites"
    ::SchMaxTime = WriteLimit(FSchDoMaxTime, FSchMaxTime);
    ::SchMaxAllFiles = WriteLimit(FSchDoMaxAllFiles, FSchMaxAllFiles);
    ::SchMaxSiteFiles = WriteLimit(FSchDoMaxSiteFiles, FSchMaxSiteFiles);
    ::SchManStart = FSchManPrompt->isChecked() ? 1 : 0;
    ::SchDisconnect = FSchDisconnect->isChecked();
    ::SchClose = FSchClose->isChecked();
    ::schShutDown = FSchShutDown->isChecked();
    // "General"
    ::Recycle = FRecycle->isChecked();
    ::Notify = FNotify->isChecked();
    ::Referer = FRefererCustom->isChecked()    ? 3
                : FRefererFirefox->isChecked() ? 2
                : FRefererIE->isChecked()      ? 1
                                               : 0;
    ::CustomReferer = Text(FRefererText);
    // A greyed box keeps the option as it was read.
    ::ShowInTray = FShowInTray->isEnabled() ? FShowInTray->isChecked() : FShowInTrayRead;
    ::ShowDeals = FShowDeals->isEnabled() ? FShowDeals->isChecked() : FShowDealsRead;
    return true;
}

void TOptions::accept() {
    // An invalid value keeps the dialog open with the user's entries.
    if (Apply())
        QDialog::accept();
}
