#pragma once

#include "foundation/Classes2.h"
#include "foundation/RepositoryItems.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TRepNodeIterator;

// A node of the repository tree: a name, a display type and its items
// (nodes, variables and layout instructions) in insertion order.
//
// Nodes are addressed by paths of names each followed by a backslash; a
// leading backslash starts at the root, whose own path is "\". Names are
// compared without regard to ASCII case.
class TRepositoryNode : public TRepDataNode {
public:
    TRepositoryNode(TRepositoryNode* Parent, std::string Name);

    const TObjectList<TRepDataNode>& Items() const { return FItems; }
    const std::string& DisplayType() const { return FDisplayType; }
    void SetDisplayType(std::string Value) { FDisplayType = std::move(Value); }

    // The full path of the node that holds this one; "\" for the root.
    std::string Path() const;
    // Path followed by the name and "\"; "\" for the root.
    std::string PathPlusName() const;

    // The node at Path, made with every missing node on the way. Raises
    // "Repository path name must end in \" when a step has no "\" after it,
    // and "Illegal repository path: Mus point to a TRepositoryNode" when a
    // step names an item that is not a node.
    TRepositoryNode* AddRepository(std::string_view Path);
    // A new variable in the node at Path (made as by AddRepository); raises
    // "RepositoryNode: Item already exists: " + Name when that node holds an
    // item of that name.
    TRepVariable* AddVariable(std::string_view Path, const std::string& Name, int Height, int Width,
                              const std::string& HelpText, const std::string& Caption,
                              const std::string& NativeType);
    // A new, empty layout instruction at the end of the node at Path.
    TNodeFormatting* AddNodeFormatting(std::string_view Path);
    // The first item of that name; null when none.
    TRepDataNode* FindItemByName(std::string_view Name) const;
    // The node at Path; null when a step is missing or no node. Raises
    // "Repository path must end with a \" when a step has no "\" after it.
    TRepositoryNode* FindPath(std::string_view Path);
    // With an empty Path the variable Name of this node, otherwise that of
    // the node at Path; null when there is none.
    TRepVariable* GetVariable(std::string_view Path, std::string_view Name);

    // Through GetVariable; raise "Unknown variable: " + Name when absent.
    bool GetAsBoolean(std::string_view Path, std::string_view Name);
    std::int32_t GetAsInteger(std::string_view Path, std::string_view Name);
    void SetAsBoolean(std::string_view Path, std::string_view Name, bool Value);
    void SetAsString(std::string_view Path, std::string_view Name, std::string Value);

    std::unique_ptr<TRepNodeIterator> CreateIterator() const;

    std::string GetName() const override { return FName; }
    void SetName(const std::string& Name) override { FName = Name; }
    // Any tag of the value file, for the node its path names.
    void ReadFromTag(const TTag& Tag) override;
    void WriteValues(std::string& Out) const override;
    // Any tag of the settings file, for the node its path names.
    void ReadSettingsFromTag(const TTag& Tag) override;
    void WriteSettings(std::string& Out) const override;
    std::string ClassName() const override { return "TRepositoryNode"; }

private:
    template <class Item> Item* Append(std::unique_ptr<Item> New);
    TRepositoryNode* Root();
    void ReadNodeAttributes(const TTag& Tag);
    TRepVariable& ExistingVariable(std::string_view Path, std::string_view Name);

    std::string FName;
    std::string FDisplayType;
    TObjectList<TRepDataNode> FItems;
};
