#include "engine/parse/ParseLog.h"

#include "foundation/DateTime.h"
#include "foundation/DateUtil.h"

#include <filesystem>
#include <system_error>

TParseLog::TParseLog(const std::string& SiteFolder, TSecretFilter Secrets)
    : FData(SiteFolder), FSecrets(std::move(Secrets)) {
    // A folder given as anything but an absolute path (a share or a relative
    // name) gets no log.
    if (!SiteFolder.empty() && SiteFolder.front() == '/')
        FFileName = FData.Path() + "Parse.log";
}

std::string TParseLog::Stamp() {
    const TDateTime When = Now();
    return ShortDateStr(When) + " " + LongTimeStr(When);
}

void TParseLog::Open() {
    if (FFileName.empty() || !FData.MayWrite(FFileName) || !FData.Make())
        return;
    // The first line written replaces the earlier log.
    std::error_code Error;
    std::filesystem::remove(FFileName, Error);
    if (!FFile.Open(FFileName))
        return;
    Write(Stamp() + "Log file opened");
}

void TParseLog::Add(std::string_view Line) {
    if (FFile.IsOpen())
        Write(FSecrets.Apply(Line));
}

void TParseLog::Close() {
    if (!FFile.IsOpen())
        return;
    Write(Stamp() + " Parsing complete");
    FFile.Close();
}

void TParseLog::Write(std::string_view Line) {
    std::string Text(Line);
    Text += "\r\n";
    FFile.Write(Text);
}
