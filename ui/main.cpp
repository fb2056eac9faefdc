// Tarnwick's entry: the options, the main window and the event loop.

#include "foundation/Globals.h"
#include "ui/browser/BrowserProfiles.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/main/GuardedApplication.h"
#include "ui/main/MainForm.h"

int main(int argc, char** argv) {
    // The program's own page scheme must be known before the application
    // object exists.
    RegisterAppScheme();
    // The embedded browser shares its OpenGL contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TGuardedApplication Application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));

    TScreenMessageBoxes Boxes;
    OnGlobalsMessage = [&Boxes](const std::string& Text, TGlobalsMessageKind Kind) {
        Boxes.Show(
            {Kind == TGlobalsMessageKind::Error ? TMessageKind::Error : TMessageKind::Plain, Text},
            {});
    };
    InitializeGlobals();
    int Result = 0;
    {
        TScreenMessageBoxes WindowBoxes;
        TMainForm MainForm(WindowBoxes);
        // A window that was never shown (started with "-hidden") ends the
        // program all the same when it closes.
        QObject::connect(&MainForm, &TMainForm::Closed, &Application, &QCoreApplication::quit);
        Application.OnException = [&MainForm](const std::string& Message) {
            MainForm.ShowException(Message);
        };
        MainForm.HandleParameters(QCoreApplication::arguments().mid(1));
        MainForm.StartScheduling();
        MainForm.SetStarted();
        Result = QApplication::exec();
        Application.OnException = nullptr;
    }
    FinalizeGlobals();
    OnGlobalsMessage = nullptr;
    return Result;
}
