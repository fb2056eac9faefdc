#pragma once

#include "foundation/DateTime.h"
#include "foundation/Exception.h"
#include "sites/Site.h"
#include "sites/SiteListTree.h"
#include "sites/SiteOwner.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TScheduleList;

// A sites file or a site's own file that cannot be read or written.
class ESiteListError : public Exception {
public:
    using Exception::Exception;
};

class TSiteList;
using TSiteListChangeEvent = std::function<void(TSiteList* Sender, TSite* Site)>;

// Which file LoadWithBackup took the list from.
enum class TSitesFileSource { None, SitesFile, Backup };

struct TSitesFileLoad {
    TSitesFileSource Source = TSitesFileSource::None;
    // The sites file existed and gave no list (it could not be read, or it
    // held no node); Error says why.
    bool SitesFileFailed = false;
    std::string Error;
    // The backup was read after that and could not be read either.
    bool BackupFailed = false;
    std::string BackupError;
};

// What opening a site from its folder did.
enum class TSiteFolderStatus {
    // A site new to the list was added.
    Added = 0,
    // The site of that folder was read again.
    Updated = 1,
    // No site: the folder holds no site file, or it could not be read.
    NotOpened = 2
};

// Every registered site, in list order, and the two trees the main window
// shows: the site tree, where sites hang in categories under the root
// "Sites", and the group tree, where they hang under the named schedules
// they follow. Reads and writes the sites file "Sites.dat", writes each
// changed site's own "Siteloom.dat" into its folder and opens sites found in
// folders.
//
// Category paths are "\" followed by the names from the root down, each
// followed by "\" ("\Sites\Business\"); a "\" in a category name becomes
// "#". The children of a node are kept in this order: browse entries, added
// categories, categories and schedules, sites; each group by name ignoring
// ASCII case, a new node after those of an equal name.
//
// Lives on the main thread.
class TSiteList : public TSiteOwner {
public:
    TSiteList();
    ~TSiteList() override;
    TSiteList(const TSiteList&) = delete;
    TSiteList& operator=(const TSiteList&) = delete;

    // ---- the sites ----
    int Count() const { return static_cast<int>(FSites.size()); }
    TSite* Sites(int Index) const;
    // -1 when Site is not in the list.
    int IndexOf(const TSite* Site) const;
    // The number the next new site gets.
    std::int32_t NextRefNo() const { return FNextRefNo; }
    // A new site of default values numbered NextRefNo, appended; its change
    // event raises OnSiteChange.
    TSite* AddSite();
    // Appends Site, made for this list but kept out of it until now (a site
    // being set up), numbered and hooked like AddSite.
    TSite* AddSite(std::unique_ptr<TSite> Site);
    // Frees the site at Index after removing its nodes from both trees.
    void DeleteSite(int Index);
    // The last site of that number; null when none.
    TSite* FindByRefNo(std::int32_t RefNo) const;
    // The site whose folder is Folder; compared exactly (local paths are
    // case-sensitive) once both end in "/". Null for an empty folder or when
    // none has it.
    TSite* FindSiteByFolder(std::string_view Folder) const;
    // The first node of Tree in tree order that stands for Site; null when
    // none.
    static TSiteTreeNode* FindSiteNode(const TSiteTree& Tree, const TSite* Site);
    // The site due first among those not running with a next download time,
    // and that time; on equal times the first in list order. Null and 0 when
    // no site is due.
    TSite* NextDueSite(TDateTime& Time) const;

    // Raised with the list and the site when a site of the list changed.
    TSiteListChangeEvent OnSiteChange;

    // ---- the trees ----
    TSiteTree& SiteTree() { return FSiteTree; }
    const TSiteTree& SiteTree() const { return FSiteTree; }
    TSiteTree& GroupTree() { return FGroupTree; }
    const TSiteTree& GroupTree() const { return FGroupTree; }

    // The root "Sites" with the categories of a new installation under it.
    void AddDefaultCategories();
    // Called after AddDefaultCategories for a new list; nothing to do.
    void InitNewList() {}
    // The path of Node: "\" + the names from the root down to Node, each
    // followed by "\"; empty for null.
    static std::string CategoryPath(const TSiteTreeNode* Node);
    // The category node of a path beginning with "\Sites\" (ignoring case);
    // each further part names a category child exactly. Null when the path
    // does not begin so or a part is missing.
    TSiteTreeNode* FindCategoryNode(std::string_view Path) const;
    // The node of Path, made where it is missing: the first part (and with
    // CategoriesOnly every part) is a category, the later parts otherwise
    // added categories; "\Sites\" is the root. Null for an empty path.
    TSiteTreeNode* FindOrCreateCategoryPath(std::string_view Path, bool CategoriesOnly);
    // The root category "Sites": the first category at the top level (an
    // added category at the top level sorts before it); null when none.
    TSiteTreeNode* RootCategory() const;
    // A category of Tree under Parent (null: top level) named Name; Data is
    // the node's data (a new TCategory when null).
    TSiteTreeNode* AddCategoryNode(TSiteTree& Tree, TSiteTreeNode* Parent,
                                   std::unique_ptr<TNode> Data, std::string Name);
    // An added category of the site tree under Parent.
    TSiteTreeNode* AddAddedCategoryNode(TSiteTreeNode* Parent, std::string Name,
                                        std::unique_ptr<TNode> Data = nullptr);
    // A browse entry under the added categories of Path ("\Sites" is put in
    // front when it does not begin so); an entry of the same name there
    // (ignoring case) is reused and gets the new local file.
    TSiteTreeNode* AddBrowseNode(std::string Path, const std::string& Name, std::string LocalFile);
    // A node for Site in Tree under Parent, named like the site.
    TSiteTreeNode* AddSiteNode(TSiteTree& Tree, TSiteTreeNode* Parent, TSite* Site);
    // A node for Site in the site tree under the category of Path (made where
    // missing); null when the path names no node.
    TSiteTreeNode* AddSiteByPath(std::string_view Path, TSite* Site);
    // Moves Source with everything below it under Target (a category or a
    // schedule) or beside it (a site), in order; a site moved in the group
    // tree follows the schedule it lands under. Returns the moved node; null
    // (nothing moved) when either is missing, Target is of another kind, or
    // the new place is Source itself or below it.
    TSiteTreeNode* MoveNode(TSiteTree& Tree, TSiteTreeNode* Target, TSiteTreeNode* Source);
    // Fills Other with copies (text only) of the root and the categories of
    // the site tree, nested alike. Returns the position in tree order of
    // the copy of CategoryNode, or when that is null of the category that
    // holds Site; -1 when there is none.
    int FillCategoryTree(TSiteTree& Other, const TSite* Site,
                         const TSiteTreeNode* CategoryNode) const;

