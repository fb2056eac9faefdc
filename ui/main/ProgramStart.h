#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <string>

class TMainForm;
class TMessageBoxes;
class TSplash2;
class TWelcome;
namespace platform {
class SingleInstance;
}

// A start-up that failed: the reason in a message box (when windows can be
// shown at all) and in the event log; the caller then ends the program
// through the crash report.
void ReportStartFailure(const std::string& Reason);

// What start-up needs from outside; tests put stand-ins in.
struct TStartOptions {
    // The program's parameters, its own name not among them.
    QStringList Parameters;
    // The self-test program that "test" runs, and its arguments.
    QString SelfTestProgram;
    QStringList SelfTestArguments;
    // The splash picture.
    std::string SplashPicture;
    // How long the splash stays, in milliseconds.
    int SplashTime = 1000;
};

// The program's start-up after the application object and the options
// exist: the splash, the main window, the first-run dialog, and the end of
// start-up, after which the window takes messages of later starts and the
// scheduled downloads run.
class TProgramStart : public QObject {
    Q_OBJECT
public:
    // The options with the program's own self-test program and splash.
    static TStartOptions ProgramOptions(const QStringList& Parameters);
    // "test" in any position, in any letter case.
    static bool WantsSelfTest(const QStringList& Parameters);
    // "-hidden" as the first parameter, in any letter case.
    static bool Hidden(const QStringList& Parameters);

    // Boxes shows the main window's boxes; it must outlive this object.
    TProgramStart(TMessageBoxes& Boxes, TStartOptions Options);
    ~TProgramStart() override;

    // With "test" among the parameters: runs the self-test program in its
    // window and returns when the user has closed it. Nothing otherwise.
    void RunSelfTest();
    // Shows the splash (unless hidden), creates the main window and hands
    // it Instance's messages (null: none), and ends start-up when the
    // splash time has passed. Returns at once.
    void Begin(platform::SingleInstance* Instance);

    TMainForm* MainForm() const { return FMainForm.get(); }
    TSplash2* Splash() const;
    TWelcome* Welcome() const;
    bool Started() const { return FStarted; }

signals:
    // Start-up has ended: the window is shown (unless hidden) and the
    // scheduled downloads run.
    void StartUpEnded();

private:
    void SplashTimeUp();
    void Finish();

    TMessageBoxes& FBoxes;
    TStartOptions FOptions;
    bool FHidden;
    bool FStarted = false;
    // An end was requested before the main window could take it.
    bool FQuitRequested = false;
    QPointer<TSplash2> FSplash;
    QPointer<TWelcome> FWelcome;
    std::unique_ptr<TMainForm> FMainForm;
};
