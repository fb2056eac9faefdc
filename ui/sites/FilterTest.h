#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QSpinBox;
class TSite;

// "Test Filters": tells whether a file would be downloaded under the filter
// rules of a site, from an address, a size and a MIME type typed in, with no
// connection. Shown without being modal beside the site wizard, which sets
// the site whose rules are being edited.
class TFilterTestForm : public QDialog {
    Q_OBJECT

public:
    explicit TFilterTestForm(QWidget* Parent = nullptr);

    TSite* Site() const { return FSite; }
    void SetSite(TSite* Value) { FSite = Value; }

    // Prepares the site's filters and evaluates them on the fields; the
    // answer goes to the result label, and below it what decided it (the
    // rule, or the advanced expression and what is wrong with it). An
    // address that cannot be downloaded gets what is wrong with it in place
    // of an answer. Nothing without a site.
    void Evaluate();
    QString Output() const;
    QString Reason() const;

private:
    TSite* FSite = nullptr;
    QLineEdit* FAddress;
    QSpinBox* FSize;
    QLineEdit* FMimeType;
    QLabel* FOutput;
    QLabel* FReason;
};
