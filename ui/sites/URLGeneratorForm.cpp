/*
 * Shows a modal window that turns six text fields into a list of numbered addresses. Execute
 * builds the first list and runs the window; from then on each change of a field calls Generate,
 * which hands the raw texts to GenerateURLList and overwrites the list box. On OK, URLLines reads
 * the box back, so the caller gets the text as it stands there, including lines edited by hand.
 */
#include "ui/sites/URLGeneratorForm.h"

#include "ui/controls/HelpTopic.h"
#include "ui/sites/URLSeries.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int URLGeneratorHelpTopic = 1310;

QLineEdit* Field(QWidget* Parent, const char* Name, const char* Text) {
    auto* Edit = new QLineEdit(QString::fromUtf8(Text), Parent);
    Edit->setObjectName(QString::fromUtf8(Name));
    return Edit;
}

} // namespace

TURLGenerator::TURLGenerator(QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(QStringLiteral("URL Generator"));
    // The defaults form a working sample: 1 to 101 in steps of 20 at length 3 gives 001, 021, 041,
    // 061, 081 and 101, so the first address ends in file001.html.
    FTemplate = Field(this, "Template", "http://www.example.com/file$.html");
    FStart = Field(this, "Start", "1");
    FFinish = Field(this, "Finish", "101");
    FStep = Field(this, "Step", "20");
    FPadding = Field(this, "Padding", "0");
    FLength = Field(this, "Length", "3");
    FURLList = new QPlainTextEdit(this);
    FURLList->setObjectName(QStringLiteral("URLList"));
    FURLList->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* Form = new QFormLayout;
    Form->addRow(QStringLiteral("URL template:"), FTemplate);
    Form->addRow(new QLabel(
        QStringLiteral("(type a $ symbol where you want the generated number to be inserted)"),
        this));
    Form->addRow(QStringLiteral("Start:"), FStart);
    Form->addRow(QStringLiteral("Finish:"), FFinish);
    Form->addRow(QStringLiteral("Step:"), FStep);
    Form->addRow(QStringLiteral("Padding:"), FPadding);
    Form->addRow(QStringLiteral("Length:"), FLength);

    auto* Buttons = new QDialogButtonBox(this);
    QPushButton* OK = Buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OK->setDefault(true);
    Buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    FHelp = Buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
    FHelp->setObjectName(QStringLiteral("Help"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The topic is read at the click, not here, so the value Execute stores later is the one used.
    connect(FHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(FHelpContext); });

    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Form);
    Layout->addWidget(FURLList, 1);
    Layout->addWidget(Buttons);
    resize(480, 420);

    // Connected last, when the fields have their defaults and FURLList exists, so the constructor
    // itself builds no list.
    for (QLineEdit* Edit : {FTemplate, FStart, FFinish, FStep, FPadding, FLength}) {
        connect(Edit, &QLineEdit::textChanged, this, &TURLGenerator::Generate);
    }
}

void TURLGenerator::Generate() {
    const TURLSeriesFields Fields = {
        FTemplate->text().toStdString(), FStart->text().toStdString(),
        FFinish->text().toStdString(),   FStep->text().toStdString(),
        FPadding->text().toStdString(),  FLength->text().toStdString(),
    };
    std::string Text;
    for (const std::string& Entry : GenerateURLList(Fields)) {
        // An entry holds at least a digit or a message, so Text is empty only before the first
        // one.
        if (!Text.empty()) {
            Text += '\n';
        }
        Text += Entry;
    }
    FURLList->setPlainText(QString::fromStdString(Text));
}

std::vector<std::string> TURLGenerator::URLLines() const {
    std::vector<std::string> Lines;
    const QString Text = FURLList->toPlainText();
    // Splitting an empty text would give one empty string, so an emptied box is returned as no
    // lines at all.
    if (Text.isEmpty()) {
        return Lines;
    }
    for (const QString& Line : Text.split(QLatin1Char('\n'))) {
        Lines.push_back(Line.toStdString());
    }
    return Lines;
}

void TURLGenerator::showEvent(QShowEvent* Event) {
    // Asked at each showing, so the button follows a change between two runs of the same window.
    FHelp->setEnabled(HelpAvailable());
    FHelp->setToolTip(HelpAvailable() ? QString() : QStringLiteral("No help is installed"));
    QDialog::showEvent(Event);
}

bool TURLGenerator::Execute(std::vector<std::string>& Lines) {
    FHelpContext = URLGeneratorHelpTopic;
    Generate();
    if (exec() != QDialog::Accepted) {
        // Lines keeps its old content on Cancel.
        return false;
    }
    Lines = URLLines();
    return true;
}
