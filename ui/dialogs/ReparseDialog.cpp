/*
 * Runs one re-processing command on a site at a time, in 20 ms slices that the event loop calls
 * through a single-shot timer. Run makes a new worker and starts both timers; RunSlice steps the
 * worker and arms the next slice, unless a message box holds it back. When Step reports the end,
 * Ended shows the outcome, and done raises Finished once the window closes. FWaiting, FEnding and
 * FOver tell which of these stages the window is in.
 */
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

// Each window enters this set in its constructor and leaves it in its destructor, so AnyBusy never
// meets a freed pointer.
std::set<const TReParse*>& Windows() {
    static std::set<const TReParse*> All;
    return All;
}

const char* const FoundNewFiles =
    "I found new files on the site waiting to be downloaded.  Use update to fetch them.";

// "1 page rewritten", "3 pages rewritten".
std::string Counted(int Count, const char* One, const char* Many) {
    return std::to_string(Count) + " " + (Count == 1 ? One : Many);
}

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
    FPrompt->setWordWrap(true);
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
    // Never narrower than that, so that the title ("Re-Parsing Site") is
    // not cut when the window fits its final message.
    setMinimumWidth(312);

    FSliceTimer = new QTimer(this);
    // Single-shot with no delay: pending events are handled between slices, and a slice that does
    // not arm the timer again ends the chain.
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
    // The boxes are this window's own: an answer that comes after it is
    // gone does not reach it.
    FBoxes = Boxes != nullptr ? std::make_unique<TWindowMessageBoxes>(*Boxes, this) : nullptr;
}

TMessageBoxes& TReParse::Boxes() {
    if (FBoxes)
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

bool TReParse::AnyBusyIn(const QObject& Owner) {
    // findChildren searches the whole tree below Owner, so windows nested deeper count too, but
    // not Owner itself.
    for (const TReParse* Window : Owner.findChildren<TReParse*>())
        if (Window->Busy())
            return true;
    return false;
}

void TReParse::Stop() {
    if (!Busy())
        return;
    // The timers go first, so no slice reaches a worker that has been stopped. The hide() below
    // passes by closeEvent and done, which is why Finished stays silent.
    FSliceTimer->stop();
    FShowTimer->stop();
    FWorker->Stop();
    emit BusyChanged(false);
    FOver = false;
    hide();
}

void TReParse::StopAllIn(QObject& Owner) {
    for (TReParse* Window : Owner.findChildren<TReParse*>())
        Window->Stop();
}

void TReParse::Run(TSite& Site, TCommand Command) {
    if (Busy() || FEnding)
        return;
    FCommand = Command;
    FOver = false;
    FCancel->setText(QStringLiteral("Cancel"));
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
        // Set before Show, so an answer given inside that call clears the flag rather than being
        // overwritten.
        FWaiting = true;
        Boxes().Show({TMessageKind::Error, Text, TMessageButtons::Ok}, [this](TMessageAnswer) {
            FWaiting = false;
            // Stop may have ended the command while the box was open; then no slice may follow.
            if (Busy())
                FSliceTimer->start();
        });
    };
    show();
    if (!FWorker->Start(Site, Steps)) {
        // No BusyChanged(true) went out yet, so Ended must not send the false either; the two come
        // in pairs.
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
    // False means the work is over. Cancel only sets the worker's abort flag, so a cancelled
    // command too reaches Ended through this branch.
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
    // At least one unit wide, since Qt shows a 0 to 0 range as an endless busy bar: Minimum 0 and
    // Total 0 give 0 to 1. The position is capped because setValue ignores values outside the
    // range; 12 of 10 shows as 10.
    FProgress->setRange(FWorker->Minimum, std::max(FWorker->Total, FWorker->Minimum + 1));
    FProgress->setValue(std::min(FWorker->Position, FProgress->maximum()));
}

// An import of 12 files with one page rewritten and nothing new gives "Done: 12 files found in the
// folder, 1 page rewritten, 0 new files found." Failure is tested first and leaves the counts out.
std::string TReParse::FinalMessage() const {
    if (FWorker->Failed())
        return "The site could not be processed: " + FWorker->FailureText();
    const TReProcess& Work = *FWorker;
    std::string Done = "Done: ";
    if (FCommand == TCommand::Import)
        Done += Counted(Work.FoundFiles, "file", "files") + " found in the folder, ";
    Done += Counted(Work.Rewritten, "page rewritten", "pages rewritten");
    if (FCommand != TCommand::ReParse)
        Done += ", " + Counted(Work.NewFiles, "new file found", "new files found");
    Done += ".";
    const bool Found = Work.NewFiles != 0;
    switch (FCommand) {
    case TCommand::ReParse:
        return Done;
    case TCommand::Repair:
        return Found ? Done + "\n" + FoundNewFiles : Done;
    case TCommand::FindNewFiles:
        return Done + "\n" + (Found ? FoundNewFiles : "No new files were found.");
    case TCommand::Import:
        return Found ? Done + "\nI found new files on the site waiting to be doanloaded.  Use "
                              "update to fetch them."
                     : Done;
    }
    return Done;
}

void TReParse::Ended(bool Ran) {
    FSliceTimer->stop();
    FShowTimer->stop();
    // Before the final text, because ShowState writes the operation into the same label.
    ShowState();
    if (Ran)
        emit BusyChanged(false);
    FSucceeded = !FWorker->Failed();
    if (FSucceeded) {
        // The window itself tells what was done; the user closes it.
        FPrompt->setText(QString::fromStdString(FinalMessage()));
        FCancel->setText(QStringLiteral("Close"));
        FOver = true;
        adjustSize();
        return;
    }
    // From here until the answer, Run refuses new commands and the window refuses to close, so the
    // failed worker is not replaced.
    FEnding = true;
    Boxes().Show({TMessageKind::Error, FinalMessage(), TMessageButtons::Ok},
                 [this](TMessageAnswer) {
                     // Cleared before close(), which closeEvent would otherwise ignore; FOver is
                     // set first too, so that done raises Finished(false).
                     FEnding = false;
                     FOver = true;
                     close();
                 });
}

void TReParse::closeEvent(QCloseEvent* Event) {
    if (Busy() || FEnding) {
        // The work stops after the file in hand, and the window stays to
        // tell how it ended.
        if (Busy())
            FWorker->SetAbort(true);
        Event->ignore();
        return;
    }
    // QDialog answers a close event by calling reject, so the title bar, Escape and the button all
    // end in done.
    QDialog::closeEvent(Event);
}

void TReParse::reject() {
    if (Busy()) {
        FWorker->SetAbort(true);
        return;
    }
    if (!FEnding)
        QDialog::reject();
}

void TReParse::done(int Result) {
    QDialog::done(Result);
    if (!FOver)
        return;
    // Cleared before the signal, so each command raises Finished once at most, even if a slot
    // closes the window again.
    FOver = false;
    emit Finished(FSucceeded);
}
