/*
 * Fills the panel's grids from a site's stored file list and opens the files they name.
 * ShowSiteFiles starts loading the list in the background; FileListLoaded then fills the grids
 * and, for a MultiPages site, opens the first root page. FLoading guards the list in between:
 * while it is set, root pages are not looked up. A file row's Tag holds its index in the list,
 * which lets the type filter find the item again. Opening a row goes through StoredFileTarget,
 * which may refuse the path or replace it by its folder.
 */
#include "engine/pool/TransferStatus.h"
#include "foundation/GlobalLocations.h"
#include "foundation/GlobalOptions.h"
#include "foundation/Logging.h"
#include "sites/DiskFileList.h"
#include "sites/Site.h"
#include "ui/content/PanelBack.h"
#include "ui/content/StoredFileOpening.h"
#include "ui/controls/UltimateGrid.h"

#include <QComboBox>
#include <QMetaObject>
#include <QStatusBar>
#include <QTabWidget>

#include <array>
#include <filesystem>
#include <string_view>

namespace {

// Chooses columns, background and link behaviour in SetupGrid. The files and what's new grids
// share one column layout.
enum TGridKind { gkFiles, gkWhatsNew, gkSites, gkErrors };

struct TColumnSetup {
    // Title, width and format together describe one column. The format "ddddd" is the short date,
    // yyyy-mm-dd, in FormatDateTime; an empty format sets none.
    std::string_view Title;
    int Width;
    std::string_view Format;
};

const std::array<TColumnSetup, 5> FileColumns{{{"Name", 81, ""},
                                               {"Date", 69, "ddddd"},
                                               {"Mime type", 64, ""},
                                               {"Folder", 217, ""},
                                               {"Remote file", 279, ""}}};
const std::array<TColumnSetup, 3> SiteColumns{
    {{"Name", 113, ""}, {"Address", 309, ""}, {"Last Update", 64, "ddddd"}}};
const std::array<TColumnSetup, 4> ErrorColumns{
    {{"Address", 81, ""}, {"Status", 64, ""}, {"Reason", 69, ""}, {"Socket error", 64, ""}}};

// Positions in FileColumns. Both must keep the same order, because rows are written and read back
// by these numbers.
enum TFileColumn { fcName, fcDate, fcMimeType, fcFolder, fcRemoteFile };

// Only Text is folded, so Prefix must be given in lower case: "IMAGE/PNG" matches "image/", but
// nothing matches "Image/".
bool StartsWithNoCase(std::string_view Text, std::string_view Prefix) {
    if (Text.size() < Prefix.size()) {
        return false;
    }
    for (std::size_t I = 0; I < Prefix.size(); ++I) {
        const auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; };
        if (Lower(Text[I]) != Prefix[I]) {
            return false;
        }
    }
    return true;
}

bool FileExists(const std::string& Name) {
    // The overload with an error code reports an unreadable path as false instead of throwing. A
    // folder also gives false.
    std::error_code Error;
    return std::filesystem::is_regular_file(Name, Error);
}

} // namespace

// Judges by the start of the MIME type; RootFile counts only for ftStartPages. For example
// "image/png" passes ftGraphics and ftTextAndGraphics but not ftOther, while "application/pdf"
// passes ftOther. An empty type also counts as other.
bool FileTypeFilterKeeps(int Filter, std::string_view MimeType, bool RootFile) {
    const bool Text = StartsWithNoCase(MimeType, "text/");
    const bool Image = StartsWithNoCase(MimeType, "image/");
    const bool Media = StartsWithNoCase(MimeType, "audio/") || StartsWithNoCase(MimeType, "video/");
    switch (Filter) {
    case ftText:
        return Text;
    case ftGraphics:
        return Image;
    case ftMultimedia:
        return Media;
    case ftOther:
        return !Text && !Image && !Media;
    case ftTextAndGraphics:
        return Text || Image;
    case ftStartPages:
        return RootFile;
    default:
        // ftAll ends here, as does a filter number without a case of its own, so an unexpected
        // value hides nothing.
        return true;
    }
}

