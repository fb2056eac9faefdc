/*
 * Keeps a newest-first list of recent site runs and steps through it in both directions. In memory
 * an entry holds only the site's number, so lookups go through the site list and an entry can
 * outlive its site. On disk the folder stands in for the number: SaveToFile writes it and ReadLine
 * turns it back into the number the site has now. The constructor loads and the destructor saves,
 * so the site list has to be filled before the history is made and must still exist when it is
 * destroyed.
 */
#include "sites/SiteHistory.h"

#include "foundation/Logging.h"
#include "foundation/StringUtil.h"
#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "sites/ScheduleList.h"
#include "sites/SiteList.h"
#include "sites/SiteTagValues.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace {

// Both directions use this table, so a stored word reads back as the same outcome. A word that is
// changed here is no longer recognised in existing files: ReadLine then takes it for the date, the
// folder comes out wrong and the entry is dropped when no site matches.
constexpr std::pair<TRunOutcome, std::string_view> OutcomeNames[] = {
    {TRunOutcome::Completed, "completed"}, {TRunOutcome::CompletedWithErrors, "errors"},
    {TRunOutcome::Paused, "paused"},       {TRunOutcome::ServerStopped, "serverstopped"},
    {TRunOutcome::Failed, "failed"},       {TRunOutcome::Interrupted, "interrupted"},
};

} // namespace

std::string_view RunOutcomeName(TRunOutcome Outcome) {
    for (const auto& [Each, Name] : OutcomeNames)
        if (Each == Outcome)
            return Name;
    return {};
}

TRunOutcome RunOutcomeOf(std::string_view Name) {
    for (const auto& [Each, Known] : OutcomeNames)
        if (Known == Name)
            return Each;
    return TRunOutcome::Unknown;
}

TSiteHistory::TSiteHistory(std::string FileName, std::int32_t MaxCount, const TSiteList& SiteList)
    : FFileName(std::move(FileName)), FSiteList(SiteList) {
    // The limit has to be set before loading: LoadFromFile ends with Trim, and with FMaxCount
    // still 0 that would remove every entry just read.
    SetMaxCount(MaxCount);
    try {
        LoadFromFile();
    } catch (const std::exception& Error) {
        GetLog().Add("Unable to read " + FFileName + ": " + Error.what());
    }
}

TSiteHistory::~TSiteHistory() {
    // An exception that left a destructor would end the program, so all of them stop here.
    try {
        if (!SaveToFile())
            GetLog().Add("Unable to write " + FFileName);
    } catch (...) {
        // Logging never raises; nothing more can be done here.
    }
}

void TSiteHistory::SetMaxCount(std::int32_t Value) {
    FMaxCount = std::max<std::int32_t>(Value, 0);
    Trim();
}

void TSiteHistory::Trim() {
    while (FItems.Count() > FMaxCount)
        FItems.Delete(FItems.Count() - 1);
}

void TSiteHistory::Add(const TSite& Site, const TSchedule* Schedule, TDateTime Date,
                       TRunOutcome Outcome) {
    // Runs from the end so that a deletion does not shift the entries still to be checked.
    for (int I = FItems.Count() - 1; I >= 0; --I)
        if (FItems[I]->SiteRefNo == Site.RefNo())
            FItems.Delete(I);
    auto Item = std::make_unique<TSiteHistoryItem>();
    Item->SiteRefNo = Site.RefNo();
    Item->ScheduleRefNo = Schedule != nullptr ? Schedule->RefNo : -1;
    Item->Date = Date;
    Item->Outcome = Outcome;
    FItems.Insert(0, std::move(Item));
    // With a limit of 0 this removes the new entry again at once.
    Trim();
}

TSite* TSiteHistory::GetSite(int Index) const {
    return FSiteList.FindByRefNo(FItems[Index]->SiteRefNo);
}

int TSiteHistory::IndexOfSite(const TSite* Site) const {
    if (Site == nullptr)
        return -1;
    // Loading does not merge repeated sites, and the search direction matters for them: with
    // entries A, B, A, C, NextSite goes from A to C, where a search from the front would go from A
    // to B and back to A without end.
    for (int I = FItems.Count() - 1; I >= 0; --I)
        if (FItems[I]->SiteRefNo == Site->RefNo())
            return I;
    return -1;
}

TSite* TSiteHistory::First() const {
    return FItems.Count() == 0 ? nullptr : GetSite(0);
}

TSite* TSiteHistory::Last() const {
    return FItems.Count() == 0 ? nullptr : GetSite(FItems.Count() - 1);
}

TSite* TSiteHistory::NextSite(const TSite* Site) const {
    if (Site == nullptr)
        return First();
    // A site not in the history gives -1, so the first entry follows.
    const int Next = IndexOfSite(Site) + 1;
    return Next < FItems.Count() ? GetSite(Next) : nullptr;
}

