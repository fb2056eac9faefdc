/*
 * Dials an entry in the background, tries again after failures and shows the progress. Dial queues
 * the callback, checks for open connections if asked, and StartDialling hands over to NextAttempt,
 * which the dialer's answer calls again until a connection, a cancel or the last attempt. Each of
 * these ends goes through Finish, which resets the state and answers the queue. FBusy also tells
 * late answers that nobody wants them any more. FBroughtUp records what was dialled here, so that
 * HangUp leaves other connections alone.
 */
#include "ui/dialogs/Connecting.h"

#include "platform/DialUp.h"
#include "ui/controls/MessageBoxes.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TConnecting::TConnecting(TMessageBoxes& Boxes, QWidget* Parent)
    : QDialog(Parent), FWindowBoxes(Boxes, this), FBoxes(FWindowBoxes),
      FConnection(new QLabel(this)),
      FStatus(new QLabel(QStringLiteral("Openning connection"), this)),
      FLabAttempt(new QLabel(this)), FCancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("Connecting"));
    setWindowTitle(QStringLiteral("Connecting"));
    FConnection->setObjectName(QStringLiteral("Connection"));
    // QLabel would otherwise guess the format, and an entry name that looks like markup would not
    // be shown as written.
    FConnection->setTextFormat(Qt::PlainText);
    FStatus->setObjectName(QStringLiteral("Status"));
    FStatus->setTextFormat(Qt::PlainText);
    FLabAttempt->setObjectName(QStringLiteral("LabAttempt"));
    FCancel->setObjectName(QStringLiteral("Cancel"));
    auto* Layout = new QVBoxLayout(this);
    auto* Form = new QFormLayout;
    Form->addRow(QStringLiteral("Connecting to"), FConnection);
    Layout->addLayout(Form);
    Layout->addWidget(FStatus);
    Layout->addWidget(FLabAttempt);
    Layout->addWidget(FCancel, 0, Qt::AlignRight);
    connect(FCancel, &QPushButton::clicked, this, &TConnecting::Cancel);
    // Closing the window is a cancel too.
    connect(this, &QDialog::rejected, this, [this] {
        if (FBusy)
            Cancel();
    });
}

void TConnecting::SetCredentials(std::string User, std::string Password) {
    FUser = std::move(User);
    FPassword = std::move(Password);
}

void TConnecting::CheckOpenConnections(const std::string& Entry, TResultEvent Done) {
    platform::DialUp& Dialer = platform::TheDialUp();
    const std::vector<std::string> Open = Dialer.OpenConnections();
    // Done runs here before the call returns, but after a question it may run later, so callers
    // must be ready for both.
    if (Open.empty()) {
        Done(NothingOpen);
        return;
    }
    // An open connection of the wanted name settles it, whatever else is open: with "A" and "B"
    // open and Entry "B", the result is Connected and no question is asked.
    for (auto It = Open.rbegin(); It != Open.rend(); ++It)
        if (*It == Entry) {
            Done(Connected);
            return;
        }
    // Another provider's connection is open. Using it does not make it
    // ours: it is never hung up by this dialog.
    if (NoQuestion) {
        Done(Connected);
        return;
    }
    // The answer may come after this function has returned, so the handler holds its own copies of
    // Open and Done.
    FBoxes.Show({TMessageKind::Question,
                 "A connection is already open to another ISP.  Press Yes to use this "
                 "connection, No to hang up and dial '" +
                     Entry + "'.",
                 TMessageButtons::YesNoCancel},
                [Open, Done](TMessageAnswer Answer) {
                    switch (Answer) {
                    case TMessageAnswer::Yes:
                    case TMessageAnswer::Ok:
                        Done(Connected);
                        break;
                    case TMessageAnswer::No:
                        // Asked for by the user: the other connection goes.
                        for (const std::string& Name : Open)
                            platform::TheDialUp().HangUp(Name);
                        // Tells the caller to go on: in Dial this result leads to StartDialling.
                        Done(NothingOpen);
                        break;
                    case TMessageAnswer::Cancel:
                        Done(Cancelled);
                        break;
                    }
                });
}

