#pragma once

#include "engine/parse/SiteParse.h"
#include "sites/DiskFileList.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// The stored site of the parse tests (tests/data/engine/parse-site/): "site/"
// is a copy of http://site.test/ as a run leaves it for its parse, after an
// earlier parse of it stopped at record 6; "expected/" is the same folder
// after its parse, with its file list saved and the site folder in Parse.log
// written "<site>/".
std::string ParseFixture();

// Copies the files and folders below From into To (both ending in "/").
void CopyTree(const std::string& From, const std::string& To);

// Every file below Folder by its path relative to Folder, with its bytes; an
// empty folder is listed by its path and "/", with no bytes.
std::map<std::string, std::string> ReadTree(const std::string& Folder);

// ReadTree of a copy without what tells one parse of it from another: its
// log, the backup of its file list, and the pages' links kept for the next
// parse (which name inodes and times).
std::map<std::string, std::string> ParsedCopy(const std::string& Folder);

// The file names of which A and B hold different bytes, or which only one of
// them holds.
std::vector<std::string> DifferentFiles(const std::map<std::string, std::string>& A,
                                        const std::map<std::string, std::string>& B);

// The fixture site's values, for its copy in Folder: http://site.test/, the
// parse resuming at record 6, the login form's fields, the program's pages of
// the source tree, the dial-protection level of the option now.
TSiteParseSettings FixtureSettings(const std::string& Folder);

// The site's file list, read from its data folder.
std::unique_ptr<TDiskFileList> LoadFileList(const std::string& Folder);

// Records what a parse reports; Stop, when set, is asked after every step
// and stops the job when it answers true.
class TRecordedProgress : public TParseProgress {
public:
    explicit TRecordedProgress(TSiteData* Job = nullptr) : FJob(Job) {}

    void Begin() override;
    void Advance(int Percent) override;
    void End() override;

    // "begin", each percent, "end".
    std::vector<std::string> Steps;
    std::function<bool(int Advances)> Stop;

private:
    TSiteData* FJob;
    int FAdvances = 0;
};

// Parses the site in Folder with Settings (NextToParse as given) for a run
// of Action and saves its file list as the run's completion does; Stop as
// in TRecordedProgress.
TSiteParseResult ParseFolder(const std::string& Folder, const TSiteParseSettings& Settings,
                             std::function<bool(int Advances)> Stop = {},
                             TSiteAction Action = TSiteAction::ContinueStrip);

// Parses the site in Folder for an update with Settings from the list's
// start; the number of pages kept without being read.
std::int64_t ParseUpdate(const std::string& Folder, TSiteParseSettings Settings);

} // namespace testsupport
