#pragma once

#include "sites/SecretFilter.h"
#include "sites/SiteTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TFileList;
class TRunRewrite;
class TSite;

// What the parse of a site reads, copied on the main thread when the job is
// queued: the parse thread never reads the site record or the program's
// options, which the main thread may change while it works.
struct TSiteParseSettings {
    // Shown while the site is parsed.
    std::string Name;
    // The site folder, ending in "/".
    std::string Folder;
    std::string RemoteRoot;
    // The site's first start address; empty when it has none.
    std::string StartURL;
    bool RewriteHTTPS = false;
    bool IgnoreQuery = false;
    bool ChangeExtensions = false;
    bool NoReParse = false;
    // Where an interrupted parse of the site stopped.
    std::int32_t NextToParse = 0;
    // The site's secrets, which never reach the parse log.
    TSecretFilter Secrets;

    // The program's options that the parse reads.
    bool UseFastStripParser = true;
    // The dial-protection level pages are written with.
    std::int32_t DialProtection = 0;
    bool Notify = false;
    bool DontDeleteTempFiles = false;
    // The program's own pages ("html/" beside the program), from which the
    // page that protected links lead to is copied.
    std::string ProgramPages;
    // Threads that rewrite the pages; 0 for one per hardware thread, at
    // least 2 and at most 4.
    int Workers = 0;

    // The copy of the site's values and of the options as they are now; main
    // thread only.
    static TSiteParseSettings Of(const TSite& Site);

    // The site's data folder: the site folder followed by "Siteloom/".
    std::string DataFolder() const { return Folder + "Siteloom/"; }
    // The address the site folder mirrors, from which the local names of
    // links are made: the remote root, else the first start address (with
    // "http://" put in front when it holds no ":").
    std::string RewriterRemoteRoot() const;
};

// What a parse produces for its site, applied to the site record on the main
// thread when the job's completion arrives there.
struct TSiteParseResult {
    // 0, or 11 when a file could not be parsed.
    std::uint8_t ParseErrorStatus = 0;
    // Where the next parse of the site starts (0 when this one went through).
    std::int32_t NextToParse = 0;
    // The parse stopped before the end of the list.
    bool Stopped = false;

    bool operator==(const TSiteParseResult&) const = default;
};

// One parse job: the files of a site run that the parse thread rewrites.
class TSiteData {
public:
    // Settings is the copy of the site's values the job works with.
    TSiteData(TSite* Site, TFileList& FileList, TSiteAction Action, std::uint64_t RunId,
              TSiteParseSettings Settings);
    // The same with the copy taken from Site now; main thread only.
    TSiteData(TSite& Site, TFileList& FileList, TSiteAction Action, std::uint64_t RunId);
    TSiteData(const TSiteData&) = delete;
    TSiteData& operator=(const TSiteData&) = delete;

    // The site the job belongs to: only compared and handed back on the main
    // thread, never read by the parse thread. May be null.
    TSite* const Site;
    // The run's file list, which guards every access with its own lock; it
    // lives until the job's completion has reached the main thread.
    TFileList& FileList;
    const TSiteAction Action;
    // Numbers the run, so that the messages of a job whose run is over can
    // be told apart and dropped.
    const std::uint64_t RunId;
    const TSiteParseSettings Settings;
    // Set by the owner to stop the job after the file in hand.
    std::atomic<bool> Abort{false};
    // Folders of the copy the parse looked at on the disk (to see that none
    // is a symbolic link); each folder once however many files lie below.
    std::int64_t FolderLooks = 0;
    // Stored pages an update left as they were without reading them: their
    // files and their links' answers were those of the rewrite that wrote
    // them.
    std::int64_t PagesKept = 0;
    // The pages the run rewrote while it fetched (may be null): the parse
    // waits for those in hand first, and checks each instead of reading it
    // again.
    std::shared_ptr<TRunRewrite> Rewritten;
};