// Prepares a grid in a fixed order: default widths, saved layout, then the panel's own titles,
// formats and flags. It ends with no data rows; the fill methods add them later.
void TPanelBack::SetupGrid(TUltimateGrid* Grid, int Kind) {
    if (Grid == nullptr) {
        return;
    }
    const TColumnSetup* Columns = FileColumns.data();
    int Count = static_cast<int>(FileColumns.size());
    const char* Picture =
        Kind == gkWhatsNew ? "Backgrounds/lblue006.jpg" : "Backgrounds/wood004.jpg";
    if (Kind == gkSites) {
        Columns = SiteColumns.data();
        Count = static_cast<int>(SiteColumns.size());
    } else if (Kind == gkErrors) {
        Columns = ErrorColumns.data();
        Count = static_cast<int>(ErrorColumns.size());
        Picture = "Backgrounds/lblue007.jpg";
    }
    Grid->SetColCount(Count);
    // Default widths go in before the saved layout is read and are not set again afterwards, so
    // widths the user has saved win.
    for (int Col = 0; Col < Count; ++Col) {
        Grid->SetColWidths(Col, Columns[Col].Width);
    }
    // The saved layout may change count, widths, order and sort; the
    // columns this panel fills come back afterwards.
    Grid->SetINIFile(GlobalsFileName);
    Grid->SetColCount(Count);
    for (int Col = 0; Col < Count; ++Col) {
        // Flags are cleared for all columns first; below, only the name column of the two file
        // grids becomes a link again.
        Grid->ColumnInfo(Col)->Flags = 0;
        Grid->SetColTitle(Col, std::string(Columns[Col].Title));
        Grid->SetColFormat(Col, std::string(Columns[Col].Format));
    }
    // The address column takes the width a wide window leaves.
    Grid->SetStretchColumn(Kind == gkSites ? 1 : Kind == gkErrors ? 0 : fcRemoteFile);
    if (Kind == gkFiles || Kind == gkWhatsNew) {
        Grid->ColumnInfo(fcName)->Flags = TColumnInfo::HotLink;
        connect(Grid, &TUltimateGrid::OnHotLink, this,
                [this](TUltimateGrid* Sender, int ACol, int ARow) { HotLink(Sender, ACol, ARow); });
    }
    const std::string PictureFile = ProgramFolder + Picture;
    // A missing picture is no error: the grid then keeps the background it has.
    if (FileExists(PictureFile)) {
        Grid->SetBackground(PictureFile);
    }
    Grid->SetDataRowCount(0);
}

// Null is accepted: the panel then has no such grid, and the methods that fill or filter it test
// for that.
void TPanelBack::SetNewFilesGrid(TUltimateGrid* Value) {
    FNewFilesGrid = Value;
    SetupGrid(Value, gkFiles);
}

void TPanelBack::SetWhatsNewGrid(TUltimateGrid* Value) {
    FWhatsNewGrid = Value;
    SetupGrid(Value, gkWhatsNew);
}

void TPanelBack::SetErrorsGrid(TUltimateGrid* Value) {
    FErrorsGrid = Value;
    SetupGrid(Value, gkErrors);
}

void TPanelBack::SetNewSitesGrid(TUltimateGrid* Value) {
    FNewSitesGrid = Value;
    SetupGrid(Value, gkSites);
}

// The index of an entry is used directly as the filter number, by FilterChanged and ShowSiteFiles
// alike. The texts must therefore stay in the order of the ft values.
void TPanelBack::SetupCombo(QComboBox* Combo) {
    if (Combo == nullptr) {
        return;
    }
    Combo->clear();
    Combo->addItems(
        {"All", "Text", "Graphics", "Multimedia", "Other", "Text & Graphics", "Start Pages"});
    // Done before the signal is connected, so filling the box does not run FilterChanged.
    Combo->setCurrentIndex(0);
    connect(Combo, &QComboBox::currentIndexChanged, this, [this, Combo] { FilterChanged(Combo); });
}

void TPanelBack::SetNewFilesFileTypes(QComboBox* Value) {
    FNewFilesFileTypes = Value;
    SetupCombo(Value);
}

