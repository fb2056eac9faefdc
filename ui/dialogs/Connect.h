#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TConnecting;

// Lets the user pick the dial-up entry and the credentials before dialling.
// Opens with open(); the result (0 connected, 1 cancelled, 2 failed) reaches
// a callback. A failed dial shows the dialog again.
class TConnect : public QDialog {
    Q_OBJECT
public:
    using TResultEvent = std::function<void(int Result)>;

    TConnect(TConnecting& Connecting, QWidget* Parent = nullptr);

    void Choose(const std::string& Entry, TResultEvent Done);
    int LastResult() const { return FResult; }

    QComboBox* Connection() const { return FConnection; }
    QLineEdit* Username() const { return FUsername; }
    QLineEdit* Password() const { return FPassword; }
    QCheckBox* Remember() const { return FRemember; }
    QLineEdit* Number() const { return FNumber; }
    QLabel* Note() const { return FNote; }

private:
    void Fill(const std::string& Entry);
    void Confirmed();
    void Finish(int Result);

    TConnecting& FConnecting;
    QComboBox* FConnection;
    QLineEdit* FUsername;
    QLineEdit* FPassword;
    QCheckBox* FRemember;
    QLineEdit* FNumber;
    QLabel* FNote;
    std::string FEntry;
    int FResult = 1;
    bool FBusy = false;
    std::vector<TResultEvent> FWaiting;
};
