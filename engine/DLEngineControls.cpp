/*
 * Binds the engine to the views its owner hands in: grids and labels that it writes to, and edits,
 * a combo, a position control and buttons that call back into it. A view with a callback is always
 * unhooked before its field takes another. FUpdating is raised while the engine itself writes to
 * the combo or the position control, so the change handlers can tell such a write from a user's.
 * The selected site is held as FSelectedClient and changed through ShowSite, which the combo
 * handler and the refilling of the combo both use.
 */
#include "engine/DLEngine.h"

#include "sites/Site.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Lets go of a view that reports changes, and takes the next one.
template <class View> void Replace(View*& Field, View* Value, std::function<void()> OnChange) {
    // The old view must lose its callback first, since that callback points into the engine. With
    // this order, passing the view that is already set ends with it hooked up again.
    if (Field != nullptr)
        Field->OnChange = nullptr;
    Field = Value;
    if (Field != nullptr)
        Field->OnChange = std::move(OnChange);
}

} // namespace

void TDLEngine::SetThreadsGrid(TGridView* Grid) {
    FThreadsGrid = Grid;
    RefreshDisplays();
}

void TDLEngine::SetSiteGrid(TGridView* Grid) {
    FSiteGrid = Grid;
    RefreshDisplays();
}

// The edit takes over the engine's slot count here; the count does not change to suit the edit.
void TDLEngine::SetThreadsEdit(TSpinEditView* Edit) {
    Replace(FThreadsEdit, Edit, [this] { ThreadsEditChanged(); });
    ShowSlotCount();
}

void TDLEngine::SetSiteCombo(TComboBoxView* Combo) {
    Replace(FSiteCombo, Combo, [this] { SiteComboChanged(); });
}

void TDLEngine::SetSitePriorityControl(TPositionView* Control) {
    Replace(FPriorityControl, Control, [this] { PriorityChanged(); });
}

void TDLEngine::SetBytesRcvdLabel(TLabelView* Label) {
    FBytesRcvdLabel = Label;
    RefreshDisplays();
}

void TDLEngine::SetSiteBytesRcvdLabel(TLabelView* Label) {
    FSiteBytesRcvdLabel = Label;
    RefreshDisplays();
}

// Only stored: the text appears when ShowTotals next runs.
void TDLEngine::SetFilesLabel(TLabelView* Label) {
    FFilesLabel = Label;
}

void TDLEngine::SetSiteFilesLabel(TLabelView* Label) {
    FSiteFilesLabel = Label;
}

void TDLEngine::SetToDoLabel(TLabelView* Label) {
    FToDoLabel = Label;
}

void TDLEngine::SetSiteToDoLabel(TLabelView* Label) {
    FSiteToDoLabel = Label;
}

void TDLEngine::SetQueuedLabel(TLabelView* Label) {
    FQueuedLabel = Label;
    if (FQueuedLabel != nullptr)
        FQueuedLabel->SetText("0");
}

void TDLEngine::SetCurrentSiteLabel(TLabelView* Label) {
    FCurrentSiteLabel = Label;
    if (FCurrentSiteLabel != nullptr)
        FCurrentSiteLabel->SetText("[Idle]");
}

// The bar works in percent of the current parse job and returns to 0 when the parse queue is
// empty.
void TDLEngine::SetParseProgressBar(TProgressBarView* Bar) {
    FProgressBar = Bar;
    if (FProgressBar != nullptr) {
        FProgressBar->SetRange(0, 100);
        FProgressBar->SetPosition(0);
    }
}

// All four pause buttons share this; they differ only in the member function that the click
// handler calls.
void TDLEngine::BindButton(TButtonView*& Field, TButtonView* Button, void (TDLEngine::*Pause)()) {
    if (Field != nullptr)
        Field->OnClick = nullptr;
    Field = Button;
    if (Field != nullptr)
        Field->OnClick = [this, Pause] { (this->*Pause)(); };
}

void TDLEngine::SetPauseButton(TButtonView* Button) {
    BindButton(FPauseButton, Button, &TDLEngine::QuickPauseAll);
}

void TDLEngine::SetPauseParseButton(TButtonView* Button) {
    BindButton(FPauseParseButton, Button, &TDLEngine::PauseAndParseAll);
}

void TDLEngine::SetSitePauseButton(TButtonView* Button) {
    BindButton(FSitePauseButton, Button, &TDLEngine::QuickPauseSite);
}

void TDLEngine::SetSitePauseParseButton(TButtonView* Button) {
    BindButton(FSitePauseParseButton, Button, &TDLEngine::PauseAndParseSite);
}

