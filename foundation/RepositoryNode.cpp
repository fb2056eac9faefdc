/*
 * Keeps the settings tree: finds, adds and owns items by path, and moves the tree to and from the
 * text of its two files. Paths are followed by WalkPath, where AddRepository makes missing nodes
 * and FindPath gives null for them. A loaded tag is placed by its path attribute, not by nesting,
 * so a node has to be declared before the items in it; WriteSettings keeps that order by writing a
 * node's line before its items. Writing recurses through the virtual methods of the items, which
 * append to one string.
 */
#include "foundation/RepositoryNode.h"

#include "foundation/RepNodeIterator.h"
#include "foundation/RepositoryFormat.h"
#include "platform/ByteText.h"

namespace {

// Follows Path step by step from Start (from Root when it begins with "\"):
// Step(node, name) gives the next node, or null to give up. Every step must
// be followed by a "\", else ERepositoryError(NoSeparator) is raised.
template <class StepFunction>
TRepositoryNode* WalkPath(TRepositoryNode* Start, TRepositoryNode* Root, std::string_view Path,
                          const char* NoSeparator, StepFunction Step) {
    TRepositoryNode* node = Start;
    if (!Path.empty() && Path.front() == '\\') {
        node = Root;
        Path.remove_prefix(1);
    }
    while (node != nullptr && !Path.empty()) {
        const std::size_t separator = Path.find('\\');
        if (separator == std::string_view::npos) {
            throw ERepositoryError(NoSeparator);
        }
        node = Step(node, Path.substr(0, separator));
        Path.remove_prefix(separator + 1);
    }
    return node;
}

} // namespace

TRepositoryNode::TRepositoryNode(TRepositoryNode* Parent, std::string Name)
    : TRepDataNode(Parent), FName(std::move(Name)) {}

TRepositoryNode* TRepositoryNode::Root() {
    TRepositoryNode* node = this;
    while (node->Parent() != nullptr) {
        node = node->Parent();
    }
    return node;
}

std::string TRepositoryNode::Path() const {
    return Parent() == nullptr ? "\\" : Parent()->PathPlusName();
}

std::string TRepositoryNode::PathPlusName() const {
    return Parent() == nullptr ? "\\" : Parent()->PathPlusName() + FName + "\\";
}

template <class Item> Item* TRepositoryNode::Append(std::unique_ptr<Item> New) {
    // The pointer is taken before the move, which leaves New empty. The list owns the item from
    // then on, so callers must not delete it.
    Item* item = New.get();
    FItems.Add(std::move(New));
    return item;
}

TRepDataNode* TRepositoryNode::FindItemByName(std::string_view Name) const {
    // Nodes and variables share one set of names, and the first match hides later items of the
    // same name. A layout instruction has an empty name, so an empty Name can find one.
    for (const auto& item : FItems.List()) {
        if (platform::AsciiSameText(item->GetName(), Name)) {
            return item.get();
        }
    }
    return nullptr;
}

TRepositoryNode* TRepositoryNode::AddRepository(std::string_view Path) {
    return WalkPath(
        this, Root(), Path, "Repository path name must end in \\",
        [](TRepositoryNode* node, std::string_view name) {
            TRepDataNode* item = node->FindItemByName(name);
            // Nodes made for earlier steps stay in the tree when a later step raises: for "A\B", a
            // missing A is added before B is found to lack its separator.
            if (item == nullptr) {
                return node->Append(std::make_unique<TRepositoryNode>(node, std::string(name)));
            }
            auto* child = dynamic_cast<TRepositoryNode*>(item);
            if (child == nullptr) {
                throw ERepositoryError("Illegal repository path: Mus point to a TRepositoryNode");
            }
            return child;
        });
}

TRepositoryNode* TRepositoryNode::FindPath(std::string_view Path) {
    return WalkPath(this, Root(), Path, "Repository path must end with a \\",
                    [](TRepositoryNode* node, std::string_view name) {
                        return dynamic_cast<TRepositoryNode*>(node->FindItemByName(name));
                    });
}

TRepVariable* TRepositoryNode::AddVariable(std::string_view Path, const std::string& Name,
                                           int Height, int Width, const std::string& HelpText,
                                           const std::string& Caption,
                                           const std::string& NativeType) {
    TRepositoryNode* node = AddRepository(Path);
    if (node->FindItemByName(Name) != nullptr) {
        throw ERepositoryError("RepositoryNode: Item already exists: " + Name);
    }
    TRepVariable* variable = node->Append(std::make_unique<TRepVariable>(node, Name));
    variable->Height = Height;
    variable->Width = Width;
    variable->HelpText = HelpText;
    variable->Caption = Caption;
    variable->NativeType = NativeType;
    return variable;
}

TNodeFormatting* TRepositoryNode::AddNodeFormatting(std::string_view Path) {
    TRepositoryNode* node = AddRepository(Path);
    return node->Append(std::make_unique<TNodeFormatting>(node));
}

TRepVariable* TRepositoryNode::GetVariable(std::string_view Path, std::string_view Name) {
    if (Path.empty()) {
        return dynamic_cast<TRepVariable*>(FindItemByName(Name));
    }
    TRepositoryNode* node = FindPath(Path);
    // The empty path makes the second call look in that node itself, so the recursion goes one
    // level deep.
    return node == nullptr ? nullptr : node->GetVariable({}, Name);
}

