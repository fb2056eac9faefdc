// The main window: the command line, a second start, showing the window and
// the requests to end the program.
#include "ui/main/MainForm.h"

#include "ui/controls/MessageBoxes.h"
#include "ui/dialogs/V2Status.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

namespace {

bool SameText(const QString& Param, const char* Word) {
    return Param.compare(QLatin1String(Word), Qt::CaseInsensitive) == 0;
}

} // namespace

void TMainForm::HandleParameters(const QStringList& Params) {
    const bool Hidden = !Params.isEmpty() && SameText(Params.first(), "-hidden");
    if (!Hidden)
        DoShowApp();
    // Every parameter counts, the first included: "-forceclose" given alone
    // must not be lost.
    for (const QString& Param : Params)
        if (SameText(Param, "-forceclose"))
            FForceClose = FCloseReally = true;
}

void TMainForm::DoShowApp() {
    // Showing the window moves no tree selection into the content panel.
    const bool Quiet = FQuietSelection;
    FQuietSelection = true;
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    FQuietSelection = Quiet;
    if (Action(QStringLiteral("Downloadstatuswindow1"))->isChecked()) {
        FStatus->SetEngine(FEngine.get());
        FStatus->show();
    }
}

void TMainForm::SetStarted() {
    FStarted = true;
    if (FCloseRequest || FShutDownRequest || !FDroppedURL.empty() || !FClipboardURL.empty())
        ArmIdle();
}

void TMainForm::RequestClose() {
    FCloseRequest = true;
    FUnattendedClose = true;
    ArmIdle();
}

void TMainForm::RequestShutDown() {
    FShutDownRequest = true;
    FUnattendedClose = true;
    ArmIdle();
}

void TMainForm::ShowException(const std::string& Message) {
    if (QCoreApplication::closingDown())
        return;
    // Nobody may be there to answer a box in automatic mode.
    if (FAutomatic)
        ErrorLine("Exception: " + Message);
    else
        FBoxes.Show({TMessageKind::Error, Message}, {});
}