void TPanelBack::SetWhatsNewFileTypes(QComboBox* Value) {
    FWhatsNewFileTypes = Value;
    SetupCombo(Value);
}

void TPanelBack::FilterChanged(QComboBox* Combo) {
    // Each box filters its own grid. A box that is no longer one of the two gives null and changes
    // nothing.
    TUltimateGrid* Grid = Combo == FNewFilesFileTypes   ? FNewFilesGrid.data()
                          : Combo == FWhatsNewFileTypes ? FWhatsNewGrid.data()
                                                        : nullptr;
    if (Grid == nullptr) {
        return;
    }
    Grid->BeginUpdate();
    MarkVisibleRows(Grid, Combo->currentIndex());
    Grid->EndUpdate();
}

// Hides rows instead of removing them, so a later filter can bring them back without reading the
// list again.
void TPanelBack::MarkVisibleRows(TUltimateGrid* Grid, int Filter) {
    for (int Row = 0; Row < Grid->DataRowCount(); ++Row) {
        TUGRow& Line = *Grid->Rows(Row);
        bool RootFile = false;
        // The root flag is not in the grid and must be fetched from the list through the row's
        // Tag. The other filters need only the MIME type cell and skip that cost. Without a loaded
        // list no row counts as a root file, so ftStartPages hides them all.
        if (Filter == ftStartPages && FileList && !FLoading) {
            std::unique_ptr<PFileData> Item = FileList->GetItem(static_cast<int>(Line.Tag));
            RootFile = (Item->FileFlags() & TFileFlag::RootFile) != 0;
            // An item taken with GetItem is handed back with ReleaseItem, here and in the other
            // methods that read the list.
            FileList->ReleaseItem(Item);
        }
        Line.Visible = FileTypeFilterKeeps(Filter, Line.Items(fcMimeType)->AsString(), RootFile);
    }
}

// Sets up the tabs for Site and starts reading its list. Returns true only when a root page was
// navigated to at once; false can also mean that a MultiPages site will open one later. FromEnd
// makes that the last root page, for walking backwards into a site. A null Site hides the file
// tabs.
bool TPanelBack::ShowSiteFiles(TSite* Site, int Filter, bool FromEnd) {
    for (QComboBox* Combo : {FNewFilesFileTypes.data(), FWhatsNewFileTypes.data()}) {
        if (Combo != nullptr) {
            // Without the blocker, changing the box would refilter rows of the site shown before.
            // FillGrids reads the box when the new list is in.
            const QSignalBlocker Quiet(Combo);
            Combo->setCurrentIndex(Filter);
        }
    }
    MakeMainBrowser();
    SetTabVisible(FNewBrowser, BrowserShowsPages());
    for (QWidget* Tab : {FNewSpecial.data(), FNewSites.data(), FNewInfo.data(), FNewLinks.data()}) {
        SetTabVisible(Tab, false);
    }
    for (QWidget* Tab : {FNewFiles.data(), FNewWhatsNew.data(), FNewErrors.data()}) {
        SetTabVisible(Tab, Site != nullptr);
    }
    if (Site == nullptr) {
        return false;
    }

    // The list may be large: it is read in the background and the grids fill
    // when it is in, so the tabs show at once.
    RootIndex = -1;
    const bool MultiPages = Site->SiteType() == TSiteType::MultiPages;
    FRootPending = MultiPages;
    FRootFromEnd = FromEnd;
    // Destroys the old list before the new one is built; a plain assignment would keep both alive
    // during construction.
    FileList.reset();
    FileList = std::make_unique<TDiskFileList>(
        Site->OldFolder(), Site->Folder(), [this](std::function<void()> Call) {
            // Queued, so the call runs later from the event loop of the panel's own thread and can
            // touch widgets. Qt drops it if the panel is gone by then.
            QMetaObject::invokeMethod(this, std::move(Call), Qt::QueuedConnection);
        });
    // Raised before the load starts, since FileListLoaded is what lowers it.
    FLoading = true;
    if (FNewBrowseStatusBar) {
        FNewBrowseStatusBar->showMessage(QStringLiteral("Loading the list of files..."));
    }
    FileList->LoadFromFile(Site->Folder() + "Siteloom/FileList.cfg",
                           [this](TFileList*) { FileListLoaded(); });
    if (MultiPages) {
        // The root page opens from the list's completion.
        return false;
    }
    // A missing root page does not stop the load already started: the grids still fill.
    if (!FileExists(Site->RootFile())) {
        return false;
    }
    NavigateTo(Site->RootFile(), HomeToRoot);
    return true;
}