TRepVariable& TRepositoryNode::ExistingVariable(std::string_view Path, std::string_view Name) {
    TRepVariable* variable = GetVariable(Path, Name);
    if (variable == nullptr) {
        throw ERepositoryError("Unknown variable: " + std::string(Name));
    }
    return *variable;
}

bool TRepositoryNode::GetAsBoolean(std::string_view Path, std::string_view Name) {
    return ExistingVariable(Path, Name).AsBoolean();
}

std::int32_t TRepositoryNode::GetAsInteger(std::string_view Path, std::string_view Name) {
    return ExistingVariable(Path, Name).AsInteger();
}

void TRepositoryNode::SetAsBoolean(std::string_view Path, std::string_view Name, bool Value) {
    ExistingVariable(Path, Name).SetAsBoolean(Value);
}

void TRepositoryNode::SetAsString(std::string_view Path, std::string_view Name, std::string Value) {
    ExistingVariable(Path, Name).SetAsString(std::move(Value));
}

std::unique_ptr<TRepNodeIterator> TRepositoryNode::CreateIterator() const {
    // The iterator keeps a reference to this node, so the node must outlive it.
    return std::make_unique<TRepNodeIterator>(*this);
}

// ---------------------------------------------------------------- files

namespace {

// Every tag of both files names the node it belongs to.
std::string TagPath(const TTag& Tag) {
    const TAttr* path = Tag.FindAttr("path");
    if (path == nullptr) {
        throw ERepositoryError("ReadFromTag: No path specified");
    }
    return ReadRepPath(*path);
}

} // namespace

void TRepositoryNode::ReadSettingsFromTag(const TTag& Tag) {
    const std::string path = TagPath(Tag);
    // FindPath makes no nodes, so the settings file has to declare a node before using it. The new
    // item is appended before its attributes are read, so after an attribute error it stays in the
    // tree with what was read so far.
    TRepositoryNode* node = FindPath(path);
    if (node == nullptr) {
        throw ERepositoryError("ReadFromTag: Path not found: " + path);
    }
    if (Tag.Name() == "settings") {
        // Named after the path until the tag's name attribute is read.
        node->Append(std::make_unique<TRepVariable>(node, path))->ReadSettingsFromTag(Tag);
    } else if (Tag.Name() == "node") {
        node->Append(std::make_unique<TRepositoryNode>(node, std::string()))
            ->ReadNodeAttributes(Tag);
    } else if (Tag.Name() == "formatting") {
        node->Append(std::make_unique<TNodeFormatting>(node))->ReadSettingsFromTag(Tag);
    } else {
        throw ERepositoryError("ReadSettings: Unknown tag: " + Tag.Name());
    }
}

void TRepositoryNode::ReadNodeAttributes(const TTag& Tag) {
    for (const auto& attr : Tag.List()) {
        const std::string& name = attr->Name();
        if (name == "name") {
            FName = ReadRepText(*attr);
        } else if (name == "displaytype") {
            FDisplayType = ReadRepText(*attr);
        } else if (name != "path") {
            throw ERepositoryError("ReadSettings: Unknown attr: " + name);
        }
    }
}

void TRepositoryNode::WriteSettings(std::string& Out) const {
    // The root gets no opening line, as TRepository makes it before loading. Other nodes write the
    // path of their holder, which is what ReadSettingsFromTag looks up.
    if (Parent() != nullptr) {
        TRepLineWriter line(Out, "node");
        line.Path("path", Path(), false);
        line.Text("displaytype", FDisplayType);
        line.Text("name", FName);
        line.Open();
    }
    for (const auto& item : FItems.List()) {
        item->WriteSettings(Out);
    }
    WriteNodeEnd(Out);
}

void TRepositoryNode::ReadFromTag(const TTag& Tag) {
    const std::string path = TagPath(Tag);
    // These lines set nothing, as the tree is declared by the settings file. They still need a
    // path attribute, because TagPath runs first.
    if (Tag.Name() == "node" || Tag.Name() == "formatting") {
        return;
    }
    if (Tag.Name() != "value") {
        throw ERepositoryError("ReadSettings: Unknown tag: " + Tag.Name());
    }
    const TAttr* nameAttr = Tag.FindAttr("name");
    if (nameAttr == nullptr) {
        throw ERepositoryError("ReadFromTag: Attr not found: Name");
    }
    const std::string name = ReadRepText(*nameAttr);
    // The lookup creates nothing, and a name that belongs to a child node counts as missing too.
    TRepVariable* variable = GetVariable(path, name);
    if (variable == nullptr) {
        throw ERepositoryError("ReadFromTag: Variable doesn't exist: " + name);
    }
    variable->ReadFromTag(Tag);
}

void TRepositoryNode::WriteValues(std::string& Out) const {
    if (Parent() != nullptr) {
        TRepLineWriter line(Out, "node");
        line.Path("path", Path(), false);
        line.Text("name", FName);
        line.Open();
    }
    for (const auto& item : FItems.List()) {
        // Layout instructions append nothing here and child nodes recurse, so the text holds nodes
        // and variables in insertion order.
        item->WriteValues(Out);
    }
    WriteNodeEnd(Out);
}
