#pragma once

#include "sites/Site.h"
#include "sites/SiteList.h"
#include "tests/fuzz/FuzzFolder.h"
#include "tests/sites/SiteListSupport.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

// Fuzz entry point of the sites file reader: the bytes are read as
// "Sites.dat". Property: a file that reads saves back to the same tree, with
// every site in the same place, and its save saves again byte for byte.
namespace testsupport {

namespace sitesfilefuzz {

inline std::string Folder() {
    static const std::string Name = FuzzFolder("sitesfilefuzz");
    return Name;
}

inline std::string Bytes(const std::string& File) {
    std::ifstream In(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// The tree (its shape), then every site with the path of the category that holds it.
inline std::string Describe(const TSiteList& List) {
    std::string Text = Shape(List.SiteTree());
    const TSiteTree& Tree = List.SiteTree();
    // The list keeps the sites in the order they were read, which a save
    // changes to the tree's: only where each one is counts.
    std::vector<std::string> Sites;
    for (int Index = 0; Index < List.Count(); ++Index) {
        const TSite* Site = List.Sites(Index);
        const TSiteTreeNode* Node = TSiteList::FindSiteNode(Tree, Site);
        Sites.push_back(
            "site " + Site->Name() + " in " +
            (Node != nullptr ? TSiteList::CategoryPath(Node->Parent()) : "no category") + "\n");
    }
    std::sort(Sites.begin(), Sites.end());
    for (const std::string& Line : Sites)
        Text += Line;
    return Text;
}

} // namespace sitesfilefuzz

inline std::string FuzzSitesFile(std::string_view Data) {
    using namespace sitesfilefuzz;
    const std::string Input = Folder() + "Input.dat";
    std::ofstream(Input, std::ios::binary | std::ios::trunc)
        .write(Data.data(), static_cast<std::streamsize>(Data.size()));
    TSiteList List;
    try {
        List.LoadFromFile(Input);
    } catch (const std::exception&) {
        // A file that does not read falls back to its backup.
        return {};
    }
    // The tree is what is judged, not the sites' own files.
    for (int Index = 0; Index < List.Count(); ++Index)
        List.Sites(Index)->SetWriteOwnFile(false);
    const std::string Read = Describe(List);
    const std::string First = Folder() + "Sites.dat";
    try {
        List.SaveToFile(First);
        TSiteList Again;
        Again.LoadFromFile(First);
        if (Describe(Again) != Read)
            return "saved and read again, the tree\n" + Read + "became\n" + Describe(Again);
        const std::string Second = Folder() + "Again.dat";
        Again.SaveToFile(Second);
        if (Bytes(First) != Bytes(Second))
            return "saved twice, the file changed from\n" + Bytes(First) + "to\n" + Bytes(Second);
    } catch (const std::exception& Error) {
        return std::string("the tree read could not be saved and read again: ") + Error.what();
    }
    return {};
}

} // namespace testsupport
