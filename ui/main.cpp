// Tarnwick's entry: one running copy per user, the options, the crash
// report, then start-up and the event loop.

#include "foundation/Globals.h"
#include "platform/CrashReport.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"
#include "ui/browser/BrowserProfiles.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/main/Application.h"
#include "ui/main/MainForm.h"
#include "ui/main/ProgramStart.h"

#include <QIcon>
#include <QLibraryInfo>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

// The desktop knows the program by this name: its menu entry and icon.
constexpr const char* ProductName = "Quillfen";

// The program once the application object exists; its exit code.
int Run(TApplication& Application, const QStringList& Parameters);

} // namespace

int main(int argc, char** argv) {
    // Before anything of the browser engine is made.
    PrepareBrowserEnvironment();
    // The program's own page schemes must be known before the application
    // object exists.
    RegisterBrowserSchemes();
    // The embedded browser shares its OpenGL contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TApplication Application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    // No display name: Qt would append it to every window's title, and the
    // main window's title names the product already.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(ProductName));
    QApplication::setWindowIcon(
        QIcon(QString::fromStdString(platform::ProgramFolder() + "pictures/Quillfen.png")));
    QStringList Parameters = QApplication::arguments();
    Parameters.removeFirst();

    // A start-up that fails says why in a box, then ends through the crash
    // report (std::terminate writes it with the reason).
    try {
        return Run(Application, Parameters);
    } catch (const std::exception& Error) {
        ReportStartFailure(Error.what());
        if (!::DataFolder.empty())
            platform::InstallCrashReport(::DataFolder + "MadBugs.log");
        throw;
    }
}

namespace {

int Run(TApplication& Application, const QStringList& Parameters) {
    TScreenMessageBoxes Boxes;
    TScreenMessageBoxes WindowBoxes;
    auto Program =
        std::make_unique<TProgramStart>(WindowBoxes, TProgramStart::ProgramOptions(Parameters));
    Program->RunSelfTest();

    // A later start hands its parameters to the running copy and ends,
    // before it touches the options or the event log of that copy.
    std::vector<std::string> Handed;
    for (const QString& Parameter : Parameters)
        Handed.push_back(Parameter.toStdString());
    std::unique_ptr<platform::SingleInstance> Instance;
    try {
        Instance = std::make_unique<platform::SingleInstance>(ProductName);
        if (Instance->Start(Handed) == platform::SingleInstance::StartResult::HandedOver)
            return 0;
    } catch (const std::exception& Error) {
        // Without the hand-over the program still runs, as a copy of its own.
        std::fprintf(stderr, "Tarnwick: %s\n", Error.what());
        Instance.reset();
    }

    OnGlobalsMessage = [&Boxes](const std::string& Text, TGlobalsMessageKind Kind) {
        Boxes.Show(
            {Kind == TGlobalsMessageKind::Error ? TMessageKind::Error : TMessageKind::Plain, Text},
            {});
    };
    InitializeGlobals();
    platform::InstallCrashReport(::DataFolder + "MadBugs.log",
                                 std::string(ProductName) + " Version " + ::ProgramVersion,
                                 qVersion());
    Program->Begin(Instance.get());
    Application.SetMainWindow(Program->MainForm());
    Application.OnException = [&Program](const std::string& Message) {
        if (Program && Program->MainForm())
            Program->MainForm()->ShowException(Message);
    };
    const int Result = QApplication::exec();
    // The main window saves the settings and the site list as it goes.
    Application.OnException = nullptr;
    Program.reset();
    Instance.reset();
    FinalizeGlobals();
    OnGlobalsMessage = nullptr;
    return Result;
}

} // namespace
