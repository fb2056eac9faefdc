#include "engine/DLEngine.h"

#include "sites/Site.h"

#include <algorithm>
#include <string>

namespace {

// A byte count as a person reads it: bytes, then KB, MB and GB of 1024 with
// one decimal, the same in every locale.
std::string ReadableSize(std::int64_t Bytes) {
    if (Bytes < 1024)
        return std::to_string(std::max<std::int64_t>(Bytes, 0)) + " bytes";
    static const char* const Units[] = {"KB", "MB", "GB", "TB"};
    std::int64_t Scale = 1024;
    int Unit = 0;
    while (Unit < 3 && Bytes >= Scale * 1024) {
        Scale *= 1024;
        ++Unit;
    }
    const std::int64_t Tenths = Bytes * 10 / Scale;
    return std::to_string(Tenths / 10) + "." + std::to_string(Tenths % 10) + " " + Units[Unit];
}

// The share of a transfer received; "waiting" until the server answers, "?"
// when its length is unknown or 0.
std::string Percentage(const TThreadInfo& Info) {
    if (!Info.HeaderReceived)
        return "waiting";
    if (Info.ContentLength <= 0)
        return "?%";
    return std::to_string(Info.BytesReceived * 100 / Info.ContentLength) + "%";
}

void SetCell(TGridView& Grid, int Col, int Row, const std::string& Text) {
    if (Grid.Cell(Col, Row) != Text)
        Grid.SetCell(Col, Row, Text);
}

void SetText(TLabelView* Label, const std::string& Text) {
    if (Label != nullptr && Label->Text() != Text)
        Label->SetText(Text);
}

// One row per slot below the heading; with no slot, one empty row.
void SetRows(TGridView& Grid, int Slots, int Cols) {
    const int Rows = std::max(Slots, 1) + 1;
    if (Grid.RowCount() != Rows)
        Grid.SetRowCount(Rows);
    if (Slots == 0) {
        for (int Col = 0; Col < Cols; ++Col)
            SetCell(Grid, Col, 1, std::string());
    }
}

} // namespace

void TDLEngine::DisplayChanged() {
    FDisplayDirty = true;
    if (!FDisplayTimer.isActive())
        FDisplayTimer.start();
}

void TDLEngine::DisplayTick() {
    // The timer runs only while the pool's transfers keep changing what the
    // grids show.
    if (!FDisplayDirty) {
        FDisplayTimer.stop();
        return;
    }
    RefreshDisplays();
}

void TDLEngine::RefreshDisplays() {
    FDisplayDirty = false;
    ShowSlots();
    ShowSiteSlots();
    ShowBytes();
    // Files are found (and counted done) also while none finishes.
    if (TClientData* Run = SelectedRun())
        ShowFileCounts(*Run);
    ShowTotals();
}

void TDLEngine::SlotCountChanged() {
    ShowSlotCount();
    DisplayChanged();
}

void TDLEngine::ShowSlotCount() {
    if (FThreadsEdit == nullptr || FThreadsEdit->Value() == FThreadCount)
        return;
    FUpdating = true;
    FThreadsEdit->SetValue(FThreadCount);
    FUpdating = false;
}

void TDLEngine::ShowSlotRow(TGridView& Grid, int Row, int Slot, bool WithSite) {
    TThreadInfo Info;
    const bool Known = FPool.GetThreadInfo(Slot, Info);
    const int First = WithSite ? 1 : 0;
    if (!Known || Info.State == TSlotState::Idle || Info.State == TSlotState::Reporting) {
        SetCell(Grid, 0, Row, "[Idle]");
        for (int Col = 1; Col < First + 3; ++Col)
            SetCell(Grid, Col, Row, std::string());
        return;
    }
    if (WithSite)
        SetCell(Grid, 0, Row, Info.SiteName);
    SetCell(Grid, First, Row, std::to_string(Info.Tag + 1));
    SetCell(Grid, First + 1, Row, Percentage(Info));
    SetCell(Grid, First + 2, Row, Info.URL);
}

