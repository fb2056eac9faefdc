/*
 * Runs a separate program through QProcess and copies its output into a read-only text box as it
 * arrives. Start launches it, ReadOutput adds each piece, and either ProcessFinished or
 * StartFailed writes the verdict, sets FFinished and raises RunFinished. Closing or destroying the
 * window during a run kills the program and waits for its end.
 */
#include "ui/dialogs/SelfTestWindow.h"

#include "platform/ProgramFolder.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TSelfTestWindow::TSelfTestWindow(QString Program, QStringList Arguments, QWidget* Parent)
    : QDialog(Parent), FProgram(std::move(Program)), FArguments(std::move(Arguments)),
      FOutput(new QPlainTextEdit(this)), FOutcome(new QLabel(QStringLiteral("Running..."), this)) {
    setObjectName(QStringLiteral("SelfTest"));
    setWindowTitle(QStringLiteral("Quillfen self-test"));
    FOutput->setReadOnly(true);
    FOutput->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    FOutcome->setObjectName(QStringLiteral("Outcome"));
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FOutcome);
    Layout->addWidget(FOutput);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Layout->addWidget(Buttons);
    resize(720, 480);

    // Error output joins the normal output, so a single readAll fetches both.
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    connect(&FProcess, &QProcess::readyRead, this, &TSelfTestWindow::ReadOutput);
    connect(&FProcess, &QProcess::finished, this, &TSelfTestWindow::ProcessFinished);
    connect(&FProcess, &QProcess::errorOccurred, this, &TSelfTestWindow::StartFailed);
}

TSelfTestWindow::~TSelfTestWindow() {
    // Without this, the kill below would call ProcessFinished and raise RunFinished from a window
    // being destroyed.
    disconnect(&FProcess, nullptr, this, nullptr);
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished();
    }
}

QString TSelfTestWindow::DefaultProgram() {
    return QString::fromStdString(platform::ProgramFolder() + "TarnwickSelfTest");
}

void TSelfTestWindow::Start() {
    FFinished = false;
    FOutput->clear();
    FOutcome->setText(QStringLiteral("Running..."));
    FProcess.start(FProgram, FArguments);
}

void TSelfTestWindow::ReadOutput() {
    FOutput->moveCursor(QTextCursor::End);
    // Inserted at the end rather than appended, which would start a new line: "3 tes" and then "ts
    // ok" give "3 tests ok".
    FOutput->insertPlainText(QString::fromLocal8Bit(FProcess.readAll()));
    FOutput->moveCursor(QTextCursor::End);
}

void TSelfTestWindow::ProcessFinished(int ExitCode, QProcess::ExitStatus Status) {
    // Fetches what is left before the verdict; the exit code has a meaning only after a normal
    // exit.
    ReadOutput();
    if (Status != QProcess::NormalExit)
        FOutcome->setText(QStringLiteral("The self-test ended abnormally."));
    else if (ExitCode == 0)
        FOutcome->setText(QStringLiteral("All self-tests passed."));
    else
        FOutcome->setText(QStringLiteral("Some self-tests failed (exit code %1).").arg(ExitCode));
    FFinished = true;
    emit RunFinished();
}

void TSelfTestWindow::StartFailed(QProcess::ProcessError Error) {
    // A crash is reported through finished as well; a failed start is not, so this method must end
    // the run itself.
    if (Error != QProcess::FailedToStart)
        return;
    FOutcome->setText(QStringLiteral("The self-test program could not be started: ") + FProgram);
    FFinished = true;
    emit RunFinished();
}

void TSelfTestWindow::done(int Result) {
    if (FProcess.state() != QProcess::NotRunning) {
        // Cut first, so the kill is not shown as an abnormal end; a run stopped here sets
        // FFinished but raises no RunFinished.
        disconnect(&FProcess, nullptr, this, nullptr);
        FProcess.kill();
        FProcess.waitForFinished();
        FOutcome->setText(QStringLiteral("The self-test was stopped."));
        FFinished = true;
    }
    QDialog::done(Result);
}