TSite* TSiteHistory::PreviousSite(const TSite* Site) const {
    if (Site == nullptr)
        return Last();
    const int Index = IndexOfSite(Site);
    // The test covers both the first entry (0) and a site that was not found (-1).
    return Index > 0 ? GetSite(Index - 1) : nullptr;
}

void TSiteHistory::LoadFromFile() {
    FItems.Clear();
    const std::optional<std::string> Text = platform::ReadFileBytes(FFileName);
    if (!Text)
        return;
    std::string_view Rest = *Text;
    while (!Rest.empty()) {
        // A last line without a line break makes find return npos, which min turns into the length
        // of the rest. For "ab", End is 2, and the second min keeps the removal at 2 instead of 3,
        // past the end.
        const std::size_t End = std::min(Rest.find('\n'), Rest.size());
        std::string_view Line = Rest.substr(0, End);
        Rest.remove_prefix(std::min(End + 1, Rest.size()));
        if (!Line.empty() && Line.back() == '\r')
            Line.remove_suffix(1);
        ReadLine(Line);
    }
    Trim();
}

void TSiteHistory::ReadLine(std::string_view Line) {
    if (Line.empty())
        return;
    auto Item = std::make_unique<TSiteHistoryItem>();
    // A leading digit alone decides for the older form; such an entry keeps its default schedule,
    // date and outcome.
    if (Line.front() >= '0' && Line.front() <= '9') {
        // The older form: a site number alone.
        Item->SiteRefNo = TryStrToInt(Line).value_or(-1);
        if (FSiteList.FindByRefNo(Item->SiteRefNo) != nullptr)
            FItems.Add(std::move(Item));
        return;
    }
    // An outcome's word after the date is the last field.
    TRunOutcome Outcome = TRunOutcome::Unknown;
    if (const std::size_t Last = Line.rfind(';'); Last != std::string_view::npos) {
        Outcome = RunOutcomeOf(Line.substr(Last + 1));
        // The field is cut off only when it is a known word. Otherwise it is the date or the
        // schedule, and the line stays whole for the split below.
        if (Outcome != TRunOutcome::Unknown)
            Line = Line.substr(0, Last);
    }
    // The schedule and the date are the last two fields: a folder may hold
    // a ";" itself.
    std::string_view Folder = Line;
    std::string_view Schedule;
    std::string_view Date;
    if (const std::size_t Last = Line.rfind(';'); Last != std::string_view::npos) {
        // With Last at 0, Last - 1 would wrap round and the search would find the same ";" again,
        // so that case counts as having no earlier one.
        const std::size_t Before = Last == 0 ? std::string_view::npos : Line.rfind(';', Last - 1);
        if (Before == std::string_view::npos) {
            Folder = Line.substr(0, Last);
            Schedule = Line.substr(Last + 1);
        } else {
            // For "/a;b/;3;D" the folder is "/a;b/", the schedule "3" and the date "D". With a
            // single ";", as in "/a/;3", the branch above leaves the date empty.
            Folder = Line.substr(0, Before);
            Schedule = Line.substr(Before + 1, Last - Before - 1);
            Date = Line.substr(Last + 1);
        }
    }
    const TSite* Site = FSiteList.FindSiteByFolder(Folder);
    if (Site == nullptr)
        return;
    Item->SiteRefNo = Site->RefNo();
    const std::int32_t ScheduleRefNo = TryStrToInt(Schedule).value_or(-1);
    const TScheduleList* Schedules = FSiteList.Schedules();
    // A schedule number that is not in the list leaves the entry at -1. The site list must
    // therefore have its schedules before the history loads, or every entry loses its number.
    if (Schedules != nullptr && Schedules->FindByRefNo(ScheduleRefNo) != nullptr)
        Item->ScheduleRefNo = ScheduleRefNo;
    Item->Date = TagStrToDateTime(Date).value_or(-1.0);
    Item->Outcome = Outcome;
    FItems.Add(std::move(Item));
}

bool TSiteHistory::SaveToFile() const {
    if (FFileName.empty())
        return false;
    std::string Text;
    // Entries are written in list order, which is what makes the file newest first; ReadLine
    // appends them in that same order. Skipped entries stay in memory.
    for (const auto& Item : FItems.List()) {
        const TSite* Site = FSiteList.FindByRefNo(Item->SiteRefNo);
        if (Site == nullptr)
            continue;
        Text += Site->Folder();
        Text += ';';
        Text += std::to_string(Item->ScheduleRefNo);
        Text += ';';
        Text += DateTimeToTagStr(Item->Date);
        // Unknown adds no field at all, and ReadLine takes a line without a known word as Unknown
        // again.
        if (Item->Outcome != TRunOutcome::Unknown) {
            Text += ';';
            Text += RunOutcomeName(Item->Outcome);
        }
        Text += "\r\n";
    }
    return platform::ReplaceFileSafely(FFileName, Text);
}
