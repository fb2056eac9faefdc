#pragma once

#include "foundation/Exception.h"
#include "sites/CopyLock.h"
#include "sites/CopyPath.h"
#include "sites/LogSecrets.h"

#include <string>
#include <string_view>

class TSite;

// A site that cannot be worked on now: it is being worked on already.
class ESiteWorkError : public Exception {
public:
    using Exception::Exception;
};

// A site being worked on: a download with its parse and completion, or a
// re-processing of its stored copy. Both hold one for as long as they work,
// so that neither can forget a guard:
// - the site's Running flag is set for the length of the work, so the site
//   is neither started, re-processed nor deleted meanwhile;
// - the copy's lock (TCopyLock) is held, so no other process works on the
//   copy meanwhile;
// - the site's secrets (its login's password, the values its web actions
//   type) are kept out of the event log;
// - every data file of the copy is opened through the data-folder judge
//   (Data), made again at each file, so that a data folder that is, or
//   becomes, a symbolic link is never written through.
//
// Main thread only, but for Data, which any thread may copy and use.
class TSiteWork {
public:
    // Takes the site: raises ESiteWorkError for a site whose Running flag
    // is set or whose copy another process works on, and EDataFolderError for one whose data folder
    // is no folder of the copy; nothing is changed then.
    explicit TSiteWork(TSite& Site);
    // Lets the site go when that was not done before.
    ~TSiteWork();
    TSiteWork(const TSiteWork&) = delete;
    TSiteWork& operator=(const TSiteWork&) = delete;

    TSite& Site() const { return FSite; }
    // The site folder as the work began.
    const std::string& Folder() const { return FData.SiteFolder(); }
    const TCopyDataFolder& Data() const { return FData; }
    // The full name of a data file, judged now (TCopyDataFolder::File).
    std::string DataFile(std::string_view Name) const { return FData.File(Name); }

    // Clears the site's Running flag before the work object ends (a run's
    // completion, after which the site may be started anew). The secrets
    // stay out of the log and the judge stays in force until the end.
    void LetGo();
    // The site's Running flag is the work's.
    bool Holds() const { return FHolds; }

private:
    TSite& FSite;
    TCopyDataFolder FData;
    TCopyLock FLock;
    TLogSecrets FSecrets;
    bool FHolds = true;
};