void TPanelBack::FileListLoaded() {
    // Lowered before anything else, because MarkVisibleRows and NextRootIndex ignore the list
    // while it is set.
    FLoading = false;
    if (FNewBrowseStatusBar) {
        FNewBrowseStatusBar->clearMessage();
    }
    FillGrids();
    if (FRootPending) {
        FRootPending = false;
        // -1 is the position outside the list: searching forward from it starts at the first
        // entry, and FRootFromEnd asks for the search backwards.
        RootIndex = NextRootIndex(-1, FRootFromEnd);
        if (RootIndex >= 0) {
            OpenRootFile(RootIndex);
        }
    }
    UpdateActions();
}

namespace {

// One row of a grid, gathered before the grid grows: growing a grid row by
// row would copy its rows again for every row added.
struct TFileRow {
    // Position in FileList, not in the grid. It becomes the row's Tag and stays right when files
    // are left out: if entry 1 is missing on disk, the second row still carries index 2.
    int Index;
    std::string Name;
    std::string Folder;
    TDateTime Date;
    std::string MimeType;
    std::string URL;
};

// Data of one failed download. Reason has a column of its own, while State becomes the row's
// spanning text.
struct TErrorRow {
    int Index;
    std::string URL;
    std::int32_t StatusCode;
    std::string Reason;
    std::int32_t SocketError;
    std::string State;
};

// Sizes the grid in one step and then writes the cells by stored row. Any filter must be applied
// afterwards, as MarkVisibleRows does from FillGrids.
void PutFileRows(TUltimateGrid* Grid, const std::vector<TFileRow>& Rows) {
    if (Grid == nullptr) {
        return;
    }
    Grid->SetDataRowCount(static_cast<int>(Rows.size()));
    for (int Row = 0; Row < Grid->DataRowCount(); ++Row) {
        const TFileRow& File = Rows[static_cast<std::size_t>(Row)];
        Grid->Cells(fcName, Row)->SetAsString(File.Name);
        Grid->Cells(fcDate, Row)->SetAsDateTime(File.Date);
        Grid->Cells(fcMimeType, Row)->SetAsString(File.MimeType);
        Grid->Cells(fcFolder, Row)->SetAsString(File.Folder);
        Grid->Cells(fcRemoteFile, Row)->SetAsString(File.URL);
        Grid->Rows(Row)->Tag = File.Index;
    }
}

void PutErrorRows(TUltimateGrid* Grid, const std::vector<TErrorRow>& Rows) {
    if (Grid == nullptr) {
        return;
    }
    Grid->SetDataRowCount(static_cast<int>(Rows.size()));
    for (int Row = 0; Row < Grid->DataRowCount(); ++Row) {
        const TErrorRow& Error = Rows[static_cast<std::size_t>(Row)];
        // The column numbers follow the order of ErrorColumns.
        Grid->Cells(0, Row)->SetAsString(Error.URL);
        Grid->Cells(1, Row)->SetAsInteger(Error.StatusCode);
        Grid->Cells(2, Row)->SetAsString(Error.Reason);
        Grid->Cells(3, Row)->SetAsInteger(Error.SocketError);
        Grid->Rows(Row)->SpanText.SetAsString(Error.State);
        Grid->Rows(Row)->Tag = Error.Index;
    }
}

} // namespace

