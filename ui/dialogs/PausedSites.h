#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <vector>

class QPushButton;
class QTableWidget;
class TActiveList;
class TMessageBoxes;
class TSiteList;

// "Paused Sites": the sites of the active list that are not running, with
// their paused state. Resume and Parse hand a site to the main window, which
// keeps it on the active list while it runs; Remove takes it off the list
// (and so out of "active.dat") through the main window.
class TPausedSites : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 1230;
    using TSiteEvent = std::function<void(TPausedSites& Sender, std::int32_t RefNo)>;

    explicit TPausedSites(TMessageBoxes& Boxes, QWidget* Parent = nullptr);

    // Opens the dialog over the lists (which must outlive it while it is
    // open); with no paused site says so instead. Returns at once.
    void Execute(TActiveList& ActiveList, TSiteList& SiteList);
    // Rebuilds the rows from the lists.
    void Fill();
    // The site numbers of the rows, in order.
    const std::vector<std::int32_t>& Rows() const { return FRows; }
    QTableWidget* Grid() const { return FGrid; }

    TSiteEvent OnResume;
    TSiteEvent OnParse;
    TSiteEvent OnRemove;

    // The name of each paused state.
    static const char* StateText(int State);

private:
    void StartRow(const TSiteEvent& Event);
    void StartAll(const TSiteEvent& Event);
    void RemoveRow();
    void RemoveAll();
    // The site number of the selected row; -1 when none.
    std::int32_t SelectedRefNo() const;

    TMessageBoxes& FBoxes;
    TActiveList* FActiveList = nullptr;
    TSiteList* FSiteList = nullptr;
    QTableWidget* FGrid;
    std::vector<std::int32_t> FRows;
};
