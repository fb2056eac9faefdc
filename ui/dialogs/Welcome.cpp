/*
 * Lets the user choose between a dial up and a permanent connection and enter a proxy, working
 * directly on the global options. Load copies the options into the controls, exec runs the dialog,
 * and the accepted signal runs Apply, which writes them back; Cancel leaves the options alone. The
 * proxy check box decides both whether the proxy fields are enabled and whether their contents are
 * stored.
 */
#include "ui/dialogs/Welcome.h"

#include "foundation/GlobalOptions.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TWelcome::TWelcome(QWidget* Parent)
    : QDialog(Parent),
      FUseDialUp(new QRadioButton(QStringLiteral("I use a dial up internet connection"), this)),
      FUsePermanent(new QRadioButton(
          QStringLiteral("I use broadband, or another permanent connection"), this)),
      FUseProxy(new QCheckBox(QStringLiteral("Connect through a proxy server"), this)),
      FProxy(new QLineEdit(this)), FPort(new QLineEdit(this)), FUsername(new QLineEdit(this)),
      FPassword(new QLineEdit(this)) {
    setObjectName(QStringLiteral("Welcome"));
    FUseDialUp->setObjectName(QStringLiteral("UseDialUp"));
    FUsePermanent->setObjectName(QStringLiteral("UsePermanent"));
    FUseProxy->setObjectName(QStringLiteral("UseProxy"));
    FPassword->setEchoMode(QLineEdit::Password);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FUseDialUp);
    Layout->addWidget(FUsePermanent);
    Layout->addWidget(FUseProxy);
    auto* Form = new QFormLayout;
    // The labels are collected so that UseProxyClick can grey them together with their edits.
    const auto Row = [&](const QString& Text, QLineEdit* Edit) {
        auto* Label = new QLabel(Text, this);
        Label->setBuddy(Edit);
        FProxyLabels.append(Label);
        Form->addRow(Label, Edit);
    };
    Row(QStringLiteral("Proxy"), FProxy);
    Row(QStringLiteral("Port"), FPort);
    Row(QStringLiteral("Username"), FUsername);
    Row(QStringLiteral("Password"), FPassword);
    Layout->addLayout(Form);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Layout->addWidget(Buttons);
    connect(FUseProxy, &QCheckBox::toggled, this, &TWelcome::UseProxyClick);
    // Apply hangs on the accepted signal, so it has already run when exec returns to Execute.
    connect(this, &QDialog::accepted, this, &TWelcome::Apply);
}

void TWelcome::Load() {
    setWindowTitle(QStringLiteral("Welcome to Quillfen"));
    FUseDialUp->setChecked(::UseDialup);
    FUsePermanent->setChecked(!::UseDialup);
    FUseProxy->setChecked(::UseProxy);
    FProxy->setText(QString::fromStdString(::ProxyName));
    FPort->setText(QString::fromStdString(::ProxyPort));
    FUsername->setText(QString::fromStdString(::ProxyUsername));
    FPassword->setText(QString::fromStdString(::Key));
    // The toggled signal comes only on a change: with the box unchecked and UseProxy false,
    // setChecked emits nothing, and the fields would stay enabled without this call.
    UseProxyClick();
}

bool TWelcome::Execute() {
    Load();
    return exec() == QDialog::Accepted;
}

void TWelcome::Apply() {
    ::UseDialup = FUseDialUp->isChecked();
    // A permanent connection also resets DialProtection; choosing dial up leaves its value as it
    // was.
    if (!::UseDialup)
        ::DialProtection = 0;
    ::UseProxy = FUseProxy->isChecked();
    // With the box off, the stored proxy details stay as they were, so a later Load still fills
    // the fields with them.
    if (::UseProxy) {
        ::ProxyName = FProxy->text().toStdString();
        ::ProxyPort = FPort->text().toStdString();
        ::ProxyUsername = FUsername->text().toStdString();
        ::Key = FPassword->text().toStdString();
    }
}

void TWelcome::UseProxyClick() {
    const bool On = FUseProxy->isChecked();
    for (QWidget* Edit : {static_cast<QWidget*>(FProxy), static_cast<QWidget*>(FPort),
                          static_cast<QWidget*>(FUsername), static_cast<QWidget*>(FPassword)})
        Edit->setEnabled(On);
    for (QLabel* Label : FProxyLabels)
        Label->setEnabled(On);
}
