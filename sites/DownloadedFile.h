#pragma once

#include "sites/FileList.h"

#include "parsing/DocumentKind.h"

#include <atomic>
#include <optional>
#include <string>

class TAbstractStripParser;
class TTypeLocalNames;
class TFolderCheck;

// The developer option "Don't delete temp files": while it is on, a finished
// file keeps its ".temp" copy. Set on the main thread, read by the parse
// thread.
extern std::atomic<bool> DontDeleteTempFiles;

// What finishing a file leaves to do once its rewrite is done; each step
// only when its name is set, in this order.
struct TFileFinish {
    // A copy put in place by renaming MoveFrom to MoveTo in one step.
    std::string MoveFrom;
    std::string MoveTo;
    // The record's file under its old name, deleted when it is there.
    std::string OldFile;
    // A file announced as created (with the Notify option).
    std::string Created;
    // The ".temp" copy, logged and deleted.
    std::string Temp;

    // Raises EInOutError when the rename fails.
    void Complete() const;
};

// How the rewriter reads the file of that local name; none for a file that
// is not rewritten (it is moved into place).
std::optional<TDocumentKind> RewriteKind(const std::string& LocalName);

// Finishes the file of the record at `FileIndex`, which was fetched into
// `Destination` + ".temp" from `PageURL`.
//
// The local name is the record's own, or with `ChangeExtensions` the one
// that fits its type (from `TypeNames` when given, so that it is the name
// every link to the file gets, else `GetLocalFileNameForType`).
//
// A page, script or style sheet (by its local name) is run through
// `Rewriter`: in find mode (`Mode` 0) only to report its links, in rewrite
// mode (1) to write the local copy under the local name, after which its
// ".temp" copy is deleted (unless `DontDeleteTempFiles`). A file flagged
// NoParse, or any file in rewrite mode with `NoReParse`, is not rewritten.
//
// Any other file is moved into place in rewrite mode: its ".temp" copy
// replaces the local name in one step, so the stored copy stays until its
// replacement is there, and a file stored under the old name when the name
// changed is deleted afterwards.
//
// A record without a local file, or a destination outside the site folder,
// is left alone. Errors of the rewriter and of the disk (EInOutError) pass to
// the caller. Folders, when given, remembers the folders already checked over
// the files of one pass. With Deferred, what is left after the rewrite
// (deleting the ".temp" copy, the move into place, the announcement) is not
// done but put there, for the caller to complete.
void FinishDownloadedFile(TFileList& FileList, TAbstractStripParser& Rewriter,
                          const std::string& Destination, const std::string& PageURL, int FileIndex,
                          int Mode, bool ChangeExtensions, bool NoReParse,
                          TTypeLocalNames* TypeNames = nullptr, TFolderCheck* Folders = nullptr,
                          TFileFinish* Deferred = nullptr);

// Brings the stored copy of the record at `FileIndex`, in place under
// `Destination`, up to date with the file list: a page, script or style
// sheet is run through `Rewriter` from the stored copy itself, and written
// only when its text changes (so an unchanged copy keeps its file, date and
// all). With `ChangeExtensions` a copy whose name no longer fits its type
// moves to the name that does. `NoReParse` and a record flagged NoParse
// leave the copy alone. Errors pass to the caller as in
// FinishDownloadedFile; Folders and Deferred as there.
void RefreshStoredFile(TFileList& FileList, TAbstractStripParser& Rewriter,
                       const std::string& Destination, const std::string& PageURL, int FileIndex,
                       bool ChangeExtensions, bool NoReParse, TTypeLocalNames* TypeNames = nullptr,
                       TFolderCheck* Folders = nullptr, TFileFinish* Deferred = nullptr);
