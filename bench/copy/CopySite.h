#pragma once

#include "bench/copy/CopyOptions.h"
#include "bench/copy/ResourceUsage.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// How far a copy got, as the progress line shows it.
struct TCopyProgress {
    double Seconds = 0;
    int FilesDone = 0;   // files of the run with a final result
    int FilesListed = 0; // records in the site's file list
    std::int64_t Bytes = 0;
    bool Parsing = false; // the download is over and the pages are rewritten
    int ParsePercent = 0;
};

// What a copy did.
struct TCopyResult {
    // The run completed and its pages were rewritten.
    bool Copied = false;
    // Why it did not, for the user; empty when it did.
    std::string Failure;
    std::uint8_t EndStatus = 0;
    int Pages = 0;          // pages stored by this run (new or changed)
    int OtherFiles = 0;     // other files stored by this run
    int FilesDone = 0;      // files of the run with a final result, stored or not
    std::int64_t Bytes = 0; // received
    double WallSeconds = 0;
    // Until the last file was fetched; the rest of the wall time went to
    // rewriting the pages and the completion.
    double DownloadSeconds = 0;
    TResourceUsage Usage;
};

// Copies one site with the download engine, from the start until its pages
// are rewritten and its lists and report saved, and keeps the site's
// settings in its own file in the folder so that an update or a
// continuation can follow. Needs a Qt application object on this thread;
// runs the event loop until the copy ends. OnProgress (may be empty) is
// called once a second. When Stop (may be null) becomes true the run is
// paused: what was fetched is rewritten and kept, and a later copy with the
// continue option goes on from there.
TCopyResult CopySite(const TCopyOptions& Options,
                     const std::function<void(const TCopyProgress&)>& OnProgress,
                     const std::atomic<bool>* Stop = nullptr);

// The one-line forms the program prints.
std::string ProgressLine(const TCopyProgress& Progress);
std::string SummaryText(const TCopyResult& Result);
