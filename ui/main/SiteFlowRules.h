#pragma once

#include "sites/SiteListTree.h"

#include <string>
#include <vector>

// What deleting a node of the site tree means.
enum class TDeleteRule {
    // The very first node: never deleted.
    Root,
    // A category that still holds nodes.
    CategoryNotEmpty,
    // An empty category: deleted after a question.
    Category,
    // A site: the delete dialog decides what goes.
    Site,
    // A site node whose site is gone: nothing happens.
    Nothing,
    // Any other node: refused.
    Other
};

TDeleteRule DeleteRuleOf(const TSiteTree& Tree, const TSiteTreeNode* Node);

class TSite;

// The report page that every run writes into the site's data folder.
std::string ReportPageOf(const TSite& Site);

// A site folder as it is stored: ending in "/" unless empty.
std::string WithFolderSlash(std::string Folder);

// The start address of an imported site: one that does not end in "/" gets
// it unless its last path segment names a file in Folder.
std::string ImportedStartURL(const std::string& URL, const std::string& Folder);

// The root file of an imported site's files (their local paths, in list
// order): the first named "index.html" or "index.htm" (in any case), else the
// first with the extension ".htm" or ".html", else ListRoot.
std::string ImportedRootFile(const std::vector<std::string>& Files, const std::string& ListRoot);

// URL moved from the server of OldStart to that of NewStart: an address on
// OldStart's server (its scheme, host and port, compared without regard to
// case) gets NewStart's; any other address stays as it is.
std::string MovedAddress(const std::string& URL, const std::string& OldStart,
                         const std::string& NewStart);
