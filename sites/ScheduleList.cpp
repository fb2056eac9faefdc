#include "sites/ScheduleList.h"

#include "foundation/DataStreamer.h"
#include "foundation/TagModel.h"

#include <limits>
#include <memory>

TScheduleList::TScheduleList() : TScheduleList(DataStreamer()) {}

TScheduleList::TScheduleList(TDataStreamer& Streamer) : FStreamer(Streamer) {
    FStreamer.AddItem(
        this, [this](TDataStreamer*, std::string& Text) { WriteTags(Text); },
        [this](TDataStreamer*, TTag* Tag) { ReadTag(*Tag); });
}

TScheduleList::~TScheduleList() {
    FStreamer.RemoveItem(this);
}

TSchedule* TScheduleList::Add() {
    auto Schedule = std::make_unique<TSchedule>();
    Schedule->RefNo = NextRefNo;
    if (NextRefNo < std::numeric_limits<std::int32_t>::max())
        ++NextRefNo;
    return FItems[FItems.Add(std::move(Schedule))];
}

void TScheduleList::Assign(const TScheduleList& Other) {
    if (&Other == this)
        return;
    Clear();
    for (const auto& Schedule : Other.FItems.List()) {
        auto Copy = std::make_unique<TSchedule>();
        Copy->Assign(*Schedule);
        ReserveRefNo(Copy->RefNo);
        FItems.Add(std::move(Copy));
    }
    // Numbers of deleted schedules stay used: sites may still name them.
    if (NextRefNo < Other.NextRefNo)
        NextRefNo = Other.NextRefNo;
}

// A schedule that keeps a number of its own leaves the next number above it,
// so numbers stay unique.
void TScheduleList::ReserveRefNo(std::int32_t RefNo) {
    if (NextRefNo <= RefNo && RefNo < std::numeric_limits<std::int32_t>::max())
        NextRefNo = RefNo + 1;
}

void TScheduleList::Remove(const TSchedule* Schedule) {
    for (int I = FItems.Count() - 1; I >= 0; --I) {
        if (FItems[I] == Schedule) {
            FItems.Delete(I);
            return;
        }
    }
}

TSchedule* TScheduleList::FindByRefNo(std::int32_t RefNo) const {
    for (int I = FItems.Count() - 1; I >= 0; --I)
        if (FItems[I]->RefNo == RefNo)
            return FItems[I];
    return nullptr;
}

bool TScheduleList::Save() {
    return FStreamer.Save();
}

void TScheduleList::ReadTag(const TTag& Tag) {
    if (Tag.Name() != "schedule")
        return;
    TSchedule* Schedule = Add();
    Schedule->ReadTag(Tag);
    ReserveRefNo(Schedule->RefNo);
}

void TScheduleList::WriteTags(std::string& Text) const {
    for (const auto& Schedule : FItems.List())
        Schedule->WriteTag(Text);
}
