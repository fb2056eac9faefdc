/*
 * Turns a tree of repository items into Qt widgets at fixed positions and copies values both ways
 * through Qt's property system. Items flow from FormatNode through AddItem, which hands them to
 * the innermost open container; controls, buttons and closed containers then go through Place into
 * FPlaced. Finish runs once a container's items are all in, because columns, right alignment and
 * size depend on the whole list. Nested formatters live only while their container is open, so
 * bindings are kept in the root formatter, and FindControl and the two value transfers have to be
 * called there.
 */
#include "ui/controls/WinRepFormatter.h"

#include "foundation/RepNodeIterator.h"
#include "platform/ByteText.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Distances in pixels. RowGap also separates controls that share a row, and LabelDrop is how far a
// label beside its control stands below the control's top edge.
const int RowGap = 4;
const int LabelGap = 4;
const int LabelAboveGap = 2;
const int LabelDrop = 2;
const int ColumnGap = 8;

QString ToQString(const std::string& Text) {
    return QString::fromStdString(Text);
}

// The edge is exclusive: x 4 and width 80 give 84, the first pixel past the widget, so a gap can
// be added to it directly.
int Right(const QWidget* Widget) {
    return Widget->x() + Widget->width();
}

int Bottom(const QWidget* Widget) {
    return Widget->y() + Widget->height();
}

// Null is accepted because a placed unit may have no label.
void MoveBy(QWidget* Widget, int Dx, int Dy) {
    if (Widget != nullptr) {
        Widget->move(Widget->x() + Dx, Widget->y() + Dy);
    }
}

// The Qt property behind each edited property. A memo's lines are its
// plain text, one line per line.
const char* QtPropertyName(const std::string& Name) {
    // Names are matched in exact case. Any other name gives null, which PropertyKind turns into an
    // exception.
    static const std::array<std::pair<const char*, const char*>, 3> names = {
        {{"Checked", "checked"}, {"Text", "text"}, {"Lines", "plainText"}}};
    for (const auto& [ours, qt] : names) {
        if (Name == ours) {
            return qt;
        }
    }
    return nullptr;
}

enum class TPropertyKind { Ordinal, Float, String };

// Goes by the type Qt reports for the control's property, not by the variable's type: "checked" is
// a bool and so Ordinal, "text" and "plainText" are strings. A name without a Qt property, or a
// type outside the cases below, raises ERepositoryError.
TPropertyKind PropertyKind(const QObject* Control, const std::string& Name) {
    const char* qtName = QtPropertyName(Name);
    const int index = qtName == nullptr ? -1 : Control->metaObject()->indexOfProperty(qtName);
    if (index < 0) {
        throw ERepositoryError("Unknown property type: " + Name);
    }
    const QMetaProperty property = Control->metaObject()->property(index);
    // Enums are caught here because the switch lists only built-in type ids and would send them to
    // its default branch.
    if (property.isEnumType()) {
        return TPropertyKind::Ordinal;
    }
    switch (property.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::QChar:
        return TPropertyKind::Ordinal;
    case QMetaType::Double:
    case QMetaType::Float:
        return TPropertyKind::Float;
    case QMetaType::QString:
        return TPropertyKind::String;
    case QMetaType::UnknownType:
        throw ERepositoryError("Unknown property type: " + Name);
    default:
        throw ERepositoryError("Property type not yet editable: " + Name);
    }
}

} // namespace

// The window starts with two columns; a FormLayout instruction can change that.
TWinRepFormatter::TWinRepFormatter(TWinRepFormatter* Parent, QWidget* Window)
    : TWinRepFormatter(Parent, Window, TContainerKind::Window, {4, 4, 4, 4}, 2) {}

// The label settings are copied when the container is opened, so a later change in the parent does
// not reach a formatter that already exists.
TWinRepFormatter::TWinRepFormatter(TWinRepFormatter* Parent, QWidget* Container,
                                   TContainerKind Kind, TMargins Margins, int Columns)
    : FParent(Parent), FContainer(Container), FKind(Kind), FMargins(Margins), FColumns(Columns),
      FNextTop(Margins.Top) {
    if (Parent != nullptr) {
        LabelColon = Parent->LabelColon;
        FLabelsBeside = Parent->FLabelsBeside;
    }
}

