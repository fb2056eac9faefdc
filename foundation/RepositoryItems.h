#pragma once

#include "foundation/DateTime.h"
#include "foundation/Exception.h"
#include "foundation/TagModel.h"
#include "foundation/Variables.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Every error of the settings repository: bad paths, unknown names, and tags
// or attributes of its files that it does not know.
class ERepositoryError : public Exception {
public:
    using Exception::Exception;
};

class TRepositoryNode;

// One item of the repository tree: a node, a variable or a layout
// instruction. It knows the node that holds it (none for the root) and reads
// and writes itself in the two files: the settings file declares the tree,
// the value file holds the current values. Writers append whole lines to
// the text of the file.
class TRepDataNode {
public:
    explicit TRepDataNode(TRepositoryNode* Parent) : FParent(Parent) {}
    virtual ~TRepDataNode() = default;
    TRepDataNode(const TRepDataNode&) = delete;
    TRepDataNode& operator=(const TRepDataNode&) = delete;

    TRepositoryNode* Parent() const { return FParent; }

    virtual std::string GetName() const = 0;
    virtual void SetName(const std::string& Name) = 0;
    // A tag of the value file.
    virtual void ReadFromTag(const TTag& Tag) = 0;
    virtual void WriteValues(std::string& Out) const = 0;
    // A tag of the settings file.
    virtual void ReadSettingsFromTag(const TTag& Tag) = 0;
    virtual void WriteSettings(std::string& Out) const = 0;
    // The name of the item's class, for error messages.
    virtual std::string ClassName() const { return "TRepDataNode"; }

private:
    TRepositoryNode* FParent;
};

// Where a variable's label stands, and whether its control joins the row of
// the control before it.
enum class TRepAlignment : std::uint8_t {
    Left = 0,
    Right = 1,
    LeftOfAbove = 2,
    RightOfAbove = 3,
};

// "Left", "Right", "LeftOfAbove", "RightOfAbove".
std::string AlignmentName(TRepAlignment Alignment);
// Any case; an empty text is Left. Raises "ReadAlignment: Unknown Alignment: "
// followed by the text for anything else.
TRepAlignment ReadAlignment(std::string_view Text);

// The kind names of the files, in the order of the variable kinds: "Null",
// "Boolean", "Integer", "Float", "DateTime", "String" (and "Other", which no
// variable has).
std::string VarTypeName(TVarType Kind);
// The kind of a name, in any case; nothing for "Other" or an unknown name.
std::optional<TVarType> ReadVarTypeName(std::string_view Name);

// A named, typed setting with its default and what a dialog needs to show
// it. Read, it gives its value, or its default while the value is empty.
class TRepVariable : public TRepDataNode {
public:
    TRepVariable(TRepositoryNode* Parent, const std::string& Name);

    // The current value; its name is the variable's name.
    TVariable& Value() { return FValue; }
    const TVariable& Value() const { return FValue; }
    // Named the variable's name followed by " Default".
    TVariable& Default() { return FDefault; }
    const TVariable& Default() const { return FDefault; }

    // Display width in characters.
    int Width = 0;
    // Display height in lines; 0 is a one-line field.
    int Height = 0;
    std::string Caption;
    std::string HelpText;
    // "checkbox", "radiobutton" (any case), or empty for the control of the
    // variable's kind.
    std::string NativeType;
    int Indent = 0;
    TRepAlignment Alignment = TRepAlignment::Left;

    // Value's kind, or Default's while Value is empty.
    TVarType VarType() const { return Current().VarType(); }
    bool AsBoolean() const { return Current().AsBoolean(); }
    std::int32_t AsInteger() const { return Current().AsInteger(); }
    double AsFloat() const { return Current().AsFloat(); }
    TDateTime AsDateTime() const { return Current().AsDateTime(); }
    std::string AsString() const { return Current().AsString(); }
    void SetAsBoolean(bool Value) { FValue.SetAsBoolean(Value); }
    void SetAsInteger(std::int32_t Value) { FValue.SetAsInteger(Value); }
    void SetAsFloat(double Value) { FValue.SetAsFloat(Value); }
    void SetAsDateTime(TDateTime Value) { FValue.SetAsDateTime(Value); }
    void SetAsString(std::string Value) { FValue.SetAsString(std::move(Value)); }

    std::string GetName() const override { return FValue.Name(); }
    void SetName(const std::string& Name) override;
    void ReadFromTag(const TTag& Tag) override;
    void WriteValues(std::string& Out) const override;
    void ReadSettingsFromTag(const TTag& Tag) override;
    void WriteSettings(std::string& Out) const override;
    std::string ClassName() const override { return "TRepVariable"; }

private:
    const TVariable& Current() const { return FValue.IsEmpty() ? FDefault : FValue; }

    TVariable FValue;
    TVariable FDefault;
};

// A layout instruction for the dialog built from a node. It has no name and
// no value, so it writes nothing to the value file.
class TNodeFormatting : public TRepDataNode {
public:
    using TRepDataNode::TRepDataNode;

    std::string Type;
    int Columns = 0;
    std::string Style;
    std::string Caption;
    std::string Align;

    std::string GetName() const override { return {}; }
    void SetName(const std::string&) override {}
    void ReadFromTag(const TTag&) override {}
    void WriteValues(std::string&) const override {}
    void ReadSettingsFromTag(const TTag& Tag) override;
    void WriteSettings(std::string& Out) const override;
    std::string ClassName() const override { return "TNodeFormatting"; }
};
