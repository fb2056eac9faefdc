#include "ui/main/ProgramStart.h"

#include "foundation/Logging.h"
#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"
#include "ui/dialogs/SelfTestWindow.h"
#include "ui/dialogs/Splash.h"
#include "ui/dialogs/Welcome.h"
#include "ui/main/MainForm.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

void ReportStartFailure(const std::string& Reason) {
    GetLog().Add("Start-up failed: " + Reason);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    QMessageBox Box(QMessageBox::Critical, QStringLiteral("Quillfen"),
                    QStringLiteral("Quillfen could not start:\n") + QString::fromStdString(Reason),
                    QMessageBox::Ok);
    Box.setTextFormat(Qt::PlainText);
    Box.exec();
}

TStartOptions TProgramStart::ProgramOptions(const QStringList& Parameters) {
    TStartOptions Options;
    Options.Parameters = Parameters;
    Options.SelfTestProgram = TSelfTestWindow::DefaultProgram();
    Options.SplashPicture = TSplash2::DefaultPicture();
    return Options;
}

bool TProgramStart::WantsSelfTest(const QStringList& Parameters) {
    return Parameters.contains(QStringLiteral("test"), Qt::CaseInsensitive);
}

bool TProgramStart::Hidden(const QStringList& Parameters) {
    return !Parameters.isEmpty() &&
           Parameters.first().compare(QStringLiteral("-hidden"), Qt::CaseInsensitive) == 0;
}

TProgramStart::TProgramStart(TMessageBoxes& Boxes, TStartOptions Options)
    : FBoxes(Boxes), FOptions(std::move(Options)), FHidden(Hidden(FOptions.Parameters)) {
    // A request to end (SIGTERM, SIGHUP) during start-up must not end the
    // program unsaved: it waits for the main window, which takes such
    // requests over as it is made, and closes as on any close.
    platform::SetQuitSignalHandler([Start = QPointer<TProgramStart>(this)] {
        if (Start)
            Start->FQuitRequested = true;
    });
}

TProgramStart::~TProgramStart() {
    delete FSplash;
    delete FWelcome;
    FMainForm.reset();
}

TSplash2* TProgramStart::Splash() const {
    return FSplash;
}

TWelcome* TProgramStart::Welcome() const {
    return FWelcome;
}

void TProgramStart::RunSelfTest() {
    if (!WantsSelfTest(FOptions.Parameters))
        return;
    TSelfTestWindow Window(FOptions.SelfTestProgram, FOptions.SelfTestArguments);
    Window.Start();
    Window.exec();
}

void TProgramStart::Begin(platform::SingleInstance* Instance) {
    if (!FHidden) {
        FSplash = new TSplash2(FOptions.SplashPicture);
        FSplash->ShowSplash();
    }
    FMainForm = std::make_unique<TMainForm>(FBoxes);
    if (FQuitRequested)
        QTimer::singleShot(0, FMainForm.get(), &TMainForm::ShutDownMessage);
    if (Instance != nullptr) {
        // Later starts are answered from now on; what came meanwhile waited.
        TMainForm* Form = FMainForm.get();
        Instance->SetHandler([Form](platform::SingleInstance::MessageKind Kind,
                                    const std::vector<std::string>& Parameters) {
            if (Kind == platform::SingleInstance::MessageKind::ShutDown) {
                Form->ShutDownMessage();
                return;
            }
            QStringList List;
            for (const std::string& Parameter : Parameters)
                List.append(QString::fromStdString(Parameter));
            // A later start brings the window up, whatever its parameters.
            Form->HandleParameters(List);
            Form->DoShowApp();
        });
    }
    // The splash stays a moment, also when hidden; the event loop runs on.
    QTimer::singleShot(FOptions.SplashTime, this, &TProgramStart::SplashTimeUp);
}

void TProgramStart::SplashTimeUp() {
    delete FSplash;
    if (!FMainForm->FirstRun()) {
        Finish();
        return;
    }
    FWelcome = new TWelcome(FMainForm.get());
    FWelcome->setAttribute(Qt::WA_DeleteOnClose);
    connect(FWelcome, &QDialog::finished, this, &TProgramStart::Finish);
    FWelcome->Load();
    FWelcome->open();
}

void TProgramStart::Finish() {
    GetLog().Add("Starting");
    FStarted = true;
    FMainForm->SetStarted();
    // The program's own parameters: the window shows unless "-hidden" came
    // first.
    FMainForm->HandleParameters(FOptions.Parameters);
    FMainForm->StartScheduling();
    emit StartUpEnded();
}