// Reads the list once and sorts its entries into up to three sets of rows, then writes each set,
// applies the filters and adjusts the selection. One entry can land in several grids.
void TPanelBack::FillGrids() {
    if (!FileList) {
        return;
    }
    const std::array<TUltimateGrid*, 3> Grids{FNewFilesGrid.data(), FWhatsNewGrid.data(),
                                              FErrorsGrid.data()};
    // The grids are emptied and held in update mode from here to the last loop, so they do not
    // show half-filled contents.
    for (TUltimateGrid* Grid : Grids) {
        if (Grid != nullptr) {
            Grid->BeginUpdate();
            Grid->SetDataRowCount(0);
        }
    }
    std::vector<TFileRow> Files;
    std::vector<TFileRow> NewFiles;
    std::vector<TErrorRow> Errors;
    const int Count = FileList->Count();
    for (int Index = 0; Index < Count; ++Index) {
        std::unique_ptr<PFileData> Item = FileList->GetItem(Index);
        const std::string Local = Item->Destination();
        // Only files present on disk are listed; an entry without a local name has nothing to
        // open.
        if (!Local.empty() && FileExists(Local)) {
            const std::filesystem::path Path(Local);
            // The slash is added so that OpenStoredRow can join folder and name directly:
            // "/s/a/b.html" is stored as "/s/a/" and "b.html".
            Files.push_back({Index, Path.filename().string(), Path.parent_path().string() + "/",
                             Item->FileDate(), Item->FileType(), Item->URL()});
            if (Item->NewFile()) {
                NewFiles.push_back(Files.back());
            }
        }
        // Separate from the disk test: an entry that failed but still has a local file appears
        // both here and among the files.
        if (IsFailedFile(*Item)) {
            TErrorRow Error{Index, Item->URL(), Item->StatusCode(), {}, Item->SocketError(), {}};
            GetDownloadStateText(Item->Status(), Error.StatusCode, Error.SocketError, Error.State,
                                 Error.Reason);
            Errors.push_back(std::move(Error));
        }
        FileList->ReleaseItem(Item);
    }
    PutFileRows(FNewFilesGrid, Files);
    PutFileRows(FWhatsNewGrid, NewFiles);
    PutErrorRows(FErrorsGrid, Errors);
    // The new rows have not been filtered yet, so the choice in each box is applied now; a grid
    // without a box shows all its rows.
    for (auto [Grid, Combo] : {std::pair{FNewFilesGrid.data(), FNewFilesFileTypes.data()},
                               std::pair{FWhatsNewGrid.data(), FWhatsNewFileTypes.data()}}) {
        if (Grid != nullptr) {
            MarkVisibleRows(Grid, Combo != nullptr ? Combo->currentIndex() : ftAll);
            if (Grid->DataRowCount() > 0) {
                Grid->SetDisplaySelection({0, 0, 0, 0});
            }
        }
    }
    for (TUltimateGrid* Grid : Grids) {
        if (Grid != nullptr) {
            Grid->EndUpdate();
            // Until the user sizes the columns, they fit what they show (a
            // column of long texts up to some forty characters).
            if (Grid->VisibleRowCount() > 0 && !Grid->ColumnsSized()) {
                Grid->FitColumnsToContent(Grid->fontMetrics().averageCharWidth() * 40);
            }
            // An empty grid shows no selected cell on its blank line.
            if (Grid->VisibleRowCount() == 0) {
                // A top row of -1 is below the range OpenSelectedFile and SiteAfter accept, so it
                // reads as no selection.
                Grid->SetStoredSelection({0, -1, 0, -1});
            }
        }
    }
}

// ---- root pages of a MultiPages site ----

int TPanelBack::NextRootIndex(int From, bool Previous) const {
    // Only a list that is in: never wait for one on the main thread.
    if (!FileList || FLoading) {
        // Callers treat a negative index as no root page, so a list still loading looks the same
        // as one with none left.
        return -1;
    }
    return Previous ? FileList->FindPreviousRootFile(From) : FileList->FindNextRootFile(From);
}

