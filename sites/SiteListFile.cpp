// The sites file "Sites.dat": reading it into a fresh list, writing it
// safely with each site's own file, and falling back to its backup.
#include "sites/SiteList.h"

#include "foundation/FileUtil.h"
#include "foundation/GlobalNames.h"
#include "foundation/Logging.h"
#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "sites/CopyPath.h"
#include "sites/SiteListReader.h"
#include "sites/StoredValue.h"

#include <exception>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <utility>

namespace {

namespace fs = std::filesystem;

bool Exists(const std::string& FileName) {
    std::error_code Error;
    return fs::is_regular_file(FileName, Error);
}

// One line of a category, an added category or a browse entry.
void AppendNodeLine(std::string& Text, std::string_view Tag,
                    std::initializer_list<std::pair<std::string_view, std::string_view>> Values) {
    Text += '<';
    Text += Tag;
    for (const auto& [Name, Value] : Values)
        AppendQuotedValue(Text, Name, Value);
    Text += "></";
    Text += Tag;
    Text += ">\r\n";
}

// True when Site's copy is on the disk (its data folder exists) and its own
// file there is missing or says something else than Site.
bool OwnFileOutdated(const TSite& Site) {
    if (Site.Folder().empty())
        return false;
    const std::string DataFolder = Site.Folder() + "Siteloom/";
    std::error_code Error;
    if (!fs::is_directory(DataFolder, Error))
        return false;
    std::string Tag;
    Site.WriteTag(Tag);
    const std::optional<std::string> Stored =
        platform::ReadFileBytes(DataFolder + std::string(SiteDataFileNames[11]));
    return !Stored || *Stored != Tag;
}

// The errors of one save: the first is raised at its end.
struct TSaveErrors {
    std::string First;
    // A site is missing from the new sites file, which therefore must not
    // replace the old one.
    bool Incomplete = false;

    void Note(const std::exception& Error, bool MissingFromFile) {
        if (First.empty())
            First = Error.what();
        Incomplete = Incomplete || MissingFromFile;
    }
};

} // namespace

// ---------------------------------------------------------------- reading

void TSiteList::LoadFromFile(const std::string& FileName) {
    LoadText(ReadSiteListFile(FileName), IsReadOnlyFile(FileName));
}

void TSiteList::LoadText(std::string Text, bool ReadOnly) {
    ReplaceAll([&] {
        // Attributes of other names are no error in the sites file.
        FStrict = false;
        TSitesFileReader(*this, ReadOnly).Read(std::move(Text));
        FStrict = true;
        // Each site under its schedule; the group tree of the new list
        // starts empty.
        RebuildScheduleTree();
    });
    ReserveScheduleNumbers();
}

TSitesFileLoad TSiteList::LoadWithBackup(const std::string& FileName,
                                         const std::string& BackupName) {
    TSitesFileLoad Result;
    const bool HaveFile = Exists(FileName);
    const bool HaveBackup = Exists(BackupName);
    if (!HaveFile && !HaveBackup)
        return Result;
    std::string Loaded;
    if (HaveFile) {
        try {
            // Read once: the bytes that loaded are the ones kept as backup.
            Loaded = ReadSiteListFile(FileName);
            LoadText(Loaded, IsReadOnlyFile(FileName));
            if (FSiteTree.Count() > 0)
                Result.Source = TSitesFileSource::SitesFile;
            else
                Result.Error = "The sites file holds no categories or sites";
        } catch (const std::exception& Error) {
            Result.Error = Error.what();
            GetLog().Add("Read Site.dat: " + Result.Error);
        }
    } else {
        Result.Error = "File not found: " + FileName;
    }
    if (Result.Source == TSitesFileSource::SitesFile) {
        // The backup becomes a copy of the file that loaded, replaced in one
        // step (it needs no backup of its own).
        platform::SafeFileWriter Backup(BackupName, platform::FileAccess::Shared,
                                        platform::FileRole::SiteFile);
        Backup.Write(Loaded);
        if (!Backup.Commit())
            GetLog().Add("Unable to copy the sites file to " + BackupName);
        return Result;
    }
    Result.SitesFileFailed = true;
    ReplaceAll([] {});
    if (!HaveBackup)
        return Result;
    try {
        LoadFromFile(BackupName);
        Result.Source = TSitesFileSource::Backup;
        GetLog().Add("Sites file not read; its backup was read instead: " + BackupName);
    } catch (const std::exception& Error) {
        Result.BackupFailed = true;
        Result.BackupError = Error.what();
        GetLog().Add("Read Site.BAK: " + Result.BackupError);
    }
    return Result;
}

