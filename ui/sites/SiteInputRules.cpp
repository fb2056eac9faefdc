#include "ui/sites/SiteInputRules.h"

#include "foundation/FileUtil.h"
#include "foundation/GlobalLocations.h"
#include "foundation/GlobalOptions.h"
#include "foundation/PathNames.h"
#include "platform/ByteText.h"
#include "platform/UserFolders.h"
#include "sites/Site.h"
#include "sites/SiteList.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string_view>

namespace fs = std::filesystem;

namespace {

bool IsSchemeChar(char C) {
    return std::isalnum(static_cast<unsigned char>(C)) != 0 || C == '+' || C == '-' || C == '.';
}

bool AllDigits(std::string_view Text) {
    if (Text.empty())
        return false;
    for (const char C : Text)
        if (std::isdigit(static_cast<unsigned char>(C)) == 0)
            return false;
    return true;
}

// The scheme the address names ("htp" for "htp:/bad"); empty for a bare
// host such as "example.com" or "example.com:8080/a".
std::string SchemeOf(const std::string& Text) {
    const std::size_t Colon = Text.find(':');
    if (Colon == std::string::npos || Colon == 0 ||
        std::isalpha(static_cast<unsigned char>(Text[0])) == 0)
        return {};
    for (std::size_t I = 0; I < Colon; ++I)
        if (!IsSchemeChar(Text[I]))
            return {};
    if (Text.compare(Colon, 3, "://") != 0) {
        // "host:8080/..." is a host with a port, not a scheme.
        std::string_view Rest = std::string_view(Text).substr(Colon + 1);
        Rest = Rest.substr(0, Rest.find_first_of("/?#"));
        if (AllDigits(Rest))
            return {};
    }
    return Text.substr(0, Colon);
}

// The host of "scheme://[user@]host[:port]/...": what lies between the
// "//" and the path, without the login and the port.
std::string HostOf(std::string_view AfterSlashes) {
    std::string_view Authority = AfterSlashes.substr(0, AfterSlashes.find_first_of("/?#\\"));
    const std::size_t At = Authority.rfind('@');
    if (At != std::string_view::npos)
        Authority.remove_prefix(At + 1);
    if (!Authority.empty() && Authority.front() == '[')
        return std::string(Authority.substr(0, Authority.find(']') + 1));
    return std::string(Authority.substr(0, Authority.find(':')));
}

bool HostHasBadChars(const std::string& Host) {
    for (const char C : Host) {
        if (platform::IsBlankOrControl(C) || C == '"' || C == '<' || C == '>' || C == '%' ||
            C == '^' || C == '`' || C == '{' || C == '}' || C == '|')
            return true;
    }
    return false;
}

// A folder as a path without the slashes at its end ("/" stays "/").
std::string Plain(const std::string& Folder) {
    std::string Result = Folder;
    while (Result.size() > 1 && Result.back() == '/')
        Result.pop_back();
    return Result;
}

bool SameOrInside(const std::string& Folder, const std::string& Base) {
    const std::string B = Plain(Base);
    if (B.empty() || B == "/")
        return false;
    const std::string F = Plain(Folder);
    return F == B || F.rfind(B + "/", 0) == 0;
}

bool IsEmptyFolder(const std::string& Folder) {
    std::error_code Error;
    return fs::is_directory(Folder, Error) && fs::is_empty(Folder, Error) && !Error;
}

// True when a site of Sites other than Self matches.
bool OtherSiteHas(const TSiteList* Sites, const TSite* Self,
                  const std::function<bool(const TSite&)>& Matches) {
    if (Sites == nullptr)
        return false;
    for (int Index = 0; Index < Sites->Count(); ++Index) {
        const TSite* Site = Sites->Sites(Index);
        if (Site != nullptr && Site != Self && Matches(*Site))
            return true;
    }
    return false;
}

} // namespace

TStartAddress CheckStartAddress(const std::string& Typed) {
    TStartAddress Result;
    Result.Address = std::string(platform::TrimBlankOrControl(Typed));
    const std::string Scheme = SchemeOf(Result.Address);
    if (Scheme.empty()) {
        if (Result.Address.rfind("//", 0) == 0)
            Result.Address.erase(0, 2);
        Result.Address.insert(0, "http://");
    } else if (!platform::AsciiSameText(Scheme, "http") &&
               !platform::AsciiSameText(Scheme, "https")) {
        Result.Problem = "Only web addresses can be downloaded: the address must begin with "
                         "http:// or https://, and \"" +
                         Scheme + ":\" is not a web address.";
        return Result;
    } else if (Result.Address.compare(Scheme.size(), 3, "://") != 0) {
        Result.Problem = "The address must have \"//\" and a server name after \"" + Scheme +
                         ":\", as in " + Scheme + "://www.example.com/";
        return Result;
    }
    const std::size_t Start = Result.Address.find("://") + 3;
    const std::string Host = HostOf(std::string_view(Result.Address).substr(Start));
    if (Host.empty() || Host == "[]")
        Result.Problem = "The address has no server name: enter it as in http://www.example.com/";
    else if (HostHasBadChars(Host))
        Result.Problem =
            "The server name \"" + Host + "\" contains characters that are not allowed";
    return Result;
}

