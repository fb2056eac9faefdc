/*
 * Turns the variables and layout instructions of the tree into lines of the two files and back.
 * Reading goes through a tag's attributes, sets the field that belongs to each and raises
 * ERepositoryError on a name it does not know; fields set before the error stay set. Writing takes
 * the path from the parent node, which is how a later load finds the item's place. A variable's
 * declaration holds its default, while its value line holds the current value.
 */
#include "foundation/RepositoryItems.h"

#include "foundation/RepositoryFormat.h"
#include "foundation/RepositoryNode.h"
#include "platform/ByteText.h"

#include <array>

namespace {

// Indexed by the enum's number in both directions, so the order must match TRepAlignment:
// RightOfAbove is 3 and stands last.
const std::array<std::string_view, 4> AlignmentNames = {"Left", "Right", "LeftOfAbove",
                                                        "RightOfAbove"};
const std::array<std::string_view, 7> VarTypeNames = {"Null",     "Boolean", "Integer", "Float",
                                                      "DateTime", "String",  "Other"};
// The names of the kinds a variable can have (all but "Other").
constexpr std::size_t VariableKinds = 6;

} // namespace

std::string AlignmentName(TRepAlignment Alignment) {
    return std::string(AlignmentNames.at(static_cast<std::size_t>(Alignment)));
}

TRepAlignment ReadAlignment(std::string_view Text) {
    if (Text.empty()) {
        return TRepAlignment::Left;
    }
    for (std::size_t i = 0; i < AlignmentNames.size(); ++i) {
        if (platform::AsciiSameText(Text, AlignmentNames[i])) {
            return static_cast<TRepAlignment>(i);
        }
    }
    throw ERepositoryError("ReadAlignment: Unknown Alignment: " + std::string(Text));
}

std::string VarTypeName(TVarType Kind) {
    return std::string(VarTypeNames.at(static_cast<std::size_t>(Kind)));
}