void TConnecting::Dial(const std::string& Entry, bool CheckExisting, TResultEvent Done) {
    // Queued before the busy test, so a later caller shares the running dial's result. Its Entry
    // and CheckExisting are not looked at.
    FWaiting.push_back(std::move(Done));
    if (FBusy)
        return;
    FBusy = true;
    FAttempt = 1;
    // ErrorText() then speaks of this dial and not of an earlier one.
    FErrorText.clear();
    FEntry = Entry;
    if (!CheckExisting) {
        StartDialling();
        return;
    }
    // Any result but NothingOpen ends the request without a dial. FBroughtUp is not touched, so
    // using a connection that was already open does not claim it.
    CheckOpenConnections(Entry, [this](int Result) {
        if (Result == NothingOpen)
            StartDialling();
        else
            Finish(Result);
    });
}

void TConnecting::StartDialling() {
    FConnection->setText(QString::fromStdString(FEntry));
    FStatus->setText(QStringLiteral("Openning connection"));
    NextAttempt();
}

void TConnecting::NextAttempt() {
    // A cancel may have come while the question was open; without this test its answer would still
    // start a dial.
    if (!FBusy)
        return;
    // Attempts run from 1 to FMaxAttempts inclusive. With 10, the tenth failure raises FAttempt to
    // 11 and the next call ends here.
    if (FAttempt > FMaxAttempts) {
        if (!NoMessage)
            FBoxes.Show({TMessageKind::Plain, "Unable to connect: " + FErrorText}, {});
        Finish(Failed);
        return;
    }
    FLabAttempt->setText(QStringLiteral("Attempt %1 of %2").arg(FAttempt).arg(FMaxAttempts));
    // A dial for a hidden window (a scheduled start) stays unseen.
    if (!isVisible() && (!parentWidget() || parentWidget()->isVisible()))
        open();
    FStatus->setText(QStringLiteral("Dialing"));
    // The handler takes this copy along, since FEntry may name another entry by the time the
    // answer comes.
    const std::string Entry = FEntry;
    platform::TheDialUp().Dial(Entry, FUser, FPassword,
                               [this, Entry](const platform::DialUp::DialResult& Result) {
                                   // Drops an answer that comes after a cancel, or after a dial
                                   // for another entry has begun. Otherwise it would finish the
                                   // wrong request.
                                   if (!FBusy || Entry != FEntry)
                                       return;
                                   if (Result.Connected) {
                                       FStatus->setText(QStringLiteral("Connected"));
                                       // Set before Finish, so that a callback can already use
                                       // BroughtUp() or HangUp().
                                       FBroughtUp = Entry;
                                       Finish(Connected);
                                       return;
                                   }
                                   FErrorText = Result.Error;
                                   FStatus->setText(QStringLiteral("Unable to connect"));
                                   ++FAttempt;
                                   NextAttempt();
                               });
}

void TConnecting::Cancel() {
    if (!FBusy)
        return;
    // Stops nmcli and takes down whatever it brought up meanwhile.
    platform::TheDialUp().CancelDial();
    Finish(Cancelled);
}

void TConnecting::Finish(int Result) {
    // Busy flag, credentials and queue are all reset before the callbacks run. A callback may call
    // SetCredentials and Dial at once, and a reset after the loop would wipe out that new request.
    FBusy = false;
    // The credentials served this dial only.
    FUser.clear();
    FPassword.clear();
    // hide() does not emit rejected, so ending a dial does not pass for the user closing the
    // window.
    if (isVisible())
        hide();
    std::vector<TResultEvent> Waiting;
    Waiting.swap(FWaiting);
    for (const TResultEvent& Done : Waiting)
        if (Done)
            Done(Result);
}

void TConnecting::HangUp() {
    if (FBroughtUp.empty())
        return;
    platform::TheDialUp().HangUp(FBroughtUp);
    // Forgotten once hung up, so a second call does nothing.
    FBroughtUp.clear();
}
