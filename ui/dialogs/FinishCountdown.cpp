/*
 * Counts seconds down in a notice and accepts it at zero. The timer calls Tick, which lowers
 * FLeft, renews the text and accepts when nothing is left. An answer by button, by Escape or by
 * time running out emits finished, which sets FOver and stops the timer.
 */
#include "ui/dialogs/FinishCountdown.h"

#include "ui/controls/DialogButton.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TFinishCountdown::TFinishCountdown(const QString& What, int Seconds, QWidget* Parent)
    : QDialog(Parent), FWhat(What), FLeft(Seconds), FLabel(new QLabel(this)),
      FNow(DialogButton(this, "Now", "Now")), FCancel(DialogButton(this, "Cancel", "Cancel")),
      FTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("FinishCountdown"));
    setWindowTitle(QStringLiteral("Quillfen"));
    FLabel->setObjectName(QStringLiteral("Text"));
    FLabel->setTextFormat(Qt::PlainText);
    // Keys typed into another window must not end up pressing "Now": the
    // notice takes no focus when it comes up, and Enter is not "Now".
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* Buttons = new QDialogButtonBox(this);
    Buttons->addButton(FNow, QDialogButtonBox::AcceptRole);
    Buttons->addButton(FCancel, QDialogButtonBox::RejectRole);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FLabel);
    Layout->addWidget(Buttons);
    FTimer->setInterval(1000);
    connect(FTimer, &QTimer::timeout, this, &TFinishCountdown::Tick);
    connect(this, &QDialog::finished, this, [this] {
        FOver = true;
        FTimer->stop();
    });
    ShowLeft();
    // The countdown begins with construction and not with show(), so time spent before showing the
    // notice counts too.
    FTimer->start();
}

QString TFinishCountdown::Text() const {
    return FLabel->text();
}

void TFinishCountdown::Tick() {
    // A notice already answered acts no more.
    if (FOver)
        return;
    // Started with 3, the ticks show 2, 1 and 0, and the third accepts. Started with 0, the first
    // tick accepts without lowering the count.
    if (FLeft > 0)
        --FLeft;
    ShowLeft();
    if (FLeft == 0)
        accept();
}

void TFinishCountdown::ShowLeft() {
    FLabel->setText(QStringLiteral("Planned downloads are done. Quillfen will %1 in %2 s.")
                        .arg(FWhat)
                        .arg(FLeft));
}