// No widget is deleted here: the formatter holds plain pointers, and the controls belong to their
// Qt parents.
TWinRepFormatter::~TWinRepFormatter() = default;

TWinRepFormatter& TWinRepFormatter::Root() {
    return FParent == nullptr ? *this : FParent->Root();
}

// ---------------------------------------------------------------- walking

void TWinRepFormatter::FormatNode(const TRepositoryNode& Node) {
    // The check for an open container comes before Finish, so on that error the window is left
    // unsized, with the controls made so far still in it.
    AddItems(Node);
    if (FChild) {
        throw ERepositoryError("WinRepFormatter Error: Container not closed");
    }
    Finish();
}

// A child node's items join the same list as their neighbours. An item that is neither node nor
// variable is taken to be formatting.
void TWinRepFormatter::AddItems(const TRepositoryNode& Node) {
    for (auto iterator = Node.CreateIterator(); !iterator->IsDone(); iterator->Next()) {
        if (iterator->CurNode() != nullptr) {
            AddItem(*iterator->CurNode());
        } else if (iterator->CurVariable() != nullptr) {
            AddItem(*iterator->CurVariable());
        } else {
            AddItem(*iterator->CurFormatting());
        }
    }
}

// While a container is open, a child node is handed whole to its formatter. An "EndContainer"
// inside that node can therefore close only a container opened within the same node.
void TWinRepFormatter::AddItem(TRepDataNode& Item) {
    auto* formatting = dynamic_cast<TNodeFormatting*>(&Item);
    if (FChild) {
        // The innermost open container gets everything up to its end.
        if (formatting != nullptr && formatting->Type == "EndContainer" && !FChild->FChild) {
            // The child has no open child of its own, so this end is meant for it. With a panel
            // inside a group box, the first end travels down to the box's formatter, which closes
            // the panel; the second is handled one level up and closes the box.
            CloseContainer();
        } else {
            FChild->AddItem(Item);
        }
        return;
    }
    if (auto* node = dynamic_cast<TRepositoryNode*>(&Item)) {
        AddItems(*node);
    } else if (auto* variable = dynamic_cast<TRepVariable*>(&Item)) {
        AddVariable(*variable);
    } else if (formatting != nullptr) {
        AddFormatting(*formatting);
    }
}

// Works on this formatter even when a child is open, since the routing is done in AddItem. Other
// types are ignored, among them an "EndContainer" that has nothing to close.
void TWinRepFormatter::AddFormatting(const TNodeFormatting& Formatting) {
    if (Formatting.Type == "Container") {
        OpenContainer(Formatting);
    } else if (Formatting.Type == "FormLayout") {
        SetFormLayout(Formatting);
    } else if (Formatting.Type == "Button") {
        AddButton(Formatting);
    }
}

// ---------------------------------------------------------------- containers

void TWinRepFormatter::OpenContainer(const TNodeFormatting& Formatting) {
    const std::string& style = Formatting.Style;
    const int columns = Formatting.Columns;
    QWidget* container = nullptr;
    if (style == "GroupBox") {
        container = new QGroupBox(ToQString(" " + Formatting.Caption + ": "), FContainer);
        // The larger top margin leaves room for the box's title. The constructor used here is
        // private, so std::make_unique could not call it.
        FChild.reset(new TWinRepFormatter(this, container, TContainerKind::GroupBox, {4, 16, 4, 4},
                                          columns));
    } else if (style == "HiddenPanel") {
        container = new QWidget(FContainer);
        // Without margins the panel's content starts exactly where the panel is placed.
        FChild.reset(new TWinRepFormatter(this, container, TContainerKind::HiddenPanel,
                                          {0, 0, 0, 0}, columns));
    } else if (style == "PageControl") {
        container = new QTabWidget(FContainer);
        FChild.reset(new TWinRepFormatter(this, container, TContainerKind::PageControl,
                                          {4, 16, 4, 4}, columns));
    } else if (auto* pages = qobject_cast<QTabWidget*>(FContainer); style == "TabSheet" && pages) {
        // Made without a parent because addTab takes the page over into the tab widget.
        container = new QWidget;
        pages->addTab(container, ToQString(Formatting.Caption));
        FChild.reset(
            new TWinRepFormatter(this, container, TContainerKind::TabSheet, {4, 4, 4, 4}, columns));
    } else {
        // A tab sheet needs the page control it belongs to.
        throw ERepositoryError("WinRepFormatter.AddFormatting: Unknown Container Style");
    }
    // A page control is only ever enlarged, by its sheets and by its own Finish, so it has to
    // start at zero; otherwise the default widget size would act as a minimum.
    container->resize(0, 0);
}

