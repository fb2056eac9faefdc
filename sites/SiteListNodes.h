#pragma once

#include <cstdint>
#include <string>

// What a node of the site tree or of the group tree stands for. A node
// without data (the copies FillCategoryTree makes) is None.
enum class TNodeKind : std::uint8_t { None, Site, Category, AddedCategory, Browse, Schedule };

// The data hung on a tree node other than a site. The node owns it.
class TNode {
public:
    virtual ~TNode() = default;
    virtual TNodeKind Kind() const = 0;
};

// A category the user made (or one of the default ones).
class TCategory final : public TNode {
public:
    TNodeKind Kind() const override { return TNodeKind::Category; }
};

// A category made on the way to a browse entry.
class TAddedCategory final : public TNode {
public:
    TNodeKind Kind() const override { return TNodeKind::AddedCategory; }
};

// An entry that shows a page of the program's folder in the browser.
class TBrowseNode final : public TNode {
public:
    TNodeKind Kind() const override { return TNodeKind::Browse; }

    // The page, relative to the program's folder.
    std::string LocalFile;
    std::string Name;
    // The category path of the node's parent, as last saved.
    std::string Path;
};

// A named schedule (update group) of the group tree.
class TScheduleNode final : public TNode {
public:
    explicit TScheduleNode(std::int32_t RefNo = -1) : ScheduleRefNo(RefNo) {}
    TNodeKind Kind() const override { return TNodeKind::Schedule; }

    std::int32_t ScheduleRefNo;
};
