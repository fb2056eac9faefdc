#pragma once

#include "foundation/PathContainment.h"
#include "sites/DiskFileList.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

// Fuzz entry point of the file list reader: the bytes are read as a site's
// "FileList.dat" by lists of a few kinds (never moved, moved from another
// folder, without a site folder). Properties: every destination a record
// reads back lies inside the site folder (a list without one keeps relative
// names that never climb), and a list saved and read again gives every
// record the same destination.
namespace testsupport {

namespace filelistfuzz {

// Folders of their own for the life of the process; in memory when the
// system has it, since every save is synced to disk.
class TFolders {
public:
    TFolders() {
        std::error_code Error;
        const std::filesystem::path Memory = "/dev/shm";
        const std::filesystem::path Parent = std::filesystem::is_directory(Memory, Error)
                                                 ? Memory
                                                 : std::filesystem::temp_directory_path();
        FBase = (Parent / ("tarnwick-filelistfuzz-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(FBase + "/site/Siteloom");
    }
    ~TFolders() {
        std::error_code Ignored;
        std::filesystem::remove_all(FBase, Ignored);
    }
    TFolders(const TFolders&) = delete;
    TFolders& operator=(const TFolders&) = delete;

    std::string Site() const { return FBase + "/site/"; }
    std::string Data() const { return FBase + "/site/Siteloom/"; }

private:
    std::string FBase;
};

inline const TFolders& Folders() {
    static const TFolders Instance;
    return Instance;
}

// Where a list's destinations must lie: inside the site folder, or for a
// list without one, relative names that never climb.
inline bool IsInside(const std::string& Destination, const std::string& Site) {
    if (Destination.empty())
        return true;
    if (Site.empty())
        return Destination.front() != '/' && IsPathInsideFolder("/" + Destination, "/");
    return IsPathInsideFolder(Destination, Site);
}

inline std::vector<std::string> Destinations(TDiskFileList& List) {
    std::vector<std::string> Result;
    for (int I = 0; I < List.Count(); ++I)
        Result.push_back(List.GetItem(I)->Destination());
    return Result;
}

} // namespace filelistfuzz

inline std::string FuzzFileList(std::string_view Data) {
    using namespace filelistfuzz;
    const std::string Site = Folders().Site();
    const std::string File = Folders().Data() + "FileList";
    const std::string Again = Folders().Data() + "Again";
    std::ofstream(File + ".dat", std::ios::binary | std::ios::trunc)
        .write(Data.data(), static_cast<std::streamsize>(Data.size()));
    struct TKind {
        std::string Root;
        std::string Site;
    };
    const TKind Kinds[] = {{"", Site}, {"/old/site/", Site}, {Site, Site}, {"", ""}};
    for (const TKind& Kind : Kinds) {
        const std::string Where =
            " (recorded under \"" + Kind.Root + "\", site \"" + Kind.Site + "\")";
        try {
            TDiskFileList List(Kind.Root, Kind.Site);
            List.LoadFromFile(File + ".cfg", nullptr);
            const std::vector<std::string> Read = Destinations(List);
            for (const std::string& Destination : Read)
                if (!IsInside(Destination, Kind.Site))
                    return "a destination outside the site folder: " + Destination + Where;
            List.SaveToFile(Again + ".cfg");
            TDiskFileList Saved(Kind.Root, Kind.Site);
            Saved.LoadFromFile(Again + ".cfg", nullptr);
            const std::vector<std::string> ReadAgain = Destinations(Saved);
            if (ReadAgain.size() != Read.size())
                return "saved and read again, the list has another number of records" + Where;
            for (size_t I = 0; I < Read.size(); ++I)
                if (ReadAgain[I] != Read[I])
                    return "saved and read again, " + Read[I] + " became " + ReadAgain[I] + Where;
        } catch (const std::exception& Error) {
            return std::string("the list raised: ") + Error.what() + Where;
        }
    }
    return {};
}

} // namespace testsupport
