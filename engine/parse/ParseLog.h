#pragma once

#include "platform/AppendFile.h"
#include "sites/CopyPath.h"
#include "sites/SecretFilter.h"

#include <string>
#include <string_view>
#include <vector>

// The log of a site's parse, "Parse.log" in the site's data folder: plain
// lines, the first of which replaces what an earlier parse wrote. Only a site
// whose folder is an absolute path gets one; its data folder is created when
// needed. Writing never fails the parse.
//
// The file is opened once, when the log opens, and only when the data folder
// may be written then (no symbolic link on the way, none at the file's
// name): a data folder that is or became a link gets no log.
//
// No secret reaches the file: every line goes through the site's filter of
// secrets.
class TParseLog {
public:
    TParseLog(const std::string& SiteFolder, TSecretFilter Secrets);
    TParseLog(const TParseLog&) = delete;
    TParseLog& operator=(const TParseLog&) = delete;

    // The file written; empty for a site that gets no log.
    const std::string& FileName() const { return FFileName; }

    // Drops the earlier log and writes the date, the time and "Log file
    // opened".
    void Open();
    void Add(std::string_view Line);
    // Writes the date, the time and " Parsing complete", and closes the file.
    void Close();

private:
    // The date and the time now, with a blank between them.
    static std::string Stamp();
    void Write(std::string_view Line);

    std::string FFileName;
    TCopyDataFolder FData;
    TSecretFilter FSecrets;
    platform::AppendFile FFile;
};
