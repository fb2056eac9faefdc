#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

// The notice before the program acts on its own after planned downloads
// (hangs up, closes, switches the computer off): it counts the seconds
// down and is accepted when they run out or on "Now"; "Cancel" (Escape, or
// closing it) rejects it, so that a user at the screen keeps the program.
// It never blocks: the owner acts on accepted() and rejected().
class TFinishCountdown : public QDialog {
    Q_OBJECT
public:
    // What: the end of the sentence "Quillfen will ... in 30 s.".
    TFinishCountdown(const QString& What, int Seconds, QWidget* Parent = nullptr);

    int SecondsLeft() const { return FLeft; }
    QString Text() const;
    QPushButton* NowButton() const { return FNow; }
    QPushButton* CancelButton() const { return FCancel; }
    // One second has passed (the window's own timer calls it).
    void Tick();

private:
    void ShowLeft();

    QString FWhat;
    int FLeft;
    bool FOver = false;
    QLabel* FLabel;
    QPushButton* FNow;
    QPushButton* FCancel;
    QTimer* FTimer;
};
