#include "ui/sites/FilterTest.h"

#include "sites/Site.h"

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
    FSize->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    FMimeType = new QLineEdit(this);
    FMimeType->setObjectName(QStringLiteral("MimeType"));
    FOutput = new QLabel(this);
    FOutput->setObjectName(QStringLiteral("Output"));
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
    Layout->addWidget(Close, 0, Qt::AlignRight);

    connect(FAddress, &QLineEdit::textChanged, this, &TFilterTestForm::Evaluate);
    connect(FSize, &QSpinBox::valueChanged, this, &TFilterTestForm::Evaluate);
    connect(Close, &QPushButton::clicked, this, &QDialog::accept);
}

void TFilterTestForm::Evaluate() {
    if (FSite == nullptr)
        return;
    // A broken expression is reported by the wizard when the page is left;
    // meanwhile the window shows what the evaluation gives.
    try {
        FSite->PrepareFilters();
    } catch (const std::exception&) {
    }
    const bool Wanted = FSite->FilterList().Evaluate(
        FAddress->text().toStdString(), FMimeType->text().toStdString(), FSize->value());
    FOutput->setText(Wanted ? QStringLiteral("File would be downloaded")
                            : QStringLiteral("File would NOT be downloaded"));
}

QString TFilterTestForm::Output() const {
    return FOutput->text();
}
