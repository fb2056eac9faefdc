/*
 * Tries a typed address, size and MIME type against a site's filter rules and writes a verdict and
 * its reason into two labels. SetSite only stores the pointer, so another site shows its answer at
 * the next Evaluate. Evaluate prepares the filters afresh, then stops early for an unusable
 * address or for a broken advanced expression that is in use. Past these it asks the filter list
 * for the answer and for the rule behind it. Output and Reason return what the labels last
 * received.
 */
#include "ui/sites/FilterTest.h"

#include "sites/FilterList.h"
#include "sites/Site.h"
#include "ui/sites/FilterRuleText.h"
#include "ui/sites/SiteInputRules.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

TFilterTestForm::TFilterTestForm(QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(QStringLiteral("Test Filters"));
    auto* Note = new QLabel(QStringLiteral("Use this form to check whether a file would be \n"
                                           "downloaded using the filters you have defined.\n"
                                           "\n"
                                           "The test is based on the details you specify below, "
                                           "you do \n"
                                           "not need to connect to the net."),
                            this);
    Note->setTextFormat(Qt::PlainText);
    FAddress = new QLineEdit(QStringLiteral("http://"), this);
    FAddress->setObjectName(QStringLiteral("Address"));
    FSize = new QSpinBox(this);
    FSize->setObjectName(QStringLiteral("Size"));
    // A QSpinBox starts with the range 0 to 99, so a size of 500 could not be entered without
    // this.
    FSize->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    FMimeType = new QLineEdit(this);
    FMimeType->setObjectName(QStringLiteral("MimeType"));
    FOutput = new QLabel(this);
    FOutput->setObjectName(QStringLiteral("Output"));
    FOutput->setWordWrap(true);
    FReason = new QLabel(this);
    FReason->setObjectName(QStringLiteral("Reason"));
    // The reason can quote a rule or an error message, and characters such as < in it must appear
    // literally, not as rich text.
    FReason->setTextFormat(Qt::PlainText);
    FReason->setWordWrap(true);
    auto* Close = new QPushButton(QStringLiteral("Close"), this);
    Close->setObjectName(QStringLiteral("Button1"));

    auto* SizeRow = new QHBoxLayout;
    SizeRow->addWidget(FSize);
    SizeRow->addWidget(new QLabel(QStringLiteral("Kb"), this));
    auto* Form = new QFormLayout;
    Form->addRow(QStringLiteral("Address:"), FAddress);
    Form->addRow(QStringLiteral("Size:"), SizeRow);
    Form->addRow(QStringLiteral("Mime-Type:"), FMimeType);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Note);
    Layout->addLayout(Form);
    Layout->addWidget(FOutput);
    Layout->addWidget(FReason);
    Layout->addWidget(Close, 0, Qt::AlignRight);

    connect(FAddress, &QLineEdit::textChanged, this, &TFilterTestForm::Evaluate);
    connect(FSize, &QSpinBox::valueChanged, this, &TFilterTestForm::Evaluate);
    connect(Close, &QPushButton::clicked, this, &QDialog::accept);
}

void TFilterTestForm::Evaluate() {
    if (FSite == nullptr)
        return;
    // A broken expression is reported by the wizard when the page is left;
    // meanwhile the window says what is wrong with it.
    std::string Broken;
    // The error is kept, not shown at once: an address problem takes precedence, and with advanced
    // filtering off the error is ignored.
    try {
        FSite->PrepareFilters();
    } catch (const std::exception& Error) {
        Broken = Error.what();
    }
    const TFilterList& Filters = FSite->FilterList();
    // Only an address that could be downloaded has an answer.
    const TStartAddress Address = CheckStartAddress(FAddress->text().toStdString());
    if (!Address.Problem.empty()) {
        FOutput->setText(QString::fromStdString(Address.Problem));
        FReason->clear();
        return;
    }
    if (!Broken.empty() && Filters.AdvancedFiltering()) {
        FOutput->setText(QStringLiteral("File would NOT be downloaded"));
        FReason->setText(QString::fromStdString("The advanced expression has an error (" + Broken +
                                                "): no file is downloaded until it is mended."));
        return;
    }
    const std::string Mime = FMimeType->text().toStdString();
    const bool Wanted = Filters.Evaluate(Address.Address, Mime, FSize->value());
    std::string Why;
    const int Decider = Filters.DecidingItem(Address.Address, Mime, FSize->value());
    int Position = -1;
    // Decider counts active rules only, from 0. With the second of three rules inactive, Decider 1
    // means the third one, shown as rule 2. After the loop Position is the number of active rules
    // less one.
    for (const auto& Item : Filters.List())
        if (Item && Item->Active() && ++Position == Decider)
            Why = "Decided by rule " + std::to_string(Decider + 1) + ": " +
                  FilterRuleLine(*Item, Decider, false);
    // Position is still -1 when no rule is active. This is tested before the advanced flag, so an
    // empty list is reported as such in both modes.
    if (Position < 0)
        Why = "There are no rules: every file is downloaded.";
    else if (Filters.AdvancedFiltering())
        Why = "Decided by the advanced expression.";
    FOutput->setText(Wanted ? QStringLiteral("File would be downloaded")
                            : QStringLiteral("File would NOT be downloaded"));
    FReason->setText(QString::fromStdString(Why));
}

QString TFilterTestForm::Reason() const {
    return FReason->text();
}

QString TFilterTestForm::Output() const {
    return FOutput->text();
}
