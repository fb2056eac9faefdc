/*
 * Reports list choices and Return presses of a combo box as signals.
 */
#include "ui/controls/Controls2.h"

#include <QKeyEvent>

TReturnComboBox::TReturnComboBox(QWidget* Parent) : QComboBox(Parent) {
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::activated, this, [this] { emit OnItemSelected(this); });
}

void TReturnComboBox::keyPressEvent(QKeyEvent* Event) {
    QComboBox::keyPressEvent(Event);
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        // Accepted after the base call, which may have ignored the key.
        Event->accept();
        emit OnReturn(this);
    }
}
