#pragma once

#include <string>

class TSite;
class TSiteList;

// The rules the site wizard holds a new site's start address and folder to.

// A start address as typed, checked.
struct TStartAddress {
    // The address to use: what was typed, with "http://" put in front of a
    // bare host name (as browsers do).
    std::string Address;
    // What is wrong with it; empty when it can be downloaded.
    std::string Problem;
};

// Only http and https addresses with a server name can be downloaded:
// "example.com/a" and "www.example.com" become "http://..."; "htp:/bad",
// "ftp://host/", "http:/x" and "http://" are refused with the reason.
TStartAddress CheckStartAddress(const std::string& Typed);

// Why Folder cannot be a site's folder; empty when it can. A new or imported
// site (Placing set) needs a full path that is not the root folder, the home
// folder itself, or inside the program's data folder; an edited site keeps
// the folder it has.
std::string FolderProblem(const std::string& Folder, bool Placing = true);

// Why Folder cannot be imported; empty when it can. Beside the rules of a new
// site's folder, it must be a folder that exists and holds at least one file
// (at any depth): an import only lists what is there.
std::string ImportFolderProblem(const std::string& Folder);

// The folder of a new site named Name under the default root folder (made
// unique when Unique is set, and a valid path): an empty folder of that name
// is used as it is, an existing one with files in it, or the folder of a site
// of Sites other than Self (whether it exists yet or not), gets a number.
// The name makes one folder that reads as the name: "/", "\" and ":" (of a
// host's port) become "_". Empty while there is no default root or no name.
std::string SiteFolderFor(const std::string& Name, bool Unique, const TSiteList* Sites = nullptr,
                          const TSite* Self = nullptr);

// Name, numbered "(2)", "(3)", ... as folders are while a site of Sites other
// than Self has it: two sites of one name cannot be told apart in the lists.
std::string UniqueSiteName(const std::string& Name, const TSiteList* Sites, const TSite* Self);

// The list that holds Site, or that it is made for; null for none.
const TSiteList* ListOf(const TSite& Site);
