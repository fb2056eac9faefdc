#pragma once

#include "foundation/TagModel.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TSite;

// The bytes of a sites file or a site's own file; raises ESiteListError
// "File not found: " and the name when it cannot be read.
std::string ReadSiteListFile(const std::string& FileName);
// The file's read-only attribute: nobody may write it.
bool IsReadOnlyFile(const std::string& FileName);

class TSiteList;
class TSiteTreeNode;

// Reads the tags of the sites file into a site list: categories, added
// categories, sites with their filter items, browse entries and information
// entries. Each raises ESiteListError with the file's own messages ("Unknown
// tag: ", "FilterItem found when not inside a site", "Error in Sites File: "
// for a syntax error) or the site's errors.
class TSitesFileReader {
public:
    TSitesFileReader(TSiteList& List, bool ReadOnlyFile) : FList(List), FReadOnly(ReadOnlyFile) {}

    // Reads Text; raises "Error: Site file contains unclosed tags" when a tag
    // is left open at its end.
    void Read(std::string Text);

private:
    void Tag(const TTag& Tag);
    void CloseTag(const std::string& Name);
    // A site read from Tag: the list's site of its folder again, else a new
    // one placed in the tree. Returns the site.
    TSite* ReadSite(const TTag& Tag, bool AlwaysNew);

    TSiteList& FList;
    bool FReadOnly;
    // The category new entries go under.
    TSiteTreeNode* FCurrentCategory = nullptr;
    // For each category and added category tag still open: its name and
    // the category that was current before it, current again once it
    // closes. A tag with a path leaves no trace of that path behind it, so
    // a site written without one (at the top of the tree) reads back there.
    std::vector<std::pair<std::string, TSiteTreeNode*>> FOpenCategories;
    // The site whose filter items follow.
    TSite* FCurrentSite = nullptr;
};

// Reads the own file of a site ("Siteloom.dat") found in a folder. Such a
// file may have been made elsewhere, so only its first site tag and that
// site's filter items are kept, and nothing reaches a list here: the caller
// decides which site they are read into. Other entries are counted and
// skipped. The errors are those of the sites file.
class TOwnSiteFileReader {
public:
    void Read(std::string Text);

    // Null when the file held no site.
    const TTag* SiteTag() const { return FSiteTag.get(); }
    // Entries that were skipped: categories, browse and information entries,
    // further sites and their filter items.
    int Skipped() const { return FSkipped; }
    // Reads the kept site into Site (anew: ReadTag), with its filter items,
    // and prepares its filters.
    void ReadInto(TSite& Site) const;

private:
    void Tag(const TTag& Tag);

    std::unique_ptr<TTag> FSiteTag;
    std::vector<std::unique_ptr<TTag>> FFilterItems;
    // A second site tag was met: filter items after it are not the first
    // site's.
    bool FPastSite = false;
    int FSkipped = 0;
};
