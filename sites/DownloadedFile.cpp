#include "sites/DownloadedFile.h"

#include "foundation/FileUtil.h"
#include "foundation/GlobalOptions.h"
#include "foundation/Logging.h"
#include "foundation/UrlAddress.h"
#include "parsing/AbstractStripParser.h"
#include "platform/ByteText.h"
#include "platform/ShellNotify.h"
#include "sites/HeldRecord.h"
#include "sites/LocalName.h"
#include "sites/SiteFolder.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

std::atomic<bool> DontDeleteTempFiles{false};

namespace {

bool EndsWith(std::string_view S, std::string_view Tail) {
    return S.size() >= Tail.size() && S.substr(S.size() - Tail.size()) == Tail;
}

// How the rewriter reads the file of that local name; none for a file that
// is not rewritten.
std::optional<TDocumentKind> RewriteKind(const std::string& LocalName) {
    if (IsHTMLPageURL(LocalName))
        return TAbstractStripParser::KindPage;
    const std::string Lower = platform::AsciiLowerCase(LocalName);
    if (EndsWith(Lower, ".js"))
        return TAbstractStripParser::KindScript;
    if (EndsWith(Lower, ".css"))
        return TAbstractStripParser::KindStyleSheet;
    return std::nullopt;
}

bool IsFileThere(const std::string& Path) {
    std::error_code Error;
    const auto Status = std::filesystem::symlink_status(Path, Error);
    return std::filesystem::exists(Status) && !std::filesystem::is_directory(Status);
}

// Puts the fetched copy in place of the stored one in one step.
void MoveIntoPlace(const std::string& Destination, const std::string& LocalName) {
    const std::string Temp = Destination + ".temp";
    if (std::rename(Temp.c_str(), LocalName.c_str()) != 0)
        throw EInOutError("Cannot rename \"" + Temp + "\" to \"" + LocalName + "\"", errno);
    if (LocalName != Destination && IsFileThere(Destination))
        DeleteFileNotify(Destination);
}

} // namespace

void FinishDownloadedFile(TFileList& FileList, TAbstractStripParser& Rewriter,
                          const std::string& Destination, const std::string& PageURL, int FileIndex,
                          int Mode, bool ChangeExtensions, bool NoReParse,
                          TTypeLocalNames* TypeNames, TFolderCheck* Folders) {
    THeldRecord Item(FileList, FileIndex);
    const std::string Own = LocalFileOf(*Item);
    const bool Inside = Folders != nullptr
                            ? Folders->IsRemovableInside(Destination, FileList.SiteFolder())
                            : IsRemovableInside(Destination, FileList.SiteFolder());
    if (Own.empty() || !Inside) {
        GetLog().Add("No local file for: " + PageURL);
        return;
    }
    std::string LocalName = Own;
    if (ChangeExtensions)
        LocalName =
            TypeNames != nullptr ? TypeNames->LocalName(*Item) : GetLocalFileNameForType(&*Item);

    const bool Rewrite = Mode == TAbstractStripParser::ModeRewrite;
    const std::optional<TDocumentKind> Kind = RewriteKind(LocalName);
    if (!(Rewrite && NoReParse) && (Item->FileFlags() & TFileFlag::NoParse) == 0 && Kind) {
        Rewriter.Parse(Mode, Destination + ".temp", LocalName, PageURL, FileIndex, *Kind);
        if (!Rewrite)
            return;
        if (Notify)
            platform::NotifyShellChange(platform::ShellChange::ItemCreated, Destination);
        if (!DontDeleteTempFiles) {
            GetLog().Add("Delete: " + Destination + ".temp");
            DeleteFileNotify(Destination + ".temp");
        }
        return;
    }
    if (!Rewrite)
        return;
    MoveIntoPlace(Destination, LocalName);
    if (Notify)
        platform::NotifyShellChange(platform::ShellChange::ItemCreated, LocalName);
}
