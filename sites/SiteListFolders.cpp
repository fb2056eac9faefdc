// Opening sites from their folders, through the own file each site keeps
// in its data folder.
#include "sites/SiteList.h"

#include "foundation/DirSearch.h"
#include "foundation/GlobalNames.h"
#include "foundation/Logging.h"
#include "foundation/PathContainment.h"
#include "foundation/PathNames.h"
#include "sites/SiteListReader.h"

#include <exception>
#include <filesystem>

namespace {

std::string OwnFileName(const std::string& Folder) {
    return Folder + "Siteloom/" + std::string(SiteDataFileNames[11]);
}

// Site, just read from the own file found in Folder, belongs to Folder. When
// the file names another folder, the site was moved here: its root file
// follows it, and a new site remembers the old folder. A root file outside
// Folder is dropped, since the file may have been made anywhere.
void SettleInFolder(TSite& Site, const std::string& Folder, bool New) {
    const std::string Stored = Site.Folder();
    if (Stored != Folder) {
        if (New)
            Site.SetOldFolder(Stored);
        const std::string& Root = Site.RootFile();
        if (!Stored.empty() && Root.compare(0, Stored.size(), Stored) == 0)
            Site.SetRootFile(ContainedLocalPath(Folder, Root.substr(Stored.size())));
        Site.SetFolder(Folder);
    }
    if (!Site.RootFile().empty() && !IsPathInsideFolder(Site.RootFile(), Folder))
        Site.SetRootFile("");
}

} // namespace

TSite* TSiteList::ReadSiteFile(const std::string& Folder, TSiteFolderStatus& Status) {
    Status = TSiteFolderStatus::NotOpened;
    const std::string Dir = IncludeTrailingSlash(Folder);
    const std::string FileName = OwnFileName(Dir);
    try {
        const bool ReadOnly = IsReadOnlyFile(FileName);
        TOwnSiteFileReader Reader;
        Reader.Read(ReadSiteListFile(FileName));
        if (Reader.Skipped() > 0)
            GetLog().Add("Site file " + FileName + ": " + std::to_string(Reader.Skipped()) +
                         " entries besides its site were ignored");
        if (Reader.SiteTag() == nullptr)
            return nullptr;
        // Read into a site of its own first: a file that fails leaves the
        // list as it was.
        auto Fresh = std::make_unique<TSite>(this, -1);
        Fresh->SetReadOnly(ReadOnly);
        Reader.ReadInto(*Fresh);
        // The file is looked up by the folder it was found in, never by the
        // folder it names: it cannot reach another site.
        if (TSite* Existing = FindSiteByFolder(Dir)) {
            Reader.ReadInto(*Existing);
            Existing->SetReadOnly(ReadOnly);
            SettleInFolder(*Existing, Dir, false);
            Status = TSiteFolderStatus::Updated;
            return Existing;
        }
        SettleInFolder(*Fresh, Dir, true);
        TSite* Site = Adopt(std::move(Fresh));
        // Under its category when the tree has it, else under the root: the
        // file adds no category.
        TSiteTreeNode* Parent = FindCategoryNode(Site->Path());
        if (Parent == nullptr)
            Parent = FindOrCreateCategoryPath("\\Sites\\", true);
        AddSiteNode(FSiteTree, Parent, Site);
        AddSiteToScheduleTree(Site, false);
        Status = TSiteFolderStatus::Added;
        return Site;
    } catch (const std::exception& Error) {
        GetLog().Add("Unable to open site: " + Folder);
        GetLog().Add(Error.what());
        return nullptr;
    }
}

TSite* TSiteList::OpenSiteFolder(const std::string& Folder, TSiteFolderStatus& Status) {
    const std::string Dir = IncludeTrailingSlash(Folder);
    std::error_code Error;
    if (!std::filesystem::is_regular_file(OwnFileName(Dir), Error)) {
        Status = TSiteFolderStatus::NotOpened;
        return nullptr;
    }
    return ReadSiteFile(Folder, Status);
}

int TSiteList::OpenSitesInFolder(const std::string& Folder) {
    TDirSearchEx Search;
    Search.SetPath(IncludeTrailingSlash(Folder));
    Search.SetMask("*");
    Search.SetAttributes(faDirectory);
    Search.SetRequiredAttributes(faDirectory);
    int Added = 0;
    while (Search.FindNext()) {
        TSiteFolderStatus Status;
        OpenSiteFolder(Search.CurrentFolder() + Search.FileName(), Status);
        if (Status == TSiteFolderStatus::Added)
            ++Added;
    }
    return Added;
}
