/*
 * Builds a dialog with a list and two buttons. Unqueue takes the current list row as an index into
 * FQueue, so both must hold the same sites in the same order.
 */
#include "ui/dialogs/Queued.h"

#include "sites/Site.h"
#include "ui/controls/DialogButton.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TQueued::TQueued(QWidget* Parent) : QDialog(Parent), FList(new QListWidget(this)) {
    setObjectName(QStringLiteral("Queued"));
    setWindowTitle(QStringLiteral("Queued Sites"));
    FList->setObjectName(QStringLiteral("List"));
    QPushButton* UnqueueButton = DialogButton(this, "Unqueue", "&Unqueue");
    QPushButton* Close = DialogButton(this, "Close", "&Close");
    connect(UnqueueButton, &QPushButton::clicked, this, &TQueued::Unqueue);
    connect(Close, &QPushButton::clicked, this, &QDialog::reject);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(UnqueueButton);
    Buttons->addWidget(Close);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FList);
    Layout->addLayout(Buttons);
}

void TQueued::Unqueue() {
    const int Row = FList->currentRow();
    // The current row is -1 when there is none; the upper bound covers a list longer than FQueue.
    // In both cases the click does nothing.
    if (Row < 0 || Row >= static_cast<int>(FQueue.size()))
        return;
    // Not planned.
    FQueue[Row]->SetSchWhen(1);
}
