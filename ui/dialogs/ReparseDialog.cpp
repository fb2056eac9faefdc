#include "ui/dialogs/ReparseDialog.h"

#include "engine/reprocess/Reprocess.h"
#include "sites/Site.h"
#include "ui/controls/MessageBoxes.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <set>

namespace {

// One slice of work: short enough that the window answers at once.
constexpr std::chrono::milliseconds SliceLength(20);
// How often the window shows how far the work got.
constexpr int ShowInterval = 100;

std::set<const TReParse*>& Windows() {
    static std::set<const TReParse*> All;
    return All;
}

const char* const FoundNewFiles =
    "I found new files on the site waiting to be downloaded.  Use update to fetch them.";

} // namespace

TReParse::TReParse(QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(QStringLiteral("Re-Parse Site"));
    setModal(false);
    FSiteName = new QLabel(this);
    FSiteName->setObjectName(QStringLiteral("SiteName"));
    FSiteName->setTextFormat(Qt::PlainText);
    FPrompt = new QLabel(QStringLiteral("Re-Parsing"), this);
    FPrompt->setObjectName(QStringLiteral("Prompt"));
    FPrompt->setTextFormat(Qt::PlainText);
    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("Progress"));
    FProgress->setRange(0, 100);
    FProgress->setValue(0);
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("Cancel"));
    FCancel->setDefault(true);
    connect(FCancel, &QPushButton::clicked, this, &TReParse::reject);

    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FSiteName);
    Layout->addWidget(FPrompt);
    Layout->addWidget(FProgress);
    Layout->addWidget(FCancel, 0, Qt::AlignHCenter);
    resize(312, 117);

    FSliceTimer = new QTimer(this);
    FSliceTimer->setSingleShot(true);
    FSliceTimer->setInterval(0);
    connect(FSliceTimer, &QTimer::timeout, this, &TReParse::RunSlice);
    FShowTimer = new QTimer(this);
    FShowTimer->setInterval(ShowInterval);
    connect(FShowTimer, &QTimer::timeout, this, &TReParse::ShowState);
    Windows().insert(this);
}

TReParse::~TReParse() {
    Windows().erase(this);
    // The worker ends its run without calling back into this window.
    FWorker.reset();
}

void TReParse::SetMessageBoxes(TMessageBoxes* Boxes) {
    FBoxes = Boxes;
}

TMessageBoxes& TReParse::Boxes() {
    if (FBoxes != nullptr)
        return *FBoxes;
    if (!FOwnBoxes)
        FOwnBoxes = std::make_unique<TScreenMessageBoxes>(this);
    return *FOwnBoxes;
}

void TReParse::ReParse(TSite& Site) {
    Run(Site, TCommand::ReParse);
}

void TReParse::Repair(TSite& Site) {
    Run(Site, TCommand::Repair);
}

void TReParse::FindNewFiles(TSite& Site) {
    Run(Site, TCommand::FindNewFiles);
}

void TReParse::Import(TSite& Site) {
    Run(Site, TCommand::Import);
}

bool TReParse::Busy() const {
    return FWorker && FWorker->Busy();
}

bool TReParse::AnyBusy() {
    for (const TReParse* Window : Windows())
        if (Window->Busy())
            return true;
    return false;
}

void TReParse::Run(TSite& Site, TCommand Command) {
    if (Busy() || FEnding)
        return;
    FCommand = Command;
    const char* Caption = "Re-Parsing Site";
    std::uint8_t Steps = TReProcessStep::ReParseSteps;
    switch (Command) {
    case TCommand::ReParse:
        break;
    case TCommand::Repair:
        Caption = "Repairing Site";
        Steps = TReProcessStep::RepairSteps;
        break;
    case TCommand::FindNewFiles:
        Caption = "Finding new files";
        Steps = TReProcessStep::RepairSteps;
        break;
    case TCommand::Import:
        Caption = "Importing";
        Steps = TReProcessStep::ImportSteps;
        break;
    }
    setWindowTitle(QString::fromUtf8(Caption));
    FSiteName->setText(QString::fromStdString(Site.Name()));

    FWorker = std::make_unique<TReProcess>(this);
    FWorker->OnMessage = [this](const std::string& Text) {
        FWaiting = true;
        Boxes().Show({TMessageKind::Error, Text, TMessageButtons::Ok}, [this](TMessageAnswer) {
            FWaiting = false;
            if (Busy())
                FSliceTimer->start();
        });
    };
    show();
    if (!FWorker->Start(Site, Steps)) {
        Ended(false);
        return;
    }
    emit BusyChanged(true);
    ShowState();
    FShowTimer->start();
    FSliceTimer->start();
}

void TReParse::RunSlice() {
    if (!FWorker)
        return;
    if (!FWorker->Step(SliceLength)) {
        Ended(true);
        return;
    }
    if (!FWaiting) {
        FSliceTimer->start();
        return;
    }
    // The work waits for its message box: the window shows where it stands.
    ShowState();
}

void TReParse::ShowState() {
    if (!FWorker)
        return;
    FPrompt->setText(QString::fromStdString(FWorker->OperationText()));
    FProgress->setRange(FWorker->Minimum, std::max(FWorker->Total, FWorker->Minimum + 1));
    FProgress->setValue(std::min(FWorker->Position, FProgress->maximum()));
}

std::string TReParse::FinalMessage() const {
    if (FWorker->Failed())
        return "The site could not be processed: " + FWorker->FailureText();
    const bool Found = FWorker->NewFiles != 0;
    switch (FCommand) {
    case TCommand::ReParse:
        return "Done";
    case TCommand::Repair:
        return Found ? FoundNewFiles : "Done";
    case TCommand::FindNewFiles:
        return Found ? FoundNewFiles : "No new files were found.";
    case TCommand::Import:
        return Found ? "I found new files on the site waiting to be doanloaded.  Use update to "
                       "fetch them."
                     : "Done";
    }
    return "Done";
}

void TReParse::Ended(bool Ran) {
    FSliceTimer->stop();
    FShowTimer->stop();
    ShowState();
    FEnding = true;
    if (Ran)
        emit BusyChanged(false);
    const bool Succeeded = !FWorker->Failed();
    const TMessage Message{Succeeded ? TMessageKind::Information : TMessageKind::Error,
                           FinalMessage(), TMessageButtons::Ok};
    Boxes().Show(Message, [this, Succeeded](TMessageAnswer) {
        FEnding = false;
        close();
        emit Finished(Succeeded);
    });
}

void TReParse::closeEvent(QCloseEvent* Event) {
    if (Busy()) {
        // The work stops after the file in hand; the window closes with the
        // final message.
        FWorker->SetAbort(true);
        Event->ignore();
        return;
    }
    QDialog::closeEvent(Event);
}

void TReParse::reject() {
    if (Busy()) {
        FWorker->SetAbort(true);
        return;
    }
    QDialog::reject();
}