std::optional<TVarType> ReadVarTypeName(std::string_view Name) {
    // The loop stops after index 5, "String", so "Other" at index 6 gives no kind, just like an
    // unknown name.
    for (std::size_t i = 0; i < VariableKinds; ++i) {
        if (platform::AsciiSameText(Name, VarTypeNames[i])) {
            return static_cast<TVarType>(i);
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- TRepVariable

TRepVariable::TRepVariable(TRepositoryNode* Parent, const std::string& Name)
    : TRepDataNode(Parent) {
    // The call names the class because virtual dispatch does not reach a derived class while this
    // constructor runs.
    TRepVariable::SetName(Name);
}

void TRepVariable::SetName(const std::string& Name) {
    FValue.SetName(Name);
    // Both names are set together; renaming FValue alone would leave the default with the old
    // name.
    FDefault.SetName(Name + " Default");
}

void TRepVariable::ReadSettingsFromTag(const TTag& Tag) {
    if (Tag.Name() != "settings") {
        throw ERepositoryError("TRepVariable.ReadSettingsFromTag: Unknown Tag.Name");
    }
    // Held back until the loop ends: a written line has defvartype before defvalue, and this way
    // SetVarType runs after SetAsString whatever the order in the tag. A kind name that
    // ReadVarTypeName does not know leaves it empty, and SetVarType is then not called.
    std::optional<TVarType> kind;
    for (const auto& attr : Tag.List()) {
        const std::string& name = attr->Name();
        if (name == "name") {
            SetName(ReadRepText(*attr));
        } else if (name == "nativetype") {
            NativeType = ReadRepText(*attr);
        } else if (name == "defvartype") {
            kind = ReadVarTypeName(ReadRepWord(*attr));
        } else if (name == "caption") {
            Caption = ReadRepText(*attr);
        } else if (name == "helptext") {
            HelpText = ReadRepText(*attr);
        } else if (name == "width") {
            Width = attr->Value().AsInteger();
        } else if (name == "height") {
            Height = attr->Value().AsInteger();
        } else if (name == "defvalue") {
            FDefault.SetAsString(ReadRepText(*attr));
        } else if (name == "indent") {
            Indent = attr->Value().AsInteger();
        } else if (name == "align") {
            Alignment = ReadAlignment(ReadRepWord(*attr));
        } else if (name != "path") {
            // The path is let through unread, as the node has already used it to choose where the
            // variable goes.
            throw ERepositoryError("TRepVariable.ReadSettingsFromTag: Unknown attribute: " + name);
        }
    }
    if (kind) {
        FDefault.SetVarType(*kind);
    }
}

void TRepVariable::WriteSettings(std::string& Out) const {
    TRepLineWriter line(Out, "settings");
    if (Parent() != nullptr) {
        line.Path("path", Parent()->PathPlusName(), false);
    }
    line.Text("name", GetName());
    line.Text("nativetype", NativeType);
    line.Text("caption", Caption);
    line.Text("helptext", HelpText);
    line.Bare("width", Width);
    line.Bare("height", Height);
    // This is the default's own kind; the kind of the current value goes into the value file.
    line.Bare("defvartype", VarTypeName(FDefault.VarType()));
    line.Bare("indent", Indent);
    line.Bare("align", AlignmentName(Alignment));
    line.Text("defvalue", FDefault.AsString());
    line.CloseAtOnce();
}

void TRepVariable::ReadFromTag(const TTag& Tag) {
    if (Tag.Name() != "value") {
        throw ERepositoryError("Error reading variable from tag: " + GetName());
    }
    std::optional<TVarType> kind;
    for (const auto& attr : Tag.List()) {
        const std::string& name = attr->Name();
        if (name == "name") {
            // The lookup that leads here ignores ASCII case, so this can change the spelling: a
            // tag with the name WIDTH finds the variable Width and renames it and its default.
            SetName(ReadRepText(*attr));
        } else if (name == "value") {
            FValue.SetAsString(ReadRepText(*attr));
        } else if (name == "vartype") {
            kind = ReadVarTypeName(ReadRepWord(*attr));
        } else if (name != "path") {
            throw ERepositoryError("Error reading variable from tag: " + name);
        }
    }
    if (kind) {
        FValue.SetVarType(*kind);
    }
}

void TRepVariable::WriteValues(std::string& Out) const {
    TRepLineWriter line(Out, "value");
    if (Parent() != nullptr) {
        line.Path("path", Parent()->PathPlusName(), false);
    }
    line.Text("name", GetName());
    // AsString and VarType both go through Current, so a variable whose value is empty is saved
    // with the text and kind of its default.
    line.Text("value", AsString());
    line.Bare("vartype", VarTypeName(VarType()));
    line.CloseAtOnce();
}

// ---------------------------------------------------------------- TNodeFormatting

void TNodeFormatting::ReadSettingsFromTag(const TTag& Tag) {
    for (const auto& attr : Tag.List()) {
        const std::string& name = attr->Name();
        if (name == "type") {
            Type = ReadRepText(*attr);
        } else if (name == "columns") {
            Columns = attr->Value().AsInteger();
        } else if (name == "style") {
            Style = ReadRepText(*attr);
        } else if (name == "caption") {
            Caption = ReadRepText(*attr);
        } else if (name == "align") {
            // Kept as text and not checked against the alignment names, unlike the align of a
            // variable.
            Align = ReadRepWord(*attr);
        } else if (name != "path") {
            throw ERepositoryError("NodeFormatting: Unknown Attr: " + name);
        }
    }
}

void TNodeFormatting::WriteSettings(std::string& Out) const {
    TRepLineWriter line(Out, "formatting");
    if (Parent() != nullptr) {
        // The path goes in quotes here, so a blank in a node name needs no escape; only a quote or
        // two leading backslashes do.
        line.Path("path", Parent()->PathPlusName(), true);
    }
    line.Text("type", Type);
    line.Bare("columns", Columns);
    line.Text("style", Style);
    line.Text("caption", Caption);
    line.Word("align", Align);
    line.Blank();
    line.CloseAtOnce();
}
