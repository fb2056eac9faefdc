#pragma once

#include <QDialog>
#include <QProcess>
#include <QStringList>

#include <string>

class QLabel;
class QPlainTextEdit;

// Runs the program's self-test program and shows what it writes while it
// runs, then whether it passed. Closing the window stops a run still going.
class TSelfTestWindow : public QDialog {
    Q_OBJECT
public:
    // Program is run with Arguments, never through a shell.
    TSelfTestWindow(QString Program, QStringList Arguments, QWidget* Parent = nullptr);
    ~TSelfTestWindow() override;

    // The self-test program installed beside the running program.
    static QString DefaultProgram();

    // Starts the run; the window shows it. Returns at once.
    void Start();

    bool Finished() const { return FFinished; }
    QPlainTextEdit* Output() const { return FOutput; }
    QLabel* Outcome() const { return FOutcome; }

signals:
    void RunFinished();

protected:
    void done(int Result) override;

private:
    void ReadOutput();
    void ProcessFinished(int ExitCode, QProcess::ExitStatus Status);
    void StartFailed(QProcess::ProcessError Error);

    QString FProgram;
    QStringList FArguments;
    QProcess FProcess;
    QPlainTextEdit* FOutput;
    QLabel* FOutcome;
    bool FFinished = false;
};
