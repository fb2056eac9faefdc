#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

// The developer options, reached from the About box: show every button of
// the main window, keep the temporary copies of downloaded files, and the
// link rewriter's verbose log.
class TSecret : public QDialog {
    Q_OBJECT
public:
    explicit TSecret(QWidget* Parent = nullptr);

    QCheckBox* ShowAll() const { return FShowAll; }
    QCheckBox* DontDelete() const { return FDontDelete; }
    QCheckBox* VerboseLog() const { return FVerboseLog; }
    // "Show all buttons" is ticked.
    bool ShowAllButtons() const;

signals:
    // "Show all buttons" changed: the main window enables its actions anew.
    void ShowAllChanged();

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    QCheckBox* FShowAll;
    QCheckBox* FDontDelete;
    QCheckBox* FVerboseLog;
};
