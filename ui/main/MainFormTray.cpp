// The main window: the tray icon, Exit and closing (or hiding in the tray).
#include "ui/main/MainForm.h"

#include "engine/DLEngine.h"
#include "engine/TnwTimerComm.h"
#include "engine/run/ClientData.h"
#include "foundation/DataStreamer.h"
#include "foundation/GlobalOptions.h"
#include "foundation/Logging.h"
#include "platform/QuitSignals.h"
#include "sites/SiteHistory.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/dialogs/ReparseDialog.h"
#include "ui/dialogs/V2Status.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QSessionManager>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

bool TrayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace

bool TMainForm::TrayInUse() const {
    // Without a tray host a hidden window could never be brought back:
    // the option then counts as off.
    return ::ShowInTray && TrayAvailable();
}

void TMainForm::CreateTray() {
    FTrayIcon = new QSystemTrayIcon(this);
    QIcon Icon = QApplication::windowIcon();
    if (Icon.isNull())
        Icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    FTrayIcon->setIcon(Icon);
    FTrayIcon->setToolTip(QStringLiteral("Quillfen offline browser."));
    FTrayMenu = new QMenu(this);
    FTrayMenu->setObjectName(QStringLiteral("TrayMenu"));
    QAction* Show = FTrayMenu->addAction(QStringLiteral("Show Quillfen"));
    Show->setObjectName(QStringLiteral("ShowQuillfen1"));
    connect(Show, &QAction::triggered, this, &TMainForm::DoShowApp);
    QAction* CloseIcon = FTrayMenu->addAction(QStringLiteral("Close tray icon"));
    CloseIcon->setObjectName(QStringLiteral("Closetrayicon1"));
    connect(CloseIcon, &QAction::triggered, this, [this] {
        FTrayIcon->hide();
        ::ShowInTray = false;
    });
    QAction* Exit = FTrayMenu->addAction(QStringLiteral("Exit Quillfen"));
    Exit->setObjectName(QStringLiteral("ExitQuillfen1"));
    connect(Exit, &QAction::triggered, this, [this] { ExitClick(true); });
    FTrayIcon->setContextMenu(FTrayMenu);
    connect(FTrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason Reason) {
                if (Reason == QSystemTrayIcon::DoubleClick)
                    DoShowApp();
            });
    UpdateTray();
    // A log-out ends the program without questions, its lists saved.
    if (auto* App = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(App, &QGuiApplication::commitDataRequest, this, [this] { ShutDownMessage(); });
    // So does a request to end from the system (SIGTERM, SIGHUP); the
    // newest window takes it.
    platform::SetQuitSignalHandler([Form = QPointer<TMainForm>(this)] {
        if (Form)
            Form->ShutDownMessage();
    });
    if (::ShowInTray) {
        try {
            FTimerComm->SetAutoStart();
            GetLog().Add("Set LoadAtStartup");
        } catch (const std::exception& Error) {
            ShowException(Error.what());
        }
    }
}

void TMainForm::UpdateTray() {
    if (FTrayIcon != nullptr)
        FTrayIcon->setVisible(TrayInUse() && !QCoreApplication::closingDown());
}

void TMainForm::ExitClick(bool FromTray) {
    // Exit of the main menu only hides the window while the tray is used;
    // the tray's Exit ends the program, and so does every close once
    // "-forceclose" was given.
    FCloseReally = FromTray || FForceClose;
    close();
}

void TMainForm::ShutDownMessage() {
    FCloseReally = true;
    FUnattendedClose = true;
    close();
}

void TMainForm::closeEvent(QCloseEvent* Event) {
    if (FFinalSaved) {
        Event->accept();
        return;
    }
    GetLog().Add("Starting FormClose");
    if (!FCloseReally && TrayInUse()) {
        GetLog().Add("Minimising to tray");
        if (isVisible())
            SaveSettings();
        hide();
        FStatus->hide();
        Event->ignore();
        return;
    }
    // Closing for real while sites download or are re-processed asks once,
    // unless nobody is there to answer.
    const bool Downloading = FEngine && FEngine->GetSiteCount() > 0;
    const bool ReProcessing = TReParse::AnyBusyIn(*this);
    if (!FUnattendedClose && !FAutomatic && !FCloseConfirmed && (Downloading || ReProcessing)) {
        Event->ignore();
        if (FClosingAsked)
            return;
        FClosingAsked = true;
        FBoxes.Show({TMessageKind::Question,
                     Downloading
                         ? "Sites are still being downloaded. Stop them and close Quillfen?"
                         : "A site is still being re-processed. Stop it and close Quillfen?",
                     TMessageButtons::YesNo},
                    [this](TMessageAnswer Answer) {
                        FClosingAsked = false;
                        if (Answer != TMessageAnswer::Yes)
                            return;
                        FCloseConfirmed = true;
                        QTimer::singleShot(0, this, [this] { close(); });
                    });
        return;
    }
    // Re-processing ends before the lists are saved: its site's list is
    // saved as far as it got, and the site is free again.
    TReParse::StopAllIn(*this);
    // A run stopped by the close is what its site's last run did.
    if (FEngine)
        for (int I = 0; I < FEngine->GetClientCount(); ++I)
            if (TClientData* Run = FEngine->GetClient(I);
                Run != nullptr && Run->EndStatus == TEndStatus::Running)
                FHistory->Add(Run->Site(), nullptr, Now(), TRunOutcome::Interrupted);
    // The lists are saved once the close is accepted, while every window
    // still exists; a failure is answered before the program goes on.
    FFinalSaved = true;
    SaveSettings();
    GetLog().Add("Ending FormClose");
    const bool Saved = SaveSiteList([this] { QTimer::singleShot(0, this, [this] { close(); }); });
    try {
        DataStreamer().Save();
    } catch (const std::exception& Error) {
        GetLog().Add(std::string("Unable to save the program data: ") + Error.what());
    }
    if (Saved) {
        if (FTrayIcon != nullptr)
            FTrayIcon->hide();
        Event->accept();
    } else {
        Event->ignore();
    }
}
