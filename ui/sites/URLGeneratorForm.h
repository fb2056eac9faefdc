#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "URL Generator": fills the page list of a list-of-pages site with numbered
// addresses built from a template (ui/sites/URLSeries.h). The list is built again
// on every change of any field, so the user sees the result while typing.
class TURLGenerator : public QDialog {
    Q_OBJECT

public:
    explicit TURLGenerator(QWidget* Parent = nullptr);

    // Builds the list, shows the window modally and, on OK, replaces Lines
    // by the lines of the list. True for OK.
    bool Execute(std::vector<std::string>& Lines);
    // Rebuilds the list from the fields.
    void Generate();

    // The help topic of the window.
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }

    // The lines of the list as shown.
    std::vector<std::string> URLLines() const;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    QLineEdit* FTemplate;
    QLineEdit* FStart;
    QLineEdit* FFinish;
    QLineEdit* FStep;
    QLineEdit* FPadding;
    QLineEdit* FLength;
    QPlainTextEdit* FURLList;
    QPushButton* FHelp;
    int FHelpContext = 0;
};
