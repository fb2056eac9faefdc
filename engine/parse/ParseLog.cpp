#include "engine/parse/ParseLog.h"

#include "foundation/DateTime.h"
#include "foundation/DateUtil.h"
#include "foundation/FileUtil.h"

#include <filesystem>

TParseLog::TParseLog(const std::string& SiteFolder, TSecretFilter Secrets)
    : FSecrets(std::move(Secrets)) {
    // A folder given as anything but an absolute path (a share or a relative
    // name) gets no log.
    if (!SiteFolder.empty() && SiteFolder.front() == '/')
        FFileName = SiteFolder + "Siteloom/Parse.log";
    FLog.SetCloseAfterWrite(false);
    FLog.SetFileName(FFileName);
}

std::string TParseLog::Stamp() {
    const TDateTime When = Now();
    return ShortDateStr(When) + " " + LongTimeStr(When);
}

void TParseLog::Open() {
    if (FFileName.empty())
        return;
    ForceDirectoriesNotify(std::filesystem::path(FFileName).parent_path().string());
    // The first line written replaces the earlier log.
    FLog.Add(Stamp() + "Log file opened");
}

void TParseLog::Add(std::string_view Line) {
    if (!FFileName.empty())
        FLog.Add(FSecrets.Apply(Line));
}

void TParseLog::Close() {
    if (FFileName.empty())
        return;
    FLog.Add(Stamp() + " Parsing complete");
    FLog.SetFileName("");
}
