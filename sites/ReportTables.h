#pragma once

#include <string>

class TSecretFilter;

class TFileList;

// The texts of the report page's fields (sites/ParseReport.h).

// True when every record of the list has the state Success (also for an
// empty list), but for the names from scripts that the site did not have.
bool AllFilesFetched(TFileList& FileList);

// The run table: a heading row, then one row per run for up to RunCount runs
// of the run list file (two lines a run: the date-time as a number of days,
// the action as a number). Without that file only the heading row. Raises
// EReportError for a line that is no number.
std::string RunTable(const std::string& RunListFile, int RunCount);

// The table of the fetched files: a heading row, then one row for every
// record in the state Success that has a local file, in list order, linking
// to the file and its folder (relative to the page `ReportFile`) and to its
// web address, its secrets masked by `Secrets`.
std::string FetchedFilesTable(TFileList& FileList, const std::string& ReportFile,
                              const TSecretFilter& Secrets);
