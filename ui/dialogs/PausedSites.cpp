/*
 * Shows the sites of the active list that are not running and passes resume, parse and remove
 * requests to handlers assigned from outside. Execute stores the two lists and calls Fill, which
 * builds FRows and a table row at the same index for each number. The single-site buttons turn the
 * current row into a site number, call the handler and fill again. The buttons for all sites run
 * the handler over a copy of FRows and then close the dialog.
 */
#include "ui/dialogs/PausedSites.h"

#include "engine/MainSupport.h"
#include "sites/Site.h"
#include "sites/SiteList.h"
#include "ui/controls/DialogButton.h"
#include "ui/controls/HelpTopic.h"
#include "ui/controls/MessageBoxes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TPausedSites::TPausedSites(TMessageBoxes& Boxes, QWidget* Parent)
    : QDialog(Parent), FBoxes(Boxes), FGrid(new QTableWidget(this)) {
    setObjectName(QStringLiteral("PausedSites"));
    setWindowTitle(QStringLiteral("Paused Sites"));
    FGrid->setObjectName(QStringLiteral("Grid"));
    FGrid->setColumnCount(2);
    FGrid->setHorizontalHeaderLabels({QStringLiteral("Site"), QStringLiteral("State")});
    FGrid->setColumnWidth(0, 147);
    FGrid->setColumnWidth(1, 100);
    FGrid->verticalHeader()->setVisible(false);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);

    QPushButton* Remove = DialogButton(this, "Remove", "&Remove");
    QPushButton* Parse = DialogButton(this, "Parse", "&Parse");
    QPushButton* Resume = DialogButton(this, "Resume", "Re&sume");
    QPushButton* RemoveAllButton = DialogButton(this, "RemoveAll", "Remove All");
    QPushButton* ParseAll = DialogButton(this, "ParseAll", "Parse All");
    QPushButton* ResumeAll = DialogButton(this, "ResumeAll", "Resume All");
    QPushButton* Close = DialogButton(this, "Close", "&Close");
    QPushButton* Help = DialogButton(this, "Help", "&Help");
    // The handlers are read at the click, not here, so they can be assigned after the dialog is
    // built.
    connect(Resume, &QPushButton::clicked, this, [this] { StartRow(OnResume); });
    connect(Parse, &QPushButton::clicked, this, [this] { StartRow(OnParse); });
    connect(Remove, &QPushButton::clicked, this, &TPausedSites::RemoveRow);
    connect(ResumeAll, &QPushButton::clicked, this, [this] { StartAll(OnResume); });
    connect(ParseAll, &QPushButton::clicked, this, [this] { StartAll(OnParse); });
    connect(RemoveAllButton, &QPushButton::clicked, this, &TPausedSites::RemoveAll);
    connect(Close, &QPushButton::clicked, this, &QDialog::accept);
    connect(Help, &QPushButton::clicked, this, [] { ShowHelpTopic(HelpContext); });

    auto* Side = new QVBoxLayout;
    for (QPushButton* Button :
         {Resume, Parse, Remove, ResumeAll, ParseAll, RemoveAllButton, Close, Help})
        Side->addWidget(Button);
    Side->addStretch();
    auto* Layout = new QHBoxLayout(this);
    Layout->addWidget(FGrid, 1);
    Layout->addLayout(Side);
}

const char* TPausedSites::StateText(int State) {
    switch (State) {
    case 0:
        return "Paused";
    case 1:
        return "Parsed";
    case 2:
        return "Not parsed";
    case 3:
        return "Paused while parsing";
    default:
        return "";
    }
}

// Both pointers stay stored after this returns: open does not wait, and later clicks reach the
// lists again through Fill.
void TPausedSites::Execute(TActiveList& ActiveList, TSiteList& SiteList) {
    FActiveList = &ActiveList;
    FSiteList = &SiteList;
    Fill();
    if (FRows.empty()) {
        FBoxes.Show({TMessageKind::Information, "There are no paused sites"}, {});
        return;
    }
    open();
}

void TPausedSites::Fill() {
    // FSiteList needs no null check of its own: Execute sets it together with FActiveList, and
    // before that FRows stays empty, so neither loop reads it.
    FRows.clear();
    // Only the sites that wait: one that runs is on the list until its run
    // ends, but there is nothing to resume.
    if (FActiveList != nullptr)
        for (int I = 0; I < FActiveList->Count(); ++I) {
            const std::int32_t RefNo = FActiveList->Items(I);
            const TSite* Site = FSiteList->FindByRefNo(RefNo);
            // A number without a site counts as waiting, so it still gets a row and can be
            // removed.
            if (Site == nullptr || !Site->Running())
                FRows.push_back(RefNo);
        }
    FGrid->clearContents();
    // With no sites the table still has one blank row while FRows has size 0, so its row count is
    // not the number of sites.
    FGrid->setRowCount(std::max<int>(1, static_cast<int>(FRows.size())));
    for (int Row = 0; Row < static_cast<int>(FRows.size()); ++Row) {
        // A number no site has keeps its row empty.
        const TSite* Site = FSiteList->FindByRefNo(FRows[Row]);
        if (Site == nullptr)
            continue;
        FGrid->setItem(Row, 0, new QTableWidgetItem(QString::fromStdString(Site->Name())));
        FGrid->setItem(Row, 1,
                       new QTableWidgetItem(QString::fromLatin1(StateText(Site->PausedState()))));
    }
    if (!FRows.empty() && FGrid->currentRow() < 0)
        FGrid->setCurrentCell(0, 0);
}

std::int32_t TPausedSites::SelectedRefNo() const {
    const int Row = FGrid->currentRow();
    // The blank row can be the current one: row 0 against size 0 gives -1 instead of a read past
    // the end.
    if (Row < 0 || Row >= static_cast<int>(FRows.size()))
        return -1;
    return FRows[Row];
}

void TPausedSites::StartRow(const TSiteEvent& Event) {
    const std::int32_t RefNo = SelectedRefNo();
    if (RefNo < 0 || !Event)
        return;
    Event(*this, RefNo);
    // The handler may have changed the site's state or the active list, so the rows are rebuilt at
    // once.
    Fill();
}

void TPausedSites::StartAll(const TSiteEvent& Event) {
    if (Event) {
        // The handler receives the dialog and may call Fill, which rewrites FRows; the copy keeps
        // the loop valid and visits each number listed at the click.
        const std::vector<std::int32_t> Rows = FRows;
        for (std::int32_t RefNo : Rows)
            Event(*this, RefNo);
    }
    accept();
}

void TPausedSites::RemoveRow() {
    const std::int32_t RefNo = SelectedRefNo();
    if (RefNo < 0 || !OnRemove)
        return;
    OnRemove(*this, RefNo);
    Fill();
}

void TPausedSites::RemoveAll() {
    if (OnRemove) {
        const std::vector<std::int32_t> Rows = FRows;
        for (std::int32_t RefNo : Rows)
            OnRemove(*this, RefNo);
    }
    // The dialog closes even when no handler is assigned.
    accept();
}