// The child is taken out of FChild first, so this formatter is the innermost again. Finish must
// run before Place, which reads the container's final size to find the next row. A tab sheet is
// not placed, since the page control positions its pages itself.
void TWinRepFormatter::CloseContainer() {
    std::unique_ptr<TWinRepFormatter> child = std::move(FChild);
    child->Finish();
    if (child->FKind != TContainerKind::TabSheet) {
        Place(child->FContainer, nullptr, TRepAlignment::Left, false);
    }
}

// Belongs ahead of the variables: FLabelsBeside is applied as each unit is placed and copied as
// each container is opened, so earlier ones keep the old setting. FColumns is not read until
// Finish.
void TWinRepFormatter::SetFormLayout(const TNodeFormatting& Formatting) {
    if (FParent != nullptr) {
        throw ERepositoryError("FormLayout tag is only allowed ouside of containers");
    }
    FContainer->setWindowTitle(ToQString(Formatting.Caption));
    // Any number other than 2 means one column.
    FColumns = Formatting.Columns == 2 ? 2 : 1;
    FLabelsBeside = Formatting.Style != "LabelAbove";
}

void TWinRepFormatter::AddButton(const TNodeFormatting& Formatting) {
    const std::string& style = Formatting.Style;
    if (style != "OK" && style != "Cancel" && style != "Apply" && style != "Normal") {
        throw ERepositoryError("FormLayout: Unknown Button Style: " + style);
    }
    auto* button = new QPushButton(ToQString(Formatting.Caption), FContainer);
    button->adjustSize();
    // The button may sit in a nested container, but it is the outermost window that has to close.
    QWidget* window = Root().FContainer;
    if (style == "OK" || style == "Cancel") {
        const int result = style == "OK" ? QDialog::Accepted : QDialog::Rejected;
        button->setDefault(style == "OK");
        // With the window as context object, Qt drops the connection when the window is destroyed,
        // so the captured pointer is not used after that. A dialog ends with a result code; any
        // other window is just closed.
        QObject::connect(button, &QPushButton::clicked, window, [window, result] {
            if (auto* dialog = qobject_cast<QDialog*>(window)) {
                dialog->done(result);
            } else {
                window->close();
            }
        });
    }
    Place(button, nullptr, TRepAlignment::Left, false);
}

// ---------------------------------------------------------------- variables

