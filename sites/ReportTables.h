#pragma once

#include "foundation/DateTime.h"
#include "sites/SiteTypes.h"

#include <string>

class TCopyDataFolder;
class TSecretFilter;

class TFileList;

// The texts of the report page's fields (sites/ParseReport.h).

// True when every record of the list has the state Success (also for an
// empty list), but for the program's own requests (IsProgramsOwnRequest).
bool AllFilesFetched(TFileList& FileList);

// The run table: a heading row, then one row for every run of the run list
// file (two lines a run: the date-time as a number of days, the action as a
// number), oldest first. Without that file only the heading row. Raises
// EReportError for a line that is no number.
std::string RunTable(const std::string& RunListFile);

// Adds a run that began at `Began` with `Action` to the end of the copy's
// run list (RunListFileName in its data folder), replacing the file safely.
// False, with nothing changed, when the data folder may not be written or
// the file could not be replaced.
bool AddRunToList(const TCopyDataFolder& Data, TDateTime Began, TSiteAction Action);

// The table of the files the run fetched: a heading row, then one row for
// every record in the state Success that the run took (its continue mark)
// and stored (NewFile), that has a local file, in list order, linking to
// the file and its folder (relative to the page `ReportFile`) and to its
// web address, its secrets masked by `Secrets`. An address longer than
// ShownTextMost is shown shortened and not linked.
std::string FetchedFilesTable(TFileList& FileList, const std::string& ReportFile,
                              const TSecretFilter& Secrets);
