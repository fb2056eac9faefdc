#pragma once

#include "pollview/SurveyConfig.h"

#include <cstddef>
#include <string>

// Sets Config.Version: the version given on the command line when there is
// one; otherwise, by VersionLocation, the version of the settings file
// ("ini_file", "parameters" or empty), the text of a file ("file") or a
// value of the key store ("registry"). Every problem is reported in test
// mode and leaves the version as it was.
void LookUpVersion(TSurveyConfig& Config, TSurveyMessages& Messages);

// Replaces a folder token, a name between two "%" such as "%appdata%", by
// the folder it names (without a closing "/"); the rest of the text keeps
// its case. The names: "appdata" and "local_appdata" (the user's data
// folder), "personal" (the user's documents), "common_appdata" (data for
// all users), "program_files", "program_files_common", "system" and
// "windows". The user's folders are created when missing. A text without
// "%" stays as it is; one with a single "%" stays and is reported as
// "Error in %CSIDL%", an unknown name as "Unknown CSIDL: " and the name. A
// folder that cannot be found (no home folder) leaves the text unchanged.
std::string ExpandFolderToken(const std::string& Text, const TSurveyConfig& Config,
                              TSurveyMessages& Messages);

// The most a version file may hold. A version is a short text: a larger
// file is refused rather than read, so that a wrong file name (a log, a
// device) can neither stall the window nor end up in the address.
constexpr std::size_t MaxVersionFileSize = 4096;