QWidget* TWinRepFormatter::MakeControl(TRepVariable& Variable, std::string& PropertyName) {
    // Lower-casing makes the comparison independent of case. An empty native type leaves the
    // choice to the variable's type; one that is neither of the two names below yields no control.
    const std::string native = platform::AsciiLowerCase(Variable.NativeType);
    const QString caption = ToQString(Variable.Caption);
    if (native == "checkbox" || (native.empty() && Variable.VarType() == TVarType::Boolean)) {
        PropertyName = "Checked";
        return new QCheckBox(caption, FContainer);
    }
    if (native == "radiobutton") {
        PropertyName = "Checked";
        return new QRadioButton(caption, FContainer);
    }
    if (!native.empty()) {
        return nullptr;
    }
    switch (Variable.VarType()) {
    case TVarType::Integer:
    case TVarType::Float:
    case TVarType::String:
        break;
    default:
        return nullptr;
    }
    // Eight pixels per unit of Width plus 8 for the border: Width 20 gives 168. A memo's height
    // follows the same pattern with 12 per unit, so Height 5 gives 68. A Height of 0 or less
    // selects the one-line edit.
    const int width = Variable.Width * 8 + 8;
    if (Variable.Height > 0) {
        PropertyName = "Lines";
        auto* memo = new QPlainTextEdit(FContainer);
        memo->resize(width, Variable.Height * 12 + 8);
        return memo;
    }
    PropertyName = "Text";
    auto* edit = new QLineEdit(FContainer);
    edit->resize(width, edit->sizeHint().height());
    return edit;
}

// A variable for which MakeControl returns null is skipped without an error and gets no binding,
// so FindControl finds nothing for it.
void TWinRepFormatter::AddVariable(TRepVariable& Variable) {
    std::string property;
    QWidget* control = MakeControl(Variable, property);
    if (control == nullptr) {
        return;
    }
    QLabel* label = nullptr;
    // Check boxes and radio buttons show the caption themselves, so they get no label.
    if (property != "Checked") {
        label = new QLabel(ToQString(Variable.Caption + (LabelColon ? ":" : "")), FContainer);
        // The buddy lets a shortcut marked with "&" in the caption move the focus to the control.
        label->setBuddy(control);
        label->adjustSize();
    } else {
        control->adjustSize();
    }
    // The binding keeps the variable's address, so the variable has to outlive every later
    // transfer of values.
    Root().FBindings.push_back({&Variable, control, property});
    Place(control, label, Variable.Alignment, true);
}

