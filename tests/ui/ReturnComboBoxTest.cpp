/*
 * Drives a TReturnComboBox with simulated keys and clicks inside an active dialog and counts the
 * signals that come out. AddressDialog builds the window, and each test attaches its spies before
 * the first action it wants counted. The first test expects one OnReturn for each Return or Enter
 * key and no item selection. The second expects OnItemSelected for a pick by mouse or arrow key,
 * and no OnReturn.
 */
#include "ui/controls/Controls2.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A dialog with a default button and an address box, shown and active.
struct AddressDialog {
    explicit AddressDialog(bool Editable) {
        auto* Layout = new QVBoxLayout(&Dialog);
        Box = new TReturnComboBox(&Dialog);
        Box->setEditable(Editable);
        Box->addItems({"http://a.example/", "http://b.example/", "http://c.example/"});
        Ok = new QPushButton("OK", &Dialog);
        Ok->setDefault(true);
        Layout->addWidget(Box);
        Layout->addWidget(Ok);
        Dialog.show();
        Dialog.activateWindow();
        // The keyboard focus belongs to the active window, so this wait has to come before
        // setFocus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Dialog));
        Box->setFocus();
    }

    // Where key presses go: the line edit of an editable box.
    QWidget* KeyTarget() const {
        return Box->isEditable() ? static_cast<QWidget*>(Box->lineEdit()) : Box;
    }

    // Parent of the layout, box and button, so the raw pointers below are valid for the life of
    // this object and need no delete.
    QDialog Dialog;
    TReturnComboBox* Box;
    QPushButton* Ok;
};

TEST(ReturnComboBox, ReturnIsReportedOnceAndKeptFromTheDialog) {
    // An editable box gets its keys through the line edit and a fixed one gets them directly, so
    // both paths are run.
    for (const bool Editable : {true, false}) {
        AddressDialog Form(Editable);
        QSignalSpy Returns(Form.Box, &TReturnComboBox::OnReturn);
        QSignalSpy Chosen(Form.Box, &TReturnComboBox::OnItemSelected);
        QSignalSpy Accepted(&Form.Dialog, &QDialog::accepted);
        if (Editable) {
            Form.Box->lineEdit()->clear();
            QTest::keyClicks(Form.KeyTarget(), "http://typed.example/");
        }
        QTest::keyClick(Form.KeyTarget(), Qt::Key_Return);
        EXPECT_EQ(Returns.count(), 1) << Editable;
        // first() needs a non-empty list, so the test ends here if nothing was reported.
        ASSERT_FALSE(Returns.isEmpty());
        EXPECT_EQ(Returns.first().at(0).value<TReturnComboBox*>(), Form.Box);
        QTest::keyClick(Form.KeyTarget(), Qt::Key_Enter);
        EXPECT_EQ(Returns.count(), 2) << Editable;
        EXPECT_EQ(Accepted.count(), 0) << Editable;
        EXPECT_EQ(Chosen.count(), 0) << Editable;
        // Typed text is not added to the list.
        EXPECT_EQ(Form.Box->count(), 3);
        if (Editable) {
            EXPECT_EQ(Form.Box->currentText().toStdString(), "http://typed.example/");
        }
    }
}

TEST(ReturnComboBox, ChoosingAnItemIsReported) {
    AddressDialog Form(true);
    QSignalSpy Chosen(Form.Box, &TReturnComboBox::OnItemSelected);
    QSignalSpy Returns(Form.Box, &TReturnComboBox::OnReturn);

    // A change by the program is no choice.
    Form.Box->setCurrentIndex(1);
    EXPECT_EQ(Chosen.count(), 0);

    Form.Box->showPopup();
    QAbstractItemView* List = Form.Box->view();
    ASSERT_TRUE(List->isVisible());
    // visualRect answers in viewport coordinates, which is why the click below goes to the
    // viewport and not to the view.
    const QRect Item = List->visualRect(List->model()->index(2, 0));
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Item.center());
    EXPECT_EQ(Chosen.count(), 1);
    EXPECT_EQ(Form.Box->currentText().toStdString(), "http://c.example/");

    // The keyboard chooses as well: Up in the closed box.
    QTest::keyClick(Form.KeyTarget(), Qt::Key_Up);
    // Up moves from index 2 to index 1, the same entry that went unreported when the program set
    // it.
    EXPECT_EQ(Chosen.count(), 2);
    EXPECT_EQ(Form.Box->currentText().toStdString(), "http://b.example/");
    EXPECT_EQ(Returns.count(), 0);
}

} // namespace
