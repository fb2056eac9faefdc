#pragma once

#include "foundation/RepositoryItems.h"
#include "foundation/RepositoryNode.h"

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QTabWidget;
class QWidget;

// Builds a dialog from a repository node: one control per variable, placed
// by the node's layout instructions, and moves values between the controls
// and the variables.
//
// A formatter fills one container (the window for the outermost one). A
// layout instruction of Type "Container" opens a group box, a hidden panel, a
// page control or a page of the enclosing page control, whose content a
// nested formatter lays out until the instruction of Type "EndContainer".
// Controls stand at fixed pixel positions: rows 4 apart, labels beside or
// above their controls, optionally in two columns; every container is then
// sized to its content.
class TWinRepFormatter {
public:
    TWinRepFormatter(TWinRepFormatter* Parent, QWidget* Window);
    ~TWinRepFormatter();
    TWinRepFormatter(const TWinRepFormatter&) = delete;
    TWinRepFormatter& operator=(const TWinRepFormatter&) = delete;

    // Labels end in ":".
    bool LabelColon = true;

    // Lays out the node's items (child nodes in place, through their own
    // items) and sizes the window. Raises "WinRepFormatter Error: Container
    // not closed" when a container is left open.
    void FormatNode(const TRepositoryNode& Node);
    void AddFormatting(const TNodeFormatting& Formatting);
    void AddVariable(TRepVariable& Variable);

    // Every variable's value into its control's edited property ("Checked"
    // of check boxes and radio buttons, "Text" of edit fields, "Lines" of
    // memos), and back.
    void VariablesToControls();
    void ControlsToVariables();

    // The control made for the variable; null when it got none.
    QWidget* FindControl(const TRepVariable* Variable) const;

private:
    struct TMargins {
        int Left, Top, Right, Bottom;
    };
    struct TPlaced {
        QWidget* Control;
        QLabel* Label;
        TRepAlignment Alignment;
        // Variable controls take part in lining up a column.
        bool LinesUp;
    };
    struct TBinding {
        TRepVariable* Variable;
        QWidget* Control;
        std::string PropertyName;
    };
    enum class TContainerKind { Window, GroupBox, HiddenPanel, PageControl, TabSheet };

    TWinRepFormatter(TWinRepFormatter* Parent, QWidget* Container, TContainerKind Kind,
                     TMargins Margins, int Columns);

    TWinRepFormatter& Root();
    void AddItems(const TRepositoryNode& Node);
    void AddItem(TRepDataNode& Item);
    void OpenContainer(const TNodeFormatting& Formatting);
    void CloseContainer();
    void SetFormLayout(const TNodeFormatting& Formatting);
    void AddButton(const TNodeFormatting& Formatting);
    QWidget* MakeControl(TRepVariable& Variable, std::string& PropertyName);
    void Place(QWidget* Control, QLabel* Label, TRepAlignment Alignment, bool LinesUp);
    void PlaceUnit(const TPlaced& Unit, int Left, int Top) const;
    void Finish();
    void SplitColumns();
    void LineUp(std::size_t First, std::size_t Last) const;
    void MoveToControl(const TBinding& Binding) const;
    void MoveToVariable(const TBinding& Binding) const;

    TWinRepFormatter* FParent;
    QWidget* FContainer;
    TContainerKind FKind;
    TMargins FMargins;
    int FColumns;
    bool FLabelsBeside = true;
    int FNextTop;
    std::vector<TPlaced> FPlaced;
    std::unique_ptr<TWinRepFormatter> FChild;
    std::vector<TBinding> FBindings;
};