// If a variable was added twice, the control made first is returned.
QWidget* TWinRepFormatter::FindControl(const TRepVariable* Variable) const {
    for (const TBinding& binding : FBindings) {
        if (binding.Variable == Variable) {
            return binding.Control;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- layout

namespace {

// The label, when it stands beside the control, is the left part of the
// unit; a label above shares the control's left edge.
int UnitLeft(const QWidget* Control, const QLabel* Label) {
    return Label != nullptr ? std::min(Label->x(), Control->x()) : Control->x();
}

// Undoes the drop of a label beside its control: with the control at y 30 and the label at 32, the
// unit's top is 30.
int UnitTop(const QWidget* Control, const QLabel* Label) {
    return Label != nullptr ? std::min(Label->y() - LabelDrop, Control->y()) : Control->y();
}

} // namespace

// Label sizes must be final here, as the control's offset comes from them. Beside, at left 4 with
// a label 50 wide, the control goes to x 58; above, at top 4 with a label 16 high, it goes to y
// 22.
void TWinRepFormatter::PlaceUnit(const TPlaced& Unit, int Left, int Top) const {
    if (Unit.Label == nullptr) {
        Unit.Control->move(Left, Top);
    } else if (FLabelsBeside) {
        Unit.Label->move(Left, Top + LabelDrop);
        Unit.Control->move(Left + Unit.Label->width() + LabelGap, Top);
    } else {
        Unit.Label->move(Left, Top);
        Unit.Control->move(Left, Top + Unit.Label->height() + LabelAboveGap);
    }
}

void TWinRepFormatter::Place(QWidget* Control, QLabel* Label, TRepAlignment Alignment,
                             bool LinesUp) {
    TPlaced unit{Control, Label, Alignment, LinesUp};
    const bool joinsRow =
        Alignment == TRepAlignment::LeftOfAbove || Alignment == TRepAlignment::RightOfAbove;
    // With nothing to join, the unit starts a row of its own and Finish moves it to the right
    // edge.
    if (joinsRow && FPlaced.empty()) {
        unit.Alignment = TRepAlignment::Right;
    }
    if (joinsRow && !FPlaced.empty()) {
        const TPlaced& previous = FPlaced.back();
        // The row's top is the previous label's top when labels stand above, and otherwise the
        // control's own top.
        const int top = FLabelsBeside || previous.Label == nullptr ? previous.Control->y()
                                                                   : previous.Label->y();
        if (Alignment == TRepAlignment::RightOfAbove) {
            PlaceUnit(unit, Right(previous.Control) + RowGap, top);
        } else {
            // The new control takes the previous one's place, which moves
            // to the right of it.
            const int left = UnitLeft(previous.Control, previous.Label);
            PlaceUnit(unit, left, top);
            // Needs the new control already in position. If it is 60 wide and takes over left 4,
            // its right edge is 64 and the shift is 64, so a previous control at 4 moves to 68.
            // The previous label moves by the same amount.
            const int shift = Right(Control) + RowGap - left;
            MoveBy(previous.Control, shift, 0);
            MoveBy(previous.Label, shift, 0);
        }
    } else {
        PlaceUnit(unit, FMargins.Left, FNextTop);
    }
    // Comes after the last use of the reference to the previous unit, which push_back may
    // invalidate.
    FPlaced.push_back(unit);
    // The maximum matters when a joined control is lower in height than its neighbour: the next
    // row still clears the taller one.
    FNextTop = std::max(FNextTop, Bottom(Control) + RowGap);
}

// Moves the controls of the half-open range to the rightmost control's x and leaves their labels
// alone. Controls at 38 and 58 both end up at 58, as does a check box that stood at the margin.
// Units aligned any other way are skipped.
void TWinRepFormatter::LineUp(std::size_t First, std::size_t Last) const {
    int left = -1;
    for (std::size_t i = First; i < Last; ++i) {
        if (FPlaced[i].LinesUp && FPlaced[i].Alignment == TRepAlignment::Left) {
            left = std::max(left, FPlaced[i].Control->x());
        }
    }
    for (std::size_t i = First; i < Last; ++i) {
        if (FPlaced[i].LinesUp && FPlaced[i].Alignment == TRepAlignment::Left) {
            FPlaced[i].Control->move(left, FPlaced[i].Control->y());
        }
    }
}

// A split equal to the number of units means a single column. Otherwise the units from split on
// form the second column, in the order they were added.
void TWinRepFormatter::SplitColumns() {
    std::size_t split = FPlaced.size();
    if (FColumns == 2 && FPlaced.size() >= 2) {
        int bottom = FMargins.Top;
        for (const TPlaced& unit : FPlaced) {
            bottom = std::max(bottom, Bottom(unit.Control));
        }
        // Half the used height: with a top margin of 4 and a lowest edge at 104 this is 54, and
        // the first control at y 54 or below opens the second column. The search starts at 1 so
        // that the first column is never empty.
        const int half = FMargins.Top + (bottom - FMargins.Top) / 2;
        for (std::size_t i = 1; i < FPlaced.size(); ++i) {
            if (FPlaced[i].Control->y() >= half) {
                split = i;
                break;
            }
        }
    }
    // Has to precede the measuring below, since it changes right edges. Each column is lined up on
    // its own.
    if (FLabelsBeside) {
        LineUp(0, split);
        LineUp(split, FPlaced.size());
    }
    if (split == FPlaced.size()) {
        return;
    }
    int widest = 0;
    for (std::size_t i = 0; i < split; ++i) {
        widest = std::max(widest, Right(FPlaced[i].Control));
    }
    int secondLeft = Right(FPlaced[split].Control);
    for (std::size_t i = split; i < FPlaced.size(); ++i) {
        secondLeft = std::min(secondLeft, UnitLeft(FPlaced[i].Control, FPlaced[i].Label));
    }
    // One offset for the whole second column keeps its inner spacing. If the first column ends at
    // 200 and the second starts at 4, dx is 204 and the second column begins at 208.
    const int dx = widest + ColumnGap - secondLeft;
    const int dy = FMargins.Top - UnitTop(FPlaced[split].Control, FPlaced[split].Label);
    for (std::size_t i = split; i < FPlaced.size(); ++i) {
        MoveBy(FPlaced[i].Control, dx, dy);
        MoveBy(FPlaced[i].Label, dx, dy);
    }
}

// Splits first, then measures, then moves right-aligned units, because each step needs the
// positions left by the one before.
void TWinRepFormatter::Finish() {
    SplitColumns();
    int right = 0;
    int bottom = 0;
    for (const TPlaced& unit : FPlaced) {
        right = std::max(right, Right(unit.Control));
        bottom = std::max(bottom, Bottom(unit.Control));
        // A label above its control can be wider than the control.
        if (unit.Label != nullptr) {
            right = std::max(right, Right(unit.Label));
        }
    }
    const int width = right + FMargins.Right;
    const int height = bottom + FMargins.Bottom;
    for (const TPlaced& unit : FPlaced) {
        if (unit.Alignment == TRepAlignment::Right) {
            // With a width of 204 and a right margin of 4, a button ending at 84 moves by 116 and
            // ends at 200. The widest unit set that width, so nothing is pushed past the margin.
            const int dx = width - FMargins.Right - Right(unit.Control);
            MoveBy(unit.Control, dx, 0);
            MoveBy(unit.Label, dx, 0);
        }
    }
    if (FKind == TContainerKind::PageControl) {
        // Its tab sheets have grown it to fit them.
        FContainer->resize(std::max(width, FContainer->width()),
                           std::max(height, FContainer->height()));
    } else {
        FContainer->resize(width, height);
    }
    if (FKind == TContainerKind::TabSheet) {
        // The cast holds because OpenContainer makes a tab sheet only when the parent's container
        // is a QTabWidget.
        auto* pages = static_cast<QTabWidget*>(FParent->FContainer);
        const int frame = 4;
        const int tabs = pages->tabBar()->sizeHint().height();
        // Taking the maximum leaves the page control large enough for its biggest sheet, whatever
        // order the sheets close in.
        pages->resize(std::max(pages->width(), FContainer->width() + frame),
                      std::max(pages->height(), FContainer->height() + tabs + frame));
    }
}

// ---------------------------------------------------------------- values

void TWinRepFormatter::MoveToControl(const TBinding& Binding) const {
    const char* name = QtPropertyName(Binding.PropertyName);
    const TRepVariable& variable = *Binding.Variable;
    switch (PropertyKind(Binding.Control, Binding.PropertyName)) {
    case TPropertyKind::Ordinal:
        // For "checked" Qt converts the integer to bool: 0 clears the box, any other number checks
        // it.
        Binding.Control->setProperty(name, variable.AsInteger());
        break;
    case TPropertyKind::Float:
        Binding.Control->setProperty(name, variable.AsFloat());
        break;
    case TPropertyKind::String:
        Binding.Control->setProperty(name, ToQString(variable.AsString()));
        break;
    }
}

// The reverse of MoveToControl, chosen by the same property kind: a checked box is stored as 1, a
// cleared one as 0.
void TWinRepFormatter::MoveToVariable(const TBinding& Binding) const {
    const QVariant value = Binding.Control->property(QtPropertyName(Binding.PropertyName));
    TRepVariable& variable = *Binding.Variable;
    switch (PropertyKind(Binding.Control, Binding.PropertyName)) {
    case TPropertyKind::Ordinal:
        variable.SetAsInteger(value.toInt());
        break;
    case TPropertyKind::Float:
        variable.SetAsFloat(value.toDouble());
        break;
    case TPropertyKind::String:
        variable.SetAsString(value.toString().toStdString());
        break;
    }
}

// Building the form leaves the controls without values, so this has to run after FormatNode to
// show them.
void TWinRepFormatter::VariablesToControls() {
    for (const TBinding& binding : FBindings) {
        MoveToControl(binding);
    }
}

// The OK button merely closes the window; input reaches the variables only through this call,
// which overwrites every bound variable, changed or not.
void TWinRepFormatter::ControlsToVariables() {
    for (const TBinding& binding : FBindings) {
        MoveToVariable(binding);
    }
}
