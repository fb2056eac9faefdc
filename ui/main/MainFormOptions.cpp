// The options dialog of the main window and what follows it.

#include "ui/main/MainForm.h"

#include "engine/DLEngine.h"
#include "engine/TnwTimerComm.h"
#include "foundation/GlobalLocations.h"
#include "foundation/GlobalOptions.h"
#include "foundation/GlobalsFile.h"
#include "sites/UserAgent.h"
#include "ui/content/PanelBack.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/dialogs/CBListener.h"
#include "ui/dialogs/Options.h"

#include <QAction>
#include <QCoreApplication>

#include <exception>

// Creates the options dialog on first use, keeps it for later calls, and carries the global option
// values to whatever works from them. Once the dialog returns, the globals file is saved first,
// then the engine, the clipboard listener, the page panel and the tray are brought in line.
TOptions& TMainForm::Options() {
    if (!FOptions)
        FOptions = new TOptions(FBoxes, this);
    return *FOptions;
}

void TMainForm::ApplyEngineOptions() {
    // SiteDone copies the engine's thread count back into ::Paralel, so this value need not come
    // from the dialog.
    FEngine->SetThreadCount(::Paralel);
    FEngine->SetTimeOut(::TimeOut);
    FEngine->ApplyProxySettings();
    FEngine->SetSocksAuthentication(::SocksAuthenticate);
    FEngine->SetSocksServer(::SocksServer);
    FEngine->SetSocksPort(::SocksPort);
    FEngine->SetSocksLevel(::SocksLevel);
    FEngine->SetSocksUsercode(::SocksUserCode);
    FEngine->SetSocksPassword(::SocksPassword);
    FEngine->SetUserAgent(GetUserAgent(::Referer, ::CustomReferer));
}

void TMainForm::OptionsExecute() {
    Options().Execute();
    // Also after Cancel: the file and the engine get the options as they are.
    SaveGlobals(::GlobalsFileName);
    ApplyEngineOptions();
    ClipboardListener().SetActive(::Clipboard);
    if (FPanel)
        FPanel->SetNavigateBrowserOnly(::NavigateBrowserOnly);
    UpdateTray();
    if (!::ShowInTray) {
        // A failure here is only reported: the options saved and applied above stay in force.
        try {
            FTimerComm->RemoveAutoStart();
        } catch (const std::exception& Error) {
            FBoxes.Show({TMessageKind::Error, Error.what()}, {});
        }
    }
}