    // ---- named schedules ----
    const TScheduleList* Schedules() const override { return FSchedules; }
    // Off only while the sites file is read.
    bool Strict() const override { return FStrict; }
    // Not owned; rebuilds the group tree. The list's next number is raised
    // above every schedule number the sites name (also each time the sites
    // file is read), so a new schedule never takes the number of a deleted
    // one that sites still follow.
    void SetSchedules(TScheduleList* List);
    // The group tree anew: a node per schedule, each site under the node of
    // its schedule.
    void RebuildScheduleTree();
    // When Site follows a named schedule and the group tree has nodes: a node
    // for it under the top-level node named like the schedule, which is made
    // as a category when missing and CreateNodes is set.
    void AddSiteToScheduleTree(TSite* Site, bool CreateNodes = true);

    // ---- files ----
    // Replaces the whole list (every site, both trees) with the sites file.
    // The file is read into a fresh list, which is taken only when the whole
    // file was read: on any error the list stays as it was and the error is
    // raised (ESiteListError, or the site's own errors).
    void LoadFromFile(const std::string& FileName);
    // Writes the sites file safely (through "Sites.tmp", keeping "Sites.bak")
    // and the own file of each site that asks for it. Sites read from a
    // read-only file and sites without a node follow the tree. A site that
    // cannot be written leaves the previous sites file in place; a site's own
    // file that cannot be written does not. Either raises ESiteListError once
    // everything else was written.
    void SaveToFile(const std::string& FileName);
    // LoadFromFile of the sites file; when that fails or gives an empty tree,
    // of the backup. Each failure goes to the event log ("Read Site.dat: ",
    // "Read Site.BAK: "). After a good load of the sites file the backup is
    // replaced by a copy of it.
    TSitesFileLoad LoadWithBackup(const std::string& FileName, const std::string& BackupName);

    // Reads the own file "Siteloom/Siteloom.dat" of Folder. It may come from
    // anywhere, so it can give at most the one site of that folder: the
    // list's site of Folder is read again, or a new site is added; either
    // way its folder is Folder. Other entries of the file are ignored. Null
    // with NotOpened when the file holds no site or cannot be read (logged
    // as "Unable to open site: " + Folder).
    TSite* ReadSiteFile(const std::string& Folder, TSiteFolderStatus& Status);
    // ReadSiteFile when Folder holds a site file. A site whose file names
    // another folder was moved here: its old folder is kept in OldFolder and
    // its root file follows it.
    TSite* OpenSiteFolder(const std::string& Folder, TSiteFolderStatus& Status);
    // OpenSiteFolder for every folder in Folder, in name order; the number of
    // sites added.
    int OpenSitesInFolder(const std::string& Folder);

private:
    friend class TSitesFileReader;

    // Position in the children of Parent where a node of Kind named Name
    // goes, counted without Skip.
    static int InsertIndex(const TSiteTree& Tree, const TSiteTreeNode* Parent, TNodeKind Kind,
                           const std::string& Name, const TSiteTreeNode* Skip = nullptr);
    // Appends Site (numbered and hooked like AddSite).
    TSite* Adopt(std::unique_ptr<TSite> Site);
    // Reads the text of a sites file into a fresh list (see LoadFromFile).
    void LoadText(std::string Text, bool ReadOnly);
    // Builds a new list with Build and takes it when Build returns; on an
    // exception the old list stays and the exception passes on.
    void ReplaceAll(const std::function<void()>& Build);
    void WriteOwnFile(TSite& Site);
    void ReserveScheduleNumbers();

    std::vector<std::unique_ptr<TSite>> FSites;
    TSiteTree FSiteTree;
    TSiteTree FGroupTree;
    std::int32_t FNextRefNo = 0;
    bool FStrict = true;
    // Site changes are not relayed while a new list is built.
    bool FBuilding = false;
    TScheduleList* FSchedules = nullptr;
};
