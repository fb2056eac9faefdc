/*
 * Edits one filter rule in a modal dialog. NewFilter and EditFilter preset the controls, run the
 * dialog and, once it is accepted, let ReadItem turn the controls back into a rule. The match list
 * holds plain texts whose meaning depends on the field, so FieldChanged rebuilds it, and ShowItem
 * and ReadItem both work by position in it. A change to the order of the match texts therefore has
 * to be made in all three methods and in the constructor.
 */
#include "ui/sites/FilterEditor.h"

#include "ui/controls/HelpTopic.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/NamedWidgets.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr int FilterEditorHelpTopic = 2060;

struct TFieldEntry {
    const char* Text;
    TFilterField Field;
};

// The entries of the field list in the order shown.
constexpr std::array<TFieldEntry, 10> FieldEntries{{
    {"Entire path", TFilterField::EntirePath},
    {"Entire filename", TFilterField::EntireFileName},
    {"File name", TFilterField::File},
    {"Extension", TFilterField::Extension},
    {"Path", TFilterField::Path},
    {"Folder item", TFilterField::Folder},
    {"Server", TFilterField::Server},
    {"Query string", TFilterField::Query},
    {"Mime-type", TFilterField::MimeType},
    {"Size", TFilterField::Size},
}};

// A field without an entry falls back to 0, so the result is a valid index into FieldEntries. Size
// gives 9, for instance.
int FieldEntryOf(TFilterField Field) {
    for (std::size_t I = 0; I < FieldEntries.size(); ++I)
        if (FieldEntries[I].Field == Field)
            return static_cast<int>(I);
    return 0;
}

} // namespace

TFilterEditorForm::TFilterEditorForm(TMessageBoxes& Messages, QWidget* Parent)
    : QDialog(Parent), FMessages(Messages) {
    setWindowTitle(QStringLiteral("Filter Editor"));
    // The three buttons share one parent, so Qt makes them exclusive and checking one clears the
    // others.
    FKindIf = Named(new QRadioButton(QStringLiteral("Include"), this), "KindIf");
    FKindIfNot = Named(new QRadioButton(QStringLiteral("Exclude"), this), "KindIfNot");
    FKindRequired = Named(new QRadioButton(QStringLiteral("Require"), this), "KindRequired");
    FField = Named(new QComboBox(this), "Field");
    // The first item added makes entry 0 current, so the field index is valid from here on. The
    // signal is connected further down, so filling the list doesn't run FieldChanged.
    for (const TFieldEntry& Entry : FieldEntries)
        FField->addItem(QString::fromLatin1(Entry.Text));
    FMatch = Named(new QComboBox(this), "Match");
    FMatch->addItems({QStringLiteral("Equals"), QStringLiteral("Doesn't equal"),
                      QStringLiteral("Contains"), QStringLiteral("Doesn't contain"),
                      QStringLiteral("Is larger than"), QStringLiteral("Is smaller than")});
    FValue = Named(new QLineEdit(this), "Value");
    FValueText = Named(new QLabel(QStringLiteral("(Value)"), this), "ValueText");

    auto* Kinds = new QHBoxLayout;
    Kinds->addWidget(FKindIf);
    Kinds->addWidget(FKindIfNot);
    Kinds->addWidget(FKindRequired);
    auto* Grid = new QGridLayout;
    Grid->addWidget(FField, 0, 0);
    Grid->addWidget(FMatch, 0, 1);
    Grid->addWidget(FValue, 0, 2);
    Grid->addWidget(new QLabel(QStringLiteral("(Field)"), this), 1, 0);
    Grid->addWidget(new QLabel(QStringLiteral("(Match type)"), this), 1, 1);
    Grid->addWidget(FValueText, 1, 2);

    auto* Buttons = new QDialogButtonBox(this);
    QPushButton* OK = Buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OK->setDefault(true);
    Buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* Help = Buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
    Help->setEnabled(HelpAvailable());
    // accept is virtual, so OK reaches the override below with its check of the value, while
    // Cancel goes straight to reject.
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Help, &QPushButton::clicked, this, [] { ShowHelpTopic(FilterEditorHelpTopic); });
    connect(FField, &QComboBox::currentIndexChanged, this, &TFilterEditorForm::FieldChanged);

    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Kinds);
    Layout->addLayout(Grid);
    Layout->addWidget(Buttons);
}

