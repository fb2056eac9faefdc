#pragma once

#include <QComboBox>

// A combo box that reports the Return key and the user's choice of a list
// item. It keeps Return to itself, so inside a dialog Return reaches the box
// instead of pressing the default button. Typed text is never added to the
// list on Return; the owner decides what the list holds.
class TReturnComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TReturnComboBox(QWidget* Parent = nullptr);

signals:
    // Return was pressed in the box, after the box's own key handling.
    void OnReturn(TReturnComboBox* Sender);
    // The user chose an item of the list (by mouse or by keyboard); a change
    // of the current item by the program raises nothing.
    void OnItemSelected(TReturnComboBox* Sender);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
};
