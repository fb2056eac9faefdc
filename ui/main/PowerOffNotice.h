#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// The notice before an unattended power-off: it counts down the seconds and
// is accepted when they run out; Cancel (or closing it) rejects it. It
// never blocks: the owner acts on accepted() and rejected().
class TPowerOffNotice : public QDialog {
    Q_OBJECT
public:
    explicit TPowerOffNotice(int Seconds, QWidget* Parent = nullptr);

    int SecondsLeft() const { return FLeft; }
    QString Text() const;
    // One second has passed (the window's own timer calls it).
    void Tick();

private:
    void ShowLeft();

    int FLeft;
    QLabel* FLabel;
    QTimer* FTimer;
};
