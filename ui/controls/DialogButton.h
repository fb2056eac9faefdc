#pragma once

class QPushButton;
class QWidget;

// A push button of a dialog page, found by its object name in tests. It is
// never the page's default button on its own, so Enter keeps reaching the
// dialog's OK.
QPushButton* DialogButton(QWidget* Parent, const char* Name, const char* Caption);
