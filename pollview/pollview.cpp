// The survey window program: shows the survey page configured by
// "Pollwright.ini" beside the program and by the command line.

#include "platform/ProgramFolder.h"
#include "pollview/Main.h"
#include "ui/browser/BrowserProfiles.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Before anything of the browser engine is made.
    PrepareBrowserEnvironment();
    QApplication Application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pollview"));

    // The command line as Qt leaves it, its own options (-platform, ...)
    // taken out.
    std::vector<std::string> Parameters;
    const QStringList Arguments = QApplication::arguments();
    for (qsizetype I = 1; I < Arguments.size(); ++I) {
        Parameters.push_back(Arguments[I].toStdString());
    }

    TForm1 Form1(platform::ProgramFolder() + SurveySettingsFileName, std::move(Parameters));
    Form1.show();
    return QApplication::exec();
}
