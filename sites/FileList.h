#pragma once

#include "sites/FileData.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class TFileList;

// Raised with the list as sender when a load has ended.
using TFileListEvent = std::function<void(TFileList* Sender)>;

// The records of one site run, one per file it knows of, in the order they
// were found. Records are handed out as handles (`PFileData`) and found by
// request (address and post data) or by local file name.
//
// Destinations are stored relative to the site folder, or, in a list read
// from a file that recorded absolute paths, as those paths; a site that was
// moved finds its files under its new folder (`Destination`).
class TFileList {
public:
    TFileList(std::string RootFolder, std::string SiteFolder);
    virtual ~TFileList() = default;
    TFileList(const TFileList&) = delete;
    TFileList& operator=(const TFileList&) = delete;

    // The stored destinations are absolute paths.
    bool AbsolutePaths() const { return FAbsolutePaths; }
    void SetAbsolutePaths(bool Value) { FAbsolutePaths = Value; }
    // The folder under which absolute destinations were recorded; empty when
    // the site was never moved.
    const std::string& RootFolder() const { return FRootFolder; }
    // The site's current folder.
    const std::string& SiteFolder() const { return FSiteFolder; }
    // Handles alive.
    int HandleCount() const { return FHandleCount; }

    // Values never written to the file in the clear (a password that a
    // request of the list sends in its address or post data): a value of
    // the query or the post data that is one of them is written as "***".
    void AddSecretValue(std::string Value);
    std::vector<std::string> SecretValues() const;

    virtual int Count() = 0;
    // Indexes the record by its request and by its full destination, each
    // only when that key is not there yet.
    virtual void IndexRecord(PFileData& Item) = 0;
    // A handle on the record at Position (or the no-record handle for -2);
    // raises EListError for any other position outside the list.
    virtual std::unique_ptr<PFileData> GetItem(int Position) = 0;
    // The position indexed under the request key of URL and PostData; -1
    // when none.
    virtual int IndexOfRequestKey(std::string_view URL, std::string_view PostData) = 0;
    virtual void Clear() = 0;
    // Appends an empty record, not indexed, and gives a handle on it.
    virtual std::unique_ptr<PFileData> NewItem() = 0;
    // The position indexed under the full local file name; -1 when none.
    virtual int IndexOfDestination(std::string_view LocalFileName) = 0;
    // The record at Position gives up its local name (a first address that
    // redirects has no file of its own): it keeps no destination and leaves
    // the destination index, so that the next file may take the name.
    virtual void ReleaseDestination(int Position) = 0;
    // Frees the handle (an empty one is allowed).
    virtual void ReleaseItem(std::unique_ptr<PFileData>& Item) = 0;
    virtual void LoadFromFile(const std::string& FileName, TFileListEvent OnLoaded) = 0;
    // Waits until a load running in the background has finished.
    virtual void WaitForLoad() {}
    virtual void SaveToFile(const std::string& FileName) = 0;

    // Adds, fills and indexes a new record as one step and gives its
    // position: Status NewWaiting, no retries, no date, size -1, no
    // redirects, not on disk, the destination converted.
    int AddFile(std::string URL, std::string PostData, const std::string& Destination,
                std::int32_t Level, std::int32_t ServerHops, std::int32_t SubServerLevel,
                std::int32_t Referer, std::string DLActionName, TFileFlags Flags);
    // Gives the record the initial values of TFileRecord.
    void InitRecord(PFileData& Item);
    // The position of the request of URL (cut at its first "#") and
    // PostData, ignoring case; -1 when none.
    int IndexOfRequest(std::string_view URL, std::string_view PostData);
    // Handles of IndexOfRequest and IndexOfDestination; empty when -1.
    std::unique_ptr<PFileData> FindRequest(std::string_view URL, std::string_view PostData);
    std::unique_ptr<PFileData> FindByDestination(std::string_view LocalFileName);
    // The handle of the record at which the redirect chain of Item ends,
    // Item itself when it redirects nowhere and holds a stored file; empty
    // when the chain ends nowhere or is longer than 100 steps.
    std::unique_ptr<PFileData> ResolveRedirect(std::unique_ptr<PFileData> Item);
    // Whether the record at Position is reached from the first record
    // through at most 100 redirects.
    bool IsRedirectFromFirst(int Position);
    // The local file name of the site's first page; empty when none.
    std::string GetRootFileName();
    // The next (previous) downloaded start page after (before) Position;
    // -1 when none. A Position of -1 makes FindPreviousRootFile start at the
    // last record.
    int FindNextRootFile(int Position);
    int FindPreviousRootFile(int Position);

protected:
    // Appends Record and indexes it under its own position, all under the
    // list's lock; gives the position.
    virtual int AddRecord(TFileRecord Record) = 0;

    // The full local path of a stored destination, and back. A folder's
    // length is cut off a path only where the path begins with that folder;
    // no destination (empty) reads as the site folder.
    std::string FullDestination(const std::string& Stored) const;
    std::string StoredDestinationOf(const std::string& Full) const;
    // The stored destination as written to the file: relative to the folder
    // it was recorded under, or to the site folder.
    std::string RelativeDestination(const std::string& Stored) const;
    // Whether the full local path of a stored destination read from a file
    // lies inside the site folder.
    bool DestinationInsideSite(const std::string& Stored) const;
    // The same two as the list reads them with absolute paths or without.
    std::string FullDestinationAs(const std::string& Stored, bool Absolute) const;
    bool DestinationInsideSiteAs(const std::string& Stored, bool Absolute) const;

    friend class TTextFileData;
    std::atomic<int> FHandleCount{0};

private:
    std::atomic<bool> FAbsolutePaths{false};
    // Added on the main thread while a save may run on another.
    mutable std::mutex FSecretLock;
    std::vector<std::string> FSecretValues;
    const std::string FRootFolder;
    const std::string FSiteFolder;
};
