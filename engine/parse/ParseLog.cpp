#include "engine/parse/ParseLog.h"

#include "foundation/DateTime.h"
#include "foundation/DateUtil.h"
#include "foundation/FileUtil.h"
#include "parsing/FormEncoding.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr std::string_view Mask = "*****";

bool EndsAddress(char C) {
    return static_cast<unsigned char>(C) <= 32;
}

bool EndsUser(char C) {
    return C == '/' || C == '?' || C == '#' || C == '@' || C == '\\' || EndsAddress(C);
}

// Text with the password of each "user:password@" masked. The user part runs
// back from the "@" to the nearest character that cannot stand in it.
std::string WithoutPasswords(std::string_view Text) {
    std::string Out;
    std::size_t Copied = 0;
    for (std::size_t At = Text.find('@'); At != std::string_view::npos;
         At = Text.find('@', At + 1)) {
        std::size_t Start = At;
        while (Start > Copied && !EndsUser(Text[Start - 1]))
            --Start;
        const std::size_t Colon = Text.substr(Start, At - Start).find(':');
        if (Colon == std::string_view::npos || Start + Colon + 1 == At)
            continue;
        Out.append(Text.substr(Copied, Start + Colon + 1 - Copied));
        Out.append(Mask);
        Copied = At;
    }
    Out.append(Text.substr(Copied));
    return Out;
}

// Text with the values of the named fields masked in every query.
std::string WithoutFieldValues(std::string_view Text, const std::vector<std::string>& Fields) {
    std::string Out;
    std::size_t Copied = 0;
    for (std::size_t Query = Text.find('?'); Query != std::string_view::npos;
         Query = Text.find('?', Query + 1)) {
        std::size_t End = Query + 1;
        while (End < Text.size() && Text[End] != '#' && !EndsAddress(Text[End]))
            ++End;
        for (std::size_t Field = Query + 1; Field < End;) {
            std::size_t Next = Text.find('&', Field);
            if (Next == std::string_view::npos || Next > End)
                Next = End;
            const std::size_t Equals = Text.find('=', Field);
            if (Equals < Next && Equals + 1 < Next &&
                std::find(Fields.begin(), Fields.end(),
                          FormURLDecode(Text.substr(Field, Equals - Field))) != Fields.end()) {
                Out.append(Text.substr(Copied, Equals + 1 - Copied));
                Out.append(Mask);
                Copied = Next;
            }
            Field = Next + 1;
        }
        Query = End - 1;
    }
    Out.append(Text.substr(Copied));
    return Out;
}

} // namespace

std::string WithoutSecrets(std::string_view Text, const std::vector<std::string>& FormFields) {
    const std::string Clean = WithoutPasswords(Text);
    if (FormFields.empty())
        return Clean;
    return WithoutFieldValues(Clean, FormFields);
}

TParseLog::TParseLog(const std::string& SiteFolder, std::vector<std::string> FormFields)
    : FFormFields(std::move(FormFields)) {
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
        FLog.Add(WithoutSecrets(Line, FFormFields));
}

void TParseLog::Close() {
    if (FFileName.empty())
        return;
    FLog.Add(Stamp() + " Parsing complete");
    FLog.SetFileName("");
}
