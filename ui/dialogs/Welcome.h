#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The first-run dialog: how the computer reaches the internet, and the
// proxy to go through.
class TWelcome : public QDialog {
    Q_OBJECT
public:
    explicit TWelcome(QWidget* Parent = nullptr);

    // Shows the options, opens the dialog and, on OK, takes the answers into
    // the options. True on OK.
    bool Execute();
    // Fills the controls from the options; Apply takes them back.
    void Load();
    void Apply();

    QRadioButton* UseDialUp() const { return FUseDialUp; }
    QRadioButton* UsePermanent() const { return FUsePermanent; }
    QCheckBox* UseProxy() const { return FUseProxy; }
    QLineEdit* Proxy() const { return FProxy; }
    QLineEdit* Port() const { return FPort; }
    QLineEdit* Username() const { return FUsername; }
    QLineEdit* Password() const { return FPassword; }

private:
    void UseProxyClick();

    QRadioButton* FUseDialUp;
    QRadioButton* FUsePermanent;
    QCheckBox* FUseProxy;
    QLineEdit* FProxy;
    QLineEdit* FPort;
    QLineEdit* FUsername;
    QLineEdit* FPassword;
    QList<QLabel*> FProxyLabels;
};
