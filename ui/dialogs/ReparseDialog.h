#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TMessageBoxes;
class TReProcess;
class TSite;

// The small progress window in which the re-processing commands run:
// re-parse, repair, find new files and import. It shows the site's name,
// the operation in progress and a progress bar, and offers Cancel.
//
// The window is modeless. Its work runs in short slices on the event loop
// (TReProcess::Step), so the program stays responsive without a nested event
// loop; a message box of the work holds the slices back until it is answered.
// While the command runs the window is busy: it does not close (closing asks
// the work to stop instead), the site's Running flag is set, and a main
// window asks Busy (or AnyBusyIn) before it closes, and stops the work
// (StopAllIn) before it frees the site. A command that went through ends
// with the window saying what was done (pages rewritten, files found) and
// its button turned into Close; one that failed ends with an error box,
// after which the window closes. Either way the window raises Finished once
// it is closed.
class TReParse : public QDialog {
    Q_OBJECT

public:
    explicit TReParse(QWidget* Parent = nullptr);
    // A command still running ends as after Cancel.
    ~TReParse() override;

    // Where the window's message boxes go; its own boxes on the screen when
    // none is set. Not owned.
    void SetMessageBoxes(TMessageBoxes* Boxes);

    // The four commands. Each shows the window and starts its work, then
    // returns at once; the site must live until Finished.
    void ReParse(TSite& Site);
    void Repair(TSite& Site);
    void FindNewFiles(TSite& Site);
    void Import(TSite& Site);

    // A command is running.
    bool Busy() const;
    // Some re-parse window of the program is running a command.
    static bool AnyBusy();
    // Some re-parse window that Owner owns is running a command.
    static bool AnyBusyIn(const QObject& Owner);
    // Ends the command now, as after Cancel, without a message: the site's
    // file list is saved as far as the work got and the site is let go.
    // The window closes without raising Finished.
    void Stop();
    // Stops the command of every re-parse window that Owner owns.
    static void StopAllIn(QObject& Owner);

    // The work of the current command (null before the first).
    TReProcess* Worker() const { return FWorker.get(); }

signals:
    void BusyChanged(bool Busy);
    // The command is over and its final message was answered; Succeeded is
    // false when the command failed.
    void Finished(bool Succeeded);

protected:
    void closeEvent(QCloseEvent* Event) override;
    // Escape and the Cancel button.
    void reject() override;
    void done(int Result) override;

private:
    enum class TCommand { ReParse, Repair, FindNewFiles, Import };

    void Run(TSite& Site, TCommand Command);
    void RunSlice();
    // Shows the worker's operation and progress.
    void ShowState();
    // Ran: the command ran (it was not refused at its start).
    void Ended(bool Ran);
    std::string FinalMessage() const;
    TMessageBoxes& Boxes();

    QLabel* FSiteName;
    QLabel* FPrompt;
    QProgressBar* FProgress;
    QPushButton* FCancel;
    QTimer* FSliceTimer;
    QTimer* FShowTimer;
    std::unique_ptr<TReProcess> FWorker;
    std::unique_ptr<TMessageBoxes> FOwnBoxes;
    std::unique_ptr<TMessageBoxes> FBoxes;
    TCommand FCommand = TCommand::ReParse;
    // A message box of the work is open: no slice runs until it is answered.
    bool FWaiting = false;
    // The error box of a failed command is open: the window waits for it.
    bool FEnding = false;
    // The command is over: closing the window finishes it.
    bool FOver = false;
    bool FSucceeded = false;
};
