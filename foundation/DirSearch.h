#pragma once

#include "foundation/DateTime.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// File attribute bits as the program stores and tests them. Linux has no such
// bits; an entry gets them from what it is: a folder has faDirectory, every
// other entry faArchive (as a file that has been written has on Windows), a
// name beginning with "." faHidden, and an entry nobody may write faReadOnly.
// faSysFile and faVolumeID never occur.
constexpr int faReadOnly = 1;
constexpr int faHidden = 2;
constexpr int faSysFile = 4;
constexpr int faVolumeID = 8;
constexpr int faDirectory = 16;
constexpr int faArchive = 32;

// Finds files and folders one entry at a time, optionally through all
// subfolders (breadth first). Mask is a list of file masks separated by ";"
// ("*" any text, "?" one character; a mask ending in ".*" also takes names
// without "."; names compare exactly). A mask item beginning with "/" is
// searched in its own folder and never recursively. Every setter makes the
// next `FindNext` start over.
//
// Entries of a folder come in the order of their names, and subfolders are
// queued in that order, so a search over the same tree always gives the same
// sequence. Subfolders whose names begin with "." are not entered, nor are
// symbolic links to folders (they could lead out of the tree or round in a
// circle).
class TDirSearchEx {
public:
    TDirSearchEx();

    // An empty value means the current folder. A value ending in "/" is the
    // folder; so is a value whose last part names an existing folder and
    // holds no "*" or "?". Otherwise its last part is a mask that replaces
    // Mask, and the text before it the folder.
    void SetPath(std::string_view Value);
    const std::string& Path() const { return FPath; }
    // An empty value means "*.*".
    void SetMask(std::string_view Value);
    const std::string& Mask() const { return FMask; }
    // An entry is reported when it has every bit of RequiredAttributes and
    // either shares a bit with Attributes or has none of the six bits.
    void SetAttributes(int Value);
    int Attributes() const { return FAttributes; }
    void SetRequiredAttributes(int Value);
    int RequiredAttributes() const { return FRequiredAttributes; }
    void SetRecursive(bool Value);
    bool Recursive() const { return FRecursive; }

    // Moves to the next matching entry; false when the search is exhausted.
    bool FindNext();

    // The current entry: the folder it is in (ending in "/"), its name, attribute bits,
    // size and times. Times are local and, as the older data files expect, to
    // two seconds (rounded down to an even second).
    const std::string& CurrentFolder() const { return FCurrentFolder; }
    const std::string& FileName() const { return FEntry.Name; }
    int Attr() const { return FEntry.Attr; }
    int64_t Size() const { return FEntry.Size; }
    TDateTime LastWriteTime() const { return FEntry.LastWriteTime; }
    TDateTime LastAccessTime() const { return FEntry.LastAccessTime; }
    TDateTime CreationTime() const { return FEntry.CreationTime; }

private:
    struct TEntry {
        std::string Name;
        int Attr = 0;
        int64_t Size = 0;
        TDateTime LastWriteTime = 0;
        TDateTime LastAccessTime = 0;
        TDateTime CreationTime = 0;
    };

    bool NextMaskItem();
    void OpenFind();
    bool ReadEntry(const std::string& name);

    std::string FPath;
    std::string FMask = "*.*";
    int FAttributes = faReadOnly | faArchive;
    int FRequiredAttributes = 0;
    bool FRecursive = false;

    std::deque<std::string> FQueue;
    std::string FCurrentFolder;
    // The mask item being searched: the folder part (relative to the queued
    // folder, or the item's own folder) and the name mask.
    std::string FItemFolder;
    std::string FItemMask;
    bool FItemOwnFolder = false;
    size_t FMaskPos = 0;
    // The open find: the names in CurrentFolder and the next one to test.
    bool FFindOpen = false;
    std::vector<std::string> FFindNames;
    size_t FFindIndex = 0;
    TEntry FEntry;
    bool FRestart = true;
};
