#pragma once

#include "ui/controls/MessageBoxes.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

// Dials a dial-up entry and shows how it goes, trying again up to
// MaxAttempts times. Everything runs on the event loop: the dialog opens
// with open(), the dial runs in the background, and the result (0
// connected, 1 cancelled, 2 failed) reaches a callback. One dial runs at a
// time; who asks while one runs gets that dial's result.
class TConnecting : public QDialog {
    Q_OBJECT
public:
    enum : int { NothingOpen = -1, Connected = 0, Cancelled = 1, Failed = 2 };
    using TResultEvent = std::function<void(int Result)>;

    explicit TConnecting(TMessageBoxes& Boxes, QWidget* Parent = nullptr);

    // Whether an open connection can be used for Entry: NothingOpen (dial),
    // Connected, Cancelled or Failed. Another entry's open connection asks
    // the user first unless NoQuestion is set.
    void CheckOpenConnections(const std::string& Entry, TResultEvent Done);
    // Dials Entry (after CheckOpenConnections when CheckExisting is set).
    void Dial(const std::string& Entry, bool CheckExisting, TResultEvent Done);
    // Takes down the connection this dialog brought up, and no other.
    void HangUp();
    // The connection this dialog brought up; empty when none.
    const std::string& BroughtUp() const { return FBroughtUp; }
    bool Busy() const { return FBusy; }

    // Credentials of the next dial (empty: the entry's own).
    void SetCredentials(std::string User, std::string Password);
    // The last failure's text.
    const std::string& ErrorText() const { return FErrorText; }
    int MaxAttempts() const { return FMaxAttempts; }
    int Attempt() const { return FAttempt; }
    bool NoQuestion = false;
    bool NoMessage = false;

    QLabel* Connection() const { return FConnection; }
    QLabel* Status() const { return FStatus; }
    QLabel* LabAttempt() const { return FLabAttempt; }
    QPushButton* CancelButton() const { return FCancel; }
    void Cancel();

private:
    void StartDialling();
    void NextAttempt();
    void Finish(int Result);

    // Every box it asks for is its own: an answer that comes after it is
    // gone does not reach it.
    TWindowMessageBoxes FWindowBoxes;
    TMessageBoxes& FBoxes;
    QLabel* FConnection;
    QLabel* FStatus;
    QLabel* FLabAttempt;
    QPushButton* FCancel;
    std::string FEntry;
    std::string FUser;
    std::string FPassword;
    std::string FErrorText;
    std::string FBroughtUp;
    int FMaxAttempts = 10;
    int FAttempt = 0;
    bool FBusy = false;
    std::vector<TResultEvent> FWaiting;
};
