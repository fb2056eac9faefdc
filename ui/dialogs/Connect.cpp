/*
 * Lets the user choose a dial-up entry and credentials, then leaves the dialling to TConnecting.
 * Choose queues the caller's callback and asks first about open connections; the list is filled
 * and the window opened only when nothing is open. OK leads through accepted to Confirmed, Cancel
 * through rejected to Finish. Finish ends the request: it clears FBusy and answers everyone in
 * FWaiting. The TConnecting is held by reference and must outlive this dialog.
 */
#include "ui/dialogs/Connect.h"

#include "platform/DialUp.h"
#include "ui/dialogs/Connecting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TConnect::TConnect(TConnecting& Connecting, QWidget* Parent)
    : QDialog(Parent), FConnecting(Connecting), FConnection(new QComboBox(this)),
      FUsername(new QLineEdit(this)), FPassword(new QLineEdit(this)),
      FRemember(new QCheckBox(QStringLiteral("Remember password"), this)),
      FNumber(new QLineEdit(this)), FNote(new QLabel(this)) {
    setObjectName(QStringLiteral("Connect"));
    setWindowTitle(QStringLiteral("Connect"));
    FConnection->setObjectName(QStringLiteral("Connection"));
    FUsername->setObjectName(QStringLiteral("Username"));
    FPassword->setObjectName(QStringLiteral("Password"));
    FPassword->setEchoMode(QLineEdit::Password);
    FRemember->setObjectName(QStringLiteral("Remember"));
    FNumber->setObjectName(QStringLiteral("Number"));
    FNote->setObjectName(QStringLiteral("Note"));
    FNote->setWordWrap(true);
    // NetworkManager dials no other number for one call and keeps the
    // passwords of its connections itself.
    FRemember->setEnabled(false);
    FNumber->setEnabled(false);
    auto* Layout = new QVBoxLayout(this);
    auto* Form = new QFormLayout;
    Form->addRow(QStringLiteral("Connection"), FConnection);
    Form->addRow(QStringLiteral("Username"), FUsername);
    Form->addRow(QStringLiteral("Password"), FPassword);
    Form->addRow(QString(), FRemember);
    Form->addRow(QStringLiteral("Number"), FNumber);
    Form->addRow(QString(), new QLabel(QStringLiteral("(if different from default)"), this));
    Layout->addLayout(Form);
    Layout->addWidget(FNote);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Layout->addWidget(Buttons);
    // QDialog hides itself before it emits accepted, so Confirmed runs with the window closed and
    // can open it again after a failed dial.
    connect(this, &QDialog::accepted, this, &TConnect::Confirmed);
    connect(this, &QDialog::rejected, this, [this] { Finish(TConnecting::Cancelled); });
}

void TConnect::Fill(const std::string& Entry) {
    FConnection->clear();
    for (const std::string& Name : platform::TheDialUp().Entries())
        FConnection->addItem(QString::fromStdString(Name));
    const bool Any = FConnection->count() > 0;
    FConnection->setEnabled(Any);
    FNote->setText(Any ? QStringLiteral("The number and the saved password are those of the "
                                        "NetworkManager connection.")
                       : QStringLiteral("No dial-up connections are set up in NetworkManager."));
    // With an empty list OK stays off, so no empty entry name gets dialled.
    findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->setEnabled(Any);
    // findText gives -1 for an entry that is not listed; the first item, current since it was
    // added, then stays chosen.
    const int At = FConnection->findText(QString::fromStdString(Entry));
    if (At >= 0)
        FConnection->setCurrentIndex(At);
}

void TConnect::Choose(const std::string& Entry, TResultEvent Done) {
    // Queued before the busy test, so that a second Choose gets the result of the running one. Its
    // own Entry is then ignored.
    FWaiting.push_back(std::move(Done));
    if (FBusy)
        return;
    FBusy = true;
    // Confirmed compares the choice with this: after Choose("Home"), picking "Home" skips a second
    // check, while picking "Work" asks for one.
    FEntry = Entry;
    FConnecting.CheckOpenConnections(Entry, [this, Entry](int Result) {
        if (Result != TConnecting::NothingOpen) {
            Finish(Result);
            return;
        }
        Fill(Entry);
        open();
    });
}

void TConnect::Confirmed() {
    const std::string Chosen = FConnection->currentText().toStdString();
    // Set anew for each try, because TConnecting forgets the credentials when a dial ends.
    FConnecting.SetCredentials(FUsername->text().toStdString(), FPassword->text().toStdString());
    // A different entry than the configured one gets its own check for an
    // open connection.
    FConnecting.Dial(Chosen, Chosen != FEntry, [this](int Result) {
        // The waiting callers hear nothing of a failure. FBusy stays set, the fields keep their
        // contents, and the request goes on until another result or a cancel.
        if (Result == TConnecting::Failed) {
            open();
            return;
        }
        Finish(Result);
    });
}

void TConnect::Finish(int Result) {
    FResult = Result;
    FBusy = false;
    std::vector<TResultEvent> Waiting;
    // Emptied before the calls, with FBusy already false, so that a callback may call Choose again
    // without its new entry being touched by this loop.
    Waiting.swap(FWaiting);
    for (const TResultEvent& Done : Waiting)
        if (Done)
            Done(Result);
}
