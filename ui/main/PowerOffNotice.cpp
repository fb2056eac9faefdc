/*
 * Counts down in a dialog: each timeout runs Tick, which lowers FLeft, rewrites the label and
 * accepts at zero, while Cancel rejects. Either ending stops the timer through finished.
 */
#include "ui/main/PowerOffNotice.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

TPowerOffNotice::TPowerOffNotice(int Seconds, QWidget* Parent)
    : QDialog(Parent), FLeft(Seconds), FLabel(new QLabel(this)), FTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("PowerOffNotice"));
    setWindowTitle(QStringLiteral("Quillfen"));
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FLabel);
    Layout->addWidget(Buttons);
    FTimer->setInterval(1000);
    connect(FTimer, &QTimer::timeout, this, &TPowerOffNotice::Tick);
    connect(this, &QDialog::finished, FTimer, &QTimer::stop);
    ShowLeft();
    FTimer->start();
}

QString TPowerOffNotice::Text() const {
    return FLabel->text();
}

// Started with 2, the label reads 2, 1, 0 and the second tick accepts. Started with 0, it stays at
// 0 and the first tick accepts, one second later.
void TPowerOffNotice::Tick() {
    if (FLeft > 0)
        --FLeft;
    ShowLeft();
    if (FLeft == 0)
        accept();
}

void TPowerOffNotice::ShowLeft() {
    FLabel->setText(QStringLiteral("The downloads are done. Quillfen will switch the computer off "
                                   "in %1 seconds.")
                        .arg(FLeft));
}
