// The update plan a site follows and when it is next due.
#include "sites/Site.h"

#include "sites/ScheduleList.h"

namespace {

// The schedule's value when there is a schedule, else the site's own.
template <typename T> T InEffect(const TSchedule* Schedule, T TSchedule::*Field, T Own) {
    return Schedule == nullptr ? Own : Schedule->*Field;
}

} // namespace

// The result is null when the site has no owner or the owner no schedules. InEffect and the
// getters below then fall back on the site's own fields, so callers need no check of their own.
const TSchedule* TSite::GetSchedule() const {
    if (FOwner == nullptr)
        return nullptr;
    const TScheduleList* Schedules = FOwner->Schedules();
    return Schedules == nullptr ? nullptr : Schedules->FindByRefNo(F.ScheduleRefNo);
}

std::uint8_t TSite::GetUpdWhen() const {
    const TSchedule* Schedule = GetSchedule();
    if (Schedule == nullptr)
        return F.UpdWhen;
    // A manual schedule counts as kind 0, no planned update, whatever its DateWhen holds.
    return Schedule->Manual ? 0 : Schedule->DateWhen;
}

TDaySet TSite::GetUpdDays() const {
    return InEffect(GetSchedule(), &TSchedule::Days, F.UpdDays);
}

std::int32_t TSite::GetUpdDate() const {
    const std::int32_t Date = InEffect(GetSchedule(), &TSchedule::Date, F.UpdDate);
    // A date of 0, from the schedule or the site, is given out as day 1.
    return Date == 0 ? 1 : Date;
}

std::int32_t TSite::GetUpdTime() const {
    return InEffect(GetSchedule(), &TSchedule::AtTime, F.UpdTime);
}

std::int32_t TSite::GetUpdEveryTime() const {
    return InEffect(GetSchedule(), &TSchedule::EveryTime, F.UpdEveryTime);
}

std::int32_t TSite::GetUpdEveryStart() const {
    return InEffect(GetSchedule(), &TSchedule::EveryStart, F.UpdEveryStart);
}

std::int32_t TSite::GetUpdEveryFinish() const {
    return InEffect(GetSchedule(), &TSchedule::EveryFinish, F.UpdEveryFinish);
}

TDownloadPlan TSite::GetDownloadPlan() const {
    return {F.SchWhen, F.SchDay, F.SchDate, F.SchTime};
}

// Every value goes through its getter, so the plan describes the schedule in effect, not the
// stored fields.
TUpdatePlan TSite::GetUpdatePlan() const {
    TUpdatePlan Plan;
    Plan.Kind = GetUpdWhen();
    Plan.Days = GetUpdDays();
    Plan.Date = GetUpdDate();
    Plan.Time = GetUpdTime();
    Plan.Interval = GetUpdEveryTime();
    Plan.Start = GetUpdEveryStart();
    Plan.Finish = GetUpdEveryFinish();
    // A schedule says whether it repeats; the site's own plan repeats unless
    // its interval is negative.
    const TSchedule* Schedule = GetSchedule();
    // The default interval of -120 gives no repeat here; an interval of 0 does repeat.
    Plan.Repeat = Schedule == nullptr ? F.UpdEveryTime >= 0 : Schedule->TimeWhen != 0;
    return Plan;
}

TDateTime TSite::GetNextDownloadTime(TDateTime From) const {
    // A From of 0 stands for the present moment.
    if (From == 0)
        From = Now();
    const TDateTime Planned = PlannedDownloadTime(GetDownloadPlan(), From);
    // The one-off download goes first. The repeating plan is asked only when that gives 0, meaning
    // no time.
    return Planned != 0 ? Planned : NextUpdateTime(GetUpdatePlan(), From, F.LastAttempt);
}