// ---------------------------------------------------------------- writing

void TSiteList::SaveToFile(const std::string& FileName) {
    TSaveErrors Errors;
    for (const auto& Site : FSites)
        Site->SetWritten(Site->Written() & ~1U);
    std::string Text = "<sites>\r\n";
    const auto WriteSite = [&](TSite& Site) {
        std::string Tag;
        try {
            Site.WriteTag(Tag);
            Text += Tag;
        } catch (const std::exception& Error) {
            Errors.Note(Error, true);
        }
    };
    // The parent path of the nodes, worked out once per parent.
    std::map<const TSiteTreeNode*, std::string> Paths;
    const auto PathOf = [&Paths](const TSiteTreeNode* Parent) -> const std::string& {
        auto Found = Paths.find(Parent);
        if (Found == Paths.end())
            Found = Paths.emplace(Parent, CategoryPath(Parent)).first;
        return Found->second;
    };
    // The root "Sites" itself is not written when it is the whole top of the
    // tree: reading the first path makes it. Beside other nodes at the top,
    // or under another name, it is written as any category is, so that the
    // tree reads back as it was.
    const TSiteTreeNode* Root = RootCategory();
    if (Root != nullptr && (Root->Text() != "Sites" || FSiteTree.ChildrenOf(nullptr).size() != 1))
        Root = nullptr;
    for (TSiteTreeNode* Node = FSiteTree.First(); Node != nullptr; Node = FSiteTree.Next(Node)) {
        if (Node == Root)
            continue;
        const std::string& Path = PathOf(Node->Parent());
        switch (Node->Kind()) {
        case TNodeKind::Category:
            AppendNodeLine(Text, "category", {{"name", Node->Text()}, {"path", Path}});
            break;
        case TNodeKind::AddedCategory:
            AppendNodeLine(Text, "addedcategory", {{"name", Node->Text()}, {"path", Path}});
            break;
        case TNodeKind::Browse: {
            auto* Browse = Node->DataAs<TBrowseNode>();
            Browse->Path = Path;
            AppendNodeLine(
                Text, "browsenode",
                {{"name", Node->Text()}, {"path", Path}, {"localfile", Browse->LocalFile}});
            break;
        }
        case TNodeKind::Site: {
            TSite& Site = *Node->Site();
            Site.SetPath(Path);
            // A site read from a read-only file follows the tree; one shown
            // twice is written once.
            if (Site.ReadOnly() || (Site.Written() & 1U) != 0)
                break;
            WriteSite(Site);
            if (Site.WriteOwnFile()) {
                try {
                    WriteOwnFile(Site);
                } catch (const std::exception& Error) {
                    Errors.Note(Error, false);
                }
            } else if (OwnFileOutdated(Site)) {
                // Every copy on the disk carries its site, so that it can be
                // opened again from its folder; a copy that cannot take it
                // stays as it is and the list is saved all the same.
                try {
                    WriteOwnFile(Site);
                } catch (const std::exception& Error) {
                    GetLog().Add(std::string("Site file not written: ") + Error.what());
                }
            }
            Site.SetWritten(Site.Written() | 1U);
            break;
        }
        default:
            break;
        }
    }
    for (const auto& Site : FSites)
        if ((Site->Written() & 1U) == 0)
            WriteSite(*Site);
    Text += "</sites>\r\n";

    if (!Errors.Incomplete) {
        platform::SafeFileWriter File(FileName, platform::FileAccess::Shared,
                                      platform::FileRole::StemNamedDataFile);
        File.Write(Text);
        if (!File.Commit())
            throw ESiteListError("Unable to write the sites file " + FileName);
    }
    if (!Errors.First.empty())
        throw ESiteListError(Errors.First);
}

void TSiteList::WriteOwnFile(TSite& Site) {
    // A site without a folder has no place for its own file.
    if (Site.Folder().empty())
        return;
    const std::string DataFolder = Site.Folder() + "Siteloom/";
    if (!IsCopyDataFolderUsable(Site.Folder()))
        throw ESiteListError("The data folder is not a folder of the copy: " + DataFolder);
    if (!ForceDirectoriesNotify(DataFolder))
        throw ESiteListError("Unable to create the folder " + DataFolder);
    std::string Tag;
    Site.WriteTag(Tag);
    const std::string FileName = DataFolder + std::string(SiteDataFileNames[11]);
    if (!platform::ReplaceFileSafely(FileName, Tag))
        throw ESiteListError("Unable to write " + FileName);
    Site.SetWriteOwnFile(false);
}