std::string FolderProblem(const std::string& Folder, bool Placing) {
    if (!IsValidPath(Folder))
        return "The folder name contains illegal characters";
    if (Folder.empty())
        return "You must enter a folder for the site";
    if (!Placing)
        return {};
    // A relative folder would be taken relative to wherever the program
    // happens to run.
    if (Folder.front() != '/')
        return "The folder must be a full path, starting with /";
    // Deleting the copy's files later empties its folder: never one that
    // holds the whole disk, the user's own files or the program's data.
    if (Plain(Folder) == "/")
        return "A site cannot be copied into the root folder \"/\": choose a folder of its own "
               "for it";
    const std::string Home = platform::HomeFolder();
    if (!Home.empty() && Plain(Home) != "/" && Plain(Folder) == Plain(Home))
        return "A site cannot be copied into your home folder itself: choose a folder of its "
               "own for it";
    if (SameOrInside(Folder, ::DataFolder))
        return "A site cannot be copied into the program's data folder \"" + Plain(::DataFolder) +
               "\": choose another folder";
    return {};
}

std::string ImportFolderProblem(const std::string& Folder) {
    if (std::string Problem = FolderProblem(Folder); !Problem.empty())
        return Problem;
    std::error_code Error;
    if (!fs::is_directory(Folder, Error))
        return "The folder \"" + Plain(Folder) +
               "\" does not exist: choose the folder that holds the downloaded site";
    // The first file found is enough. Links are no files of a site, and the
    // data folder counts only for the file list of a copy made here.
    const std::string Base = Plain(Folder) + "/";
    if (fs::is_regular_file(Base + "Siteloom/FileList.dat", Error) ||
        fs::is_regular_file(Base + "Siteloom/FileList.cfg", Error))
        return {};
    fs::recursive_directory_iterator Entry(Base, fs::directory_options::skip_permission_denied,
                                           Error);
    for (const fs::recursive_directory_iterator End; !Error && Entry != End;
         Entry.increment(Error)) {
        if (Entry.depth() == 0 && Entry->path().filename() == "Siteloom") {
            Entry.disable_recursion_pending();
            continue;
        }
        if (Entry->is_regular_file(Error) && !Entry->is_symlink(Error))
            return {};
    }
    return "The folder \"" + Plain(Folder) + "\" holds no files to import";
}

std::string SiteFolderFor(const std::string& Name, bool Unique, const TSiteList* Sites,
                          const TSite* Self) {
    if (DefaultRoot.empty() || Name.empty())
        return {};
    std::string Folder = DefaultRoot;
    if (Folder.back() != '/')
        Folder += '/';
    // The name is one folder, and reads as the name: a "/" would nest
    // folders, and the stored-file rule would write a ":" (of a host's
    // port) as its hexadecimal digits, "127.0.0.13A8080" reading as another
    // address. The name is made valid before it is looked for: the folder
    // looked at is the one proposed.
    std::string Readable = Name;
    std::replace_if(
        Readable.begin(), Readable.end(), [](char C) { return C == '/' || C == ':' || C == '\\'; },
        '_');
    if (Readable == "." || Readable == "..")
        Readable = "_";
    Folder = Plain(MakeValidFileName(Folder + Readable));
    if (!Unique)
        return Folder;
    // A folder of that name that holds nothing yet is as good as a new one,
    // unless another site copies into it (or will, once its download starts).
    return NumberedWhileTaken(Folder, [&](const std::string& Candidate) {
        std::error_code Error;
        return (fs::exists(Candidate, Error) && !IsEmptyFolder(Candidate)) ||
               OtherSiteHas(Sites, Self, [&](const TSite& Site) {
                   return !Site.Folder().empty() && Plain(Site.Folder()) == Candidate;
               });
    });
}

std::string UniqueSiteName(const std::string& Name, const TSiteList* Sites, const TSite* Self) {
    if (Name.empty())
        return Name;
    return NumberedWhileTaken(Name, [&](const std::string& Candidate) {
        return OtherSiteHas(Sites, Self,
                            [&](const TSite& Site) { return Site.Name() == Candidate; });
    });
}

const TSiteList* ListOf(const TSite& Site) {
    return dynamic_cast<const TSiteList*>(Site.Owner());
}