// Index must come from a successful NextRootIndex, as the list is used here without a test.
void TPanelBack::OpenRootFile(int Index) {
    std::unique_ptr<PFileData> Item = FileList->GetItem(Index);
    const std::string Local = Item->Destination();
    FileList->ReleaseItem(Item);
    NavigateTo(Local, false);
    // The browser tab comes forward only if pages are shown inside the program.
    if (BrowserShowsPages()) {
        LeaveView();
        ActivatePage(FNewBrowser);
    }
}

// ---- opening a file of a grid ----

TUltimateGrid* TPanelBack::GridOfPage(int Page) const {
    // Pages without a file grid give null, as does a grid that was not set; the callers test for
    // it.
    return Page == ppFiles      ? FNewFilesGrid.data()
           : Page == ppWhatsNew ? FWhatsNewGrid.data()
                                : nullptr;
}

// Row is a stored row, not a displayed one, so callers that work with display lines must map them
// first.
void TPanelBack::OpenStoredRow(TUltimateGrid* Grid, int Row) {
    const std::string Path =
        Grid->Cells(fcFolder, Row)->AsString() + Grid->Cells(fcName, Row)->AsString();
    const std::string Target = StoredFileTarget(
        Path, CurrentSite != nullptr ? CurrentSite->Folder() : std::string(), BrowserShowsPages());
    // An empty target is a refusal: it is logged and nothing is opened.
    if (Target.empty()) {
        GetLog().Add("Not opened, outside its site folder: " + Path);
        return;
    }
    NavigateTo(Target, false);
}

void TPanelBack::HotLink(TUltimateGrid* Grid, int ACol, int ARow) {
    // Only a name is a link, and a negative row names no file.
    if (ACol != fcName || ARow < 0) {
        return;
    }
    ShowOpenedInBrowser([&] { OpenStoredRow(Grid, ARow); });
}

void TPanelBack::ShowPageInBrowser(const std::string& File) {
    ShowOpenedInBrowser([&] { NavigateTo(File, false); });
}

// Open runs before this method returns, so callers can pass lambdas that capture their locals by
// reference. SkipNextLeave is set first because both Open and LeaveView follow it.
void TPanelBack::ShowOpenedInBrowser(const std::function<void()>& Open) {
    SkipNextLeave = true;
    Open();
    LeaveView();
    SetTabVisible(FNewBrowser, BrowserShowsPages());
    if (BrowserShowsPages()) {
        ActivatePage(FNewBrowser);
    }
}

void TPanelBack::OpenSelectedFile() {
    TUltimateGrid* Grid = GridOfPage(CurrentPage());
    if (Grid == nullptr) {
        return;
    }
    const int Row = Grid->GetSelection().Top;
    // The selection may be empty or outside the data: with three rows only 0 to 2 pass.
    if (Row < 0 || Row >= Grid->DataRowCount()) {
        return;
    }
    SkipNextLeave = true;
    OpenStoredRow(Grid, Row);
    LeaveView();
    if (BrowserShowsPages()) {
        ActivatePage(FNewBrowser);
    }
}

// Sites must hold no null pointers, as each one is read for its cells. Their order becomes the
// stored row order that SiteAfter walks.
void TPanelBack::FillSitesGrid(const std::vector<TSite*>& Sites) {
    if (!FNewSitesGrid) {
        return;
    }
    TUltimateGrid& Grid = *FNewSitesGrid;
    Grid.BeginUpdate();
    Grid.SetDataRowCount(0);
    Grid.SetDataRowCount(static_cast<int>(Sites.size()));
    for (int Row = 0; Row < Grid.DataRowCount(); ++Row) {
        const TSite& Site = *Sites[static_cast<std::size_t>(Row)];
        Grid.Cells(0, Row)->SetAsString(Site.Name());
        Grid.Cells(1, Row)->SetAsString(Site.StartURL());
        Grid.Cells(2, Row)->SetAsDateTime(Site.LastUpdate());
        // The Tag carries the site's address, which SiteAfter casts back. The grid does not own
        // the site, so the rows must not be used after it is gone.
        Grid.Rows(Row)->Tag = reinterpret_cast<std::intptr_t>(Sites[static_cast<std::size_t>(Row)]);
    }
    Grid.EndUpdate();
}