// Unhooks the views that hold a callback into the engine, so none can call it afterwards. Labels,
// grids and the progress bar hold none and keep their fields. The template argument is spelled out
// because it cannot be deduced from nullptr.
void TDLEngine::ReleaseViews() {
    Replace<TSpinEditView>(FThreadsEdit, nullptr, nullptr);
    Replace<TComboBoxView>(FSiteCombo, nullptr, nullptr);
    Replace<TPositionView>(FPriorityControl, nullptr, nullptr);
    SetPauseButton(nullptr);
    SetPauseParseButton(nullptr);
    SetSitePauseButton(nullptr);
    SetSitePauseParseButton(nullptr);
}

void TDLEngine::ThreadsEditChanged() {
    if (FUpdating || FThreadsEdit == nullptr)
        return;
    // An entry above MaxThreadCount is cut to it, and ShowSlotCount then writes the count in force
    // back into the edit.
    SetThreadCount(std::min(FThreadsEdit->Value(), MaxThreadCount));
    ShowSlotCount();
}

void TDLEngine::SiteComboChanged() {
    if (FUpdating || FSiteCombo == nullptr)
        return;
    // Runs are looked up by name, not by item index, because PriorityChanged sorts FRuns without
    // refilling the combo. A name that matches no run leaves the selection as it was.
    const std::string Name = FSiteCombo->Text();
    for (int Index = 0; Index < FRuns.Count(); ++Index) {
        if (FRuns.Items(Index).Site().Name() == Name) {
            ShowSite(&FRuns.Items(Index));
            return;
        }
    }
}

void TDLEngine::PriorityChanged() {
    if (FUpdating || FPriorityControl == nullptr)
        return;
    if (TClientData* Run = SelectedRun()) {
        Run->Client().SetPriority(FPriorityControl->Position());
        FRuns.Sort();
    }
}

void TDLEngine::ShowSite(TClientData* Run) {
    // Null clears the selection but leaves the views showing what they last showed.
    FSelectedClient = Run != nullptr ? &Run->Client() : nullptr;
    if (Run == nullptr)
        return;
    if (FPriorityControl != nullptr) {
        // Without the flag, showing the priority would come back as PriorityChanged and sort the
        // runs again.
        FUpdating = true;
        FPriorityControl->SetPosition(Run->Client().Priority());
        FUpdating = false;
    }
    ShowSiteSlots();
    ShowBytes();
    ShowFileCounts(*Run);
}

void TDLEngine::FillSiteComboIfShown() {
    if (FSiteCombo != nullptr)
        FillSiteCombo();
}

// Rebuilds the list in the order of FRuns, so that item and run indexes agree, and keeps the shown
// site by name. With A, B and C listed and B shown, the end of A leaves B and C, and B is selected
// at index 0. If the shown site is gone, the first takes its place.
void TDLEngine::FillSiteCombo() {
    std::string Current;
    int SiteNo = -1;
    try {
        // Thrown inside the try, so callers get the combined message below, with a count of 0.
        if (FSiteCombo == nullptr)
            throw EDLEngineError("FillSiteCombo called but SiteCombo is nil");
        Current = FSiteCombo->Text();
        std::vector<std::string> Names;
        for (int Index = 0; Index < FRuns.Count(); ++Index)
            Names.push_back(FRuns.Items(Index).Site().Name());
        const auto Found = std::find(Names.begin(), Names.end(), Current);
        SiteNo = Found == Names.end() ? -1 : static_cast<int>(Found - Names.begin());
        // The change handler ignores these writes, which is why ShowSite is called directly
        // afterwards.
        FUpdating = true;
        FSiteCombo->SetItems(Names);
        FSiteCombo->SetItemIndex(SiteNo >= 0 ? SiteNo : (Names.empty() ? -1 : 0));
        FUpdating = false;
        const int Selected = FSiteCombo->ItemIndex();
        if (Selected >= 0 && Selected < FRuns.Count())
            ShowSite(&FRuns.Items(Selected));
    } catch (const std::exception&) {
        // The failure may have come while the flag was up; left up, it would make the handlers
        // ignore every later change by the user.
        FUpdating = false;
        const int Count = FSiteCombo != nullptr ? static_cast<int>(FSiteCombo->Items().size()) : 0;
        throw EDLEngineError("FillSiteCombo exception. Current='" + Current + "' SiteCombo.Count=" +
                             std::to_string(Count) + " SiteNo=" + std::to_string(SiteNo));
    }
}
