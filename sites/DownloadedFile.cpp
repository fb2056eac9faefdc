/*
 * Turns a fetched ".temp" copy, or a copy already stored, into the site's local file. Both entry
 * points settle the name through FinishedName, then RewriteKind decides between a run through the
 * rewriter and a plain rename. What must follow is gathered in a TFileFinish, which Finish
 * completes at once or hands to the caller. The steps are reached only when the rewriter did not
 * throw, so its errors leave the files they would move or delete in place.
 */
#include "sites/DownloadedFile.h"

#include "foundation/FileUtil.h"
#include "foundation/GlobalOptions.h"
#include "foundation/Logging.h"
#include "foundation/UrlAddress.h"
#include "parsing/AbstractStripParser.h"
#include "platform/ByteText.h"
#include "platform/ShellNotify.h"
#include "sites/CopyPath.h"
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

// The size test must come first: for "a" and ".js" the subtraction 1 - 3 would wrap around and
// substr would throw.
bool EndsWith(std::string_view S, std::string_view Tail) {
    return S.size() >= Tail.size() && S.substr(S.size() - Tail.size()) == Tail;
}

// The name the record's file has: its own, or with ChangeExtensions the one
// that fits its type. Empty for a record without a local file in the site,
// or one the copy may not write (through a symbolic link, in the data
// folder).
std::string FinishedName(TFileList& FileList, PFileData& Item, const std::string& Destination,
                         bool ChangeExtensions, TTypeLocalNames* TypeNames, TFolderCheck* Folders) {
    const std::string Own = LocalFileOf(Item);
    const bool May = Folders != nullptr ? Folders->MayStoreRecordFile(Item, FileList.SiteFolder())
                                        : MayStoreRecordFile(Item, FileList.SiteFolder());
    // The record must still name the very file the caller is finishing; if its destination has
    // changed since, the result is empty and the callers leave the file alone.
    if (Own.empty() || Own != Destination || !May)
        return {};
    if (!ChangeExtensions)
        return Own;
    std::string Name =
        TypeNames != nullptr ? TypeNames->LocalName(Item) : GetLocalFileNameForType(&Item);
    // Own has passed its check above, so only a name that differs from it needs one of its own.
    return Name == Own || MayBeSiteFile(Name, FileList.SiteFolder()) ? Name : std::string();
}

} // namespace

// The page test comes first and gets the name as it is; the script and style sheet tests ignore
// ASCII case, so "MENU.JS" is a script.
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

// The order protects the stored copy: a failed rename throws before any deletion, so the old file
// and the ".temp" copy both stay. With no name set, nothing happens.
void TFileFinish::Complete() const {
    if (!MoveFrom.empty() && std::rename(MoveFrom.c_str(), MoveTo.c_str()) != 0)
        throw EInOutError("Cannot rename \"" + MoveFrom + "\" to \"" + MoveTo + "\"", errno);
    if (!OldFile.empty() && IsFileThere(OldFile))
        DeleteFileNotify(OldFile);
    if (!Created.empty() && Notify)
        platform::NotifyShellChange(platform::ShellChange::ItemCreated, Created);
    if (!Temp.empty()) {
        GetLog().Add("Delete: " + Temp);
        DeleteFileNotify(Temp);
    }
}

namespace {

// Puts the copy From in place under LocalName in one step; a stored copy
// under the record's old name (Destination) goes.
void MoveIntoPlace(TFileFinish& Finish, const std::string& From, const std::string& Destination,
                   const std::string& LocalName) {
    // Only records the names; Complete does the work. With From "a.php.temp", Destination "a.php"
    // and LocalName "a.gif", the temp copy becomes a.gif and a.php is deleted afterwards.
    Finish.MoveFrom = From;
    Finish.MoveTo = LocalName;
    if (LocalName != Destination)
        Finish.OldFile = Destination;
}

// Does the steps now, or leaves them to the caller in Deferred.
void Finish(TFileFinish&& Steps, TFileFinish* Deferred) {
    // Overwrites the whole of Deferred, so steps still waiting in it from an earlier file would be
    // lost; complete them before reusing it.
    if (Deferred != nullptr)
        *Deferred = std::move(Steps);
    else
        Steps.Complete();
}

} // namespace

void FinishDownloadedFile(TFileList& FileList, TAbstractStripParser& Rewriter,
                          const std::string& Destination, const std::string& PageURL, int FileIndex,
                          int Mode, bool ChangeExtensions, bool NoReParse,
                          TTypeLocalNames* TypeNames, TFolderCheck* Folders,
                          TFileFinish* Deferred) {
    THeldRecord Item(FileList, FileIndex);
    const std::string LocalName =
        FinishedName(FileList, *Item, Destination, ChangeExtensions, TypeNames, Folders);
    // This early return, like those in find mode, does not touch Deferred, so the caller should
    // pass in an empty one.
    if (LocalName.empty()) {
        GetLog().Add("No local file for: " + PageURL);
        return;
    }

    const bool Rewrite = Mode == TAbstractStripParser::ModeRewrite;
    const std::optional<TDocumentKind> Kind = RewriteKind(LocalName);
    TFileFinish Steps;
    // NoReParse counts only in rewrite mode: in find mode the document is still parsed for its
    // links. The NoParse flag stops both modes.
    if (!(Rewrite && NoReParse) && (Item->FileFlags() & TFileFlag::NoParse) == 0 && Kind) {
        Rewriter.Parse(Mode, Destination + ".temp", LocalName, PageURL, FileIndex, *Kind);
        // Find mode leaves no steps behind, and the ".temp" copy stays on disk.
        if (!Rewrite)
            return;
        Steps.Created = Destination;
        if (!DontDeleteTempFiles)
            Steps.Temp = Destination + ".temp";
        Finish(std::move(Steps), Deferred);
        return;
    }
    // Reached in find mode by files that are not parsed; they have no links to report and are not
    // moved yet.
    if (!Rewrite)
        return;
    MoveIntoPlace(Steps, Destination + ".temp", Destination, LocalName);
    Steps.Created = LocalName;
    Finish(std::move(Steps), Deferred);
}

void RefreshStoredFile(TFileList& FileList, TAbstractStripParser& Rewriter,
                       const std::string& Destination, const std::string& PageURL, int FileIndex,
                       bool ChangeExtensions, bool NoReParse, TTypeLocalNames* TypeNames,
                       TFolderCheck* Folders, TFileFinish* Deferred) {
    THeldRecord Item(FileList, FileIndex);
    const std::string LocalName =
        FinishedName(FileList, *Item, Destination, ChangeExtensions, TypeNames, Folders);
    // NoReParse and NoParse also hold back the renaming here, even when ChangeExtensions gives
    // another name.
    if (LocalName.empty() || NoReParse || (Item->FileFlags() & TFileFlag::NoParse) != 0)
        return;
    TFileFinish Steps;
    if (const std::optional<TDocumentKind> Kind = RewriteKind(LocalName)) {
        // The rewriter reads the whole copy before it writes, and replaces
        // the file in one step only when the text differs.
        Rewriter.Parse(TAbstractStripParser::ModeRewrite, Destination, LocalName, PageURL,
                       FileIndex, *Kind);
        // The parse was given LocalName as its target, so the copy under the former name goes only
        // once that call has returned.
        if (LocalName != Destination)
            Steps.OldFile = Destination;
    } else if (LocalName != Destination) {
        // Source and old name are the same file here, so the rename already takes it away and the
        // IsFileThere test in Complete keeps the deletion from running on a missing file.
        MoveIntoPlace(Steps, Destination, Destination, LocalName);
    }
    Finish(std::move(Steps), Deferred);
}