// The match list of the field chosen: sizes compare by magnitude, texts by
// containment.
void TFilterEditorForm::FieldChanged() {
    const bool Size =
        FieldEntries[static_cast<std::size_t>(FField->currentIndex())].Field == TFilterField::Size;
    // Clearing the list loses the current index, so it is read first.
    const int Previous = FMatch->currentIndex();
    FMatch->clear();
    FMatch->addItems({QStringLiteral("Equals"), QStringLiteral("Doesn't equal"),
                      Size ? QStringLiteral("Is greater than") : QStringLiteral("Contains"),
                      Size ? QStringLiteral("Is less than") : QStringLiteral("Doesn't contain")});
    FValueText->setText(Size ? QStringLiteral("(Value in Kb)") : QStringLiteral("(Value)"));
    // Keeps the position across the change of texts: 2 turns from Contains into Is greater than.
    // Positions 4 and 5 exist only in the longer list shown at creation and fall back to 0.
    FMatch->setCurrentIndex(Previous >= 0 && Previous < FMatch->count() ? Previous : 0);
}

std::unique_ptr<TFilterItem> TFilterEditorForm::NewFilter() {
    FKindIf->setChecked(true);
    {
        // Choosing the first entries keeps the match list shown at creation.
        const QSignalBlocker Block(FField);
        FField->setCurrentIndex(0);
    }
    FMatch->setCurrentIndex(0);
    if (exec() != Accepted)
        return nullptr;
    auto Item = std::make_unique<TFilterItem>();
    ReadItem(*Item);
    return Item;
}

// Item is written only after exec returns Accepted, so Cancel leaves it as it was.
bool TFilterEditorForm::EditFilter(TFilterItem& Item) {
    ShowItem(Item);
    if (exec() != Accepted)
        return false;
    ReadItem(Item);
    return true;
}

void TFilterEditorForm::ShowItem(const TFilterItem& Item) {
    switch (Item.Kind) {
    case TFilterKind::Include:
        FKindIf->setChecked(true);
        break;
    case TFilterKind::Exclude:
        FKindIfNot->setChecked(true);
        break;
    case TFilterKind::Required:
        FKindRequired->setChecked(true);
        break;
    }
    {
        // setCurrentIndex signals only when the index changes. The signal is held back and
        // FieldChanged called by hand, so the four-entry match list is built exactly once, even if
        // the field stays the same.
        const QSignalBlocker Block(FField);
        FField->setCurrentIndex(FieldEntryOf(Item.Field));
    }
    // Has to come before the match is chosen, because it refills that list.
    FieldChanged();
    int Entry = 0;
    switch (Item.Match) {
    case TFilterMatch::Equal:
        Entry = 0;
        break;
    case TFilterMatch::NotEqual:
        Entry = 1;
        break;
    // Text and size matches share positions: entry 2 reads Contains or Is greater than, entry 3
    // Doesn't contain or Is less than, depending on the field set above.
    case TFilterMatch::Contains:
    case TFilterMatch::Larger:
        Entry = 2;
        break;
    case TFilterMatch::NotContains:
    case TFilterMatch::Smaller:
        Entry = 3;
        break;
    }
    FMatch->setCurrentIndex(Entry);
    FValue->setText(QString::fromStdString(Item.Value));
}

void TFilterEditorForm::ReadItem(TFilterItem& Item) const {
    // Include is the fallback when neither of the other two buttons is checked.
    Item.Kind = FKindIfNot->isChecked()      ? TFilterKind::Exclude
                : FKindRequired->isChecked() ? TFilterKind::Required
                                             : TFilterKind::Include;
    Item.Field = FieldEntries[static_cast<std::size_t>(FField->currentIndex())].Field;
    // The field is needed to read the match: position 2 means Larger for Size and Contains for the
    // other fields.
    const bool Size = Item.Field == TFilterField::Size;
    switch (FMatch->currentIndex()) {
    case 0:
        Item.Match = TFilterMatch::Equal;
        break;
    case 1:
        Item.Match = TFilterMatch::NotEqual;
        break;
    case 2:
        Item.Match = Size ? TFilterMatch::Larger : TFilterMatch::Contains;
        break;
    case 3:
        Item.Match = Size ? TFilterMatch::Smaller : TFilterMatch::NotContains;
        break;
    default:
        // The last two entries of the list shown at creation set no match.
        break;
    }
    Item.Value = FValue->text().toStdString();
}

// Returning without the base call keeps the dialog open, so exec in NewFilter or EditFilter
// doesn't return and nothing is read from the controls yet.
void TFilterEditorForm::accept() {
    if (FValue->text().contains(QLatin1Char('"')) || FValue->text().contains(QLatin1Char('\''))) {
        FMessages.Show(
            {TMessageKind::Error, "Value cannot contain a \" or '.", TMessageButtons::Ok}, {});
        return;
    }
    QDialog::accept();
}