void TDLEngine::ShowSlots() {
    if (FThreadsGrid == nullptr)
        return;
    const int Slots = FPool.GetThreadCount();
    SetRows(*FThreadsGrid, Slots, 4);
    for (int Slot = 0; Slot < Slots; ++Slot)
        ShowSlotRow(*FThreadsGrid, Slot + 1, Slot, true);
}

void TDLEngine::ShowSiteSlots() {
    if (FSiteGrid == nullptr)
        return;
    const TClientData* Run = SelectedRun();
    const std::vector<int> Slots = Run != nullptr ? Run->Client().Slots.List() : std::vector<int>();
    SetRows(*FSiteGrid, static_cast<int>(Slots.size()), 3);
    for (std::size_t Row = 0; Row < Slots.size(); ++Row)
        ShowSlotRow(*FSiteGrid, static_cast<int>(Row) + 1, Slots[Row], false);
}

void TDLEngine::ShowBytes() {
    SetText(FBytesRcvdLabel, ReadableSize(FPool.BytesReceived));
    if (const TClientData* Run = SelectedRun())
        SetText(FSiteBytesRcvdLabel, ReadableSize(Run->Client().BytesReceived));
}

void TDLEngine::FileProcessed(TClientData& Run) {
    if (&Run.Client() != FSelectedClient)
        return;
    ShowFileCounts(Run);
    ShowTotals();
}

TDLEngine::TFileCounts TDLEngine::CountsOf(TClientData& Run) {
    const std::int32_t RefNo = Run.Site().RefNo();
    const bool Stopped = Run.Phase == TRunPhase::Paused || Run.Phase == TRunPhase::PausedForParse;
    // Once a run is paused, the transfers it cut off and the pages it reads
    // count as done in the run, yet are still to fetch: what it showed when
    // it stopped is what a resumed run fetches.
    if (Stopped) {
        const auto Found = FRunCounts.find(RefNo);
        if (Found != FRunCounts.end())
            return Found->second;
    }
    const std::int64_t Records = Run.FileList().Count();
    const TFileCounts Counts{Records, Records - Run.FetchedCount};
    if (!Stopped)
        FRunCounts[RefNo] = Counts;
    return Counts;
}

void TDLEngine::ShowFileCounts(TClientData& Run) {
    const TFileCounts Counts = CountsOf(Run);
    SetText(FSiteFilesLabel, std::to_string(Counts.Found));
    SetText(FSiteToDoLabel, std::to_string(Counts.Left));
}

void TDLEngine::KeepCounts(TClientData& Ended) {
    const std::int32_t RefNo = Ended.Site().RefNo();
    const TFileCounts Counts = CountsOf(Ended);
    FRunCounts.erase(RefNo);
    const bool Complete = Ended.EndStatus == TEndStatus::CompleteWorking ||
                          Ended.EndStatus == TEndStatus::CompleteNotWorking;
    if (Complete || Counts.Left <= 0)
        FKeptCounts.erase(RefNo);
    else
        FKeptCounts[RefNo] = Counts;
}

void TDLEngine::ForgetKeptCounts(const TSite& Site) {
    if (FKeptCounts.erase(Site.RefNo()) != 0)
        ShowTotals();
}

void TDLEngine::ShowTotals() {
    std::int64_t Records = 0, ToDo = 0;
    std::map<std::int32_t, TFileCounts> Kept = FKeptCounts;
    for (int Index = 0; Index < FRuns.Count(); ++Index) {
        TClientData& Run = FRuns.Items(Index);
        const TFileCounts Counts = CountsOf(Run);
        Records += Counts.Found;
        ToDo += Counts.Left;
        // A site running again counts through its run.
        Kept.erase(Run.Site().RefNo());
    }
    for (const auto& [RefNo, Counts] : Kept) {
        Records += Counts.Found;
        ToDo += Counts.Left;
    }
    SetText(FFilesLabel, std::to_string(Records));
    SetText(FToDoLabel, std::to_string(ToDo));
}
