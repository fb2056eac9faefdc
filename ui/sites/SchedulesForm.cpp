/*
 * Edits named update groups on a working copy, one group at a time, and hands the copy to the
 * caller's list on Apply or OK. FCurrent ties the fields to a group by its number, or is -1 for a
 * group not yet stored. Store moves the fields into the working copy and ShowSelected moves the
 * selected group back into the fields, with FillList rebuilding the list in between. Anything that
 * leaves the shown group for another must therefore call Store before the fields are refilled.
 * Start has to run first, since it sets the caller's list and fills the copy.
 */
#include "ui/sites/SchedulesForm.h"
#include "ui/controls/DialogButton.h"

#include "platform/ByteText.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/sites/UpdateDetails.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TEditSchedules::TEditSchedules(TMessageBoxes& Messages, QWidget* Parent)
    : QDialog(Parent), FWindowBoxes(Messages, this), FMessages(FWindowBoxes) {
    setWindowTitle(QStringLiteral("Edit Update Groups"));

    auto* Left = new QVBoxLayout;
    Left->addWidget(new QLabel(QStringLiteral("Groups:"), this));
    FScheduleList = new QListWidget(this);
    FScheduleList->setObjectName(QStringLiteral("ScheduleList"));
    Left->addWidget(FScheduleList);
    QPushButton* New = DialogButton(this, "New", "New");
    FDelete = DialogButton(this, "Delete", "Delete");
    auto* LeftButtons = new QHBoxLayout;
    LeftButtons->addWidget(New);
    LeftButtons->addWidget(FDelete);
    Left->addLayout(LeftButtons);

    auto* Right = new QVBoxLayout;
    FName = new QLineEdit(this);
    FName->setObjectName(QStringLiteral("Name"));
    auto* NameLabel = new QLabel(QStringLiteral("Name:"), this);
    NameLabel->setBuddy(FName);
    auto* NameRow = new QHBoxLayout;
    NameRow->addWidget(NameLabel);
    NameRow->addWidget(FName);
    Right->addLayout(NameRow);
    // The group's icon: kept on the form but not offered.
    auto* IconRow = new QHBoxLayout;
    // The casts give the three widgets one common type, without which the braced list would not
    // compile.
    for (QWidget* Hidden : {static_cast<QWidget*>(new QLabel(QStringLiteral("Icon:"), this)),
                            static_cast<QWidget*>(new QLabel(this)),
                            static_cast<QWidget*>(DialogButton(this, "Button2", "Choose"))}) {
        Hidden->hide();
        IconRow->addWidget(Hidden);
    }
    Right->addLayout(IconRow);
    // Both radio buttons have the dialog as parent, so Qt makes them exclusive: checking one
    // unchecks the other, and no code here has to uncheck either.
    FUpdManual = new QRadioButton(QStringLiteral("Update manually"), this);
    FUpdManual->setObjectName(QStringLiteral("UpdManual"));
    FUpdAuto = new QRadioButton(QStringLiteral("Update at the following times"), this);
    FUpdAuto->setObjectName(QStringLiteral("UpdAuto"));
    Right->addWidget(FUpdManual);
    Right->addWidget(FUpdAuto);
    FDetails = new TUpdateDetails(QStringLiteral(" &Day "), QStringLiteral(" &Time "),
                                  QStringLiteral("minutes"), this);
    Right->addWidget(FDetails);
    Right->addStretch();

    auto* Bottom = new QHBoxLayout;
    QPushButton* Apply = DialogButton(this, "Apply", "Apply");
    QPushButton* OK = DialogButton(this, "Button3", "OK");
    OK->setDefault(true);
    QPushButton* Cancel = DialogButton(this, "Button4", "Cancel");
    Bottom->addStretch();
    Bottom->addWidget(Apply);
    Bottom->addWidget(OK);
    Bottom->addWidget(Cancel);

    auto* Panels = new QHBoxLayout;
    Panels->addLayout(Left);
    Panels->addLayout(Right, 1);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Panels);
    Layout->addLayout(Bottom);

    connect(New, &QPushButton::clicked, this, &TEditSchedules::NewClick);
    connect(FDelete, &QPushButton::clicked, this, &TEditSchedules::DeleteClick);
    connect(Apply, &QPushButton::clicked, this, &TEditSchedules::ApplyClick);
    // accept and reject both end in done, so storing and the name check happen there for either
    // button.
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FScheduleList, &QListWidget::itemClicked, this, [this] {
        // Storing refills the list; the group clicked stays selected by its
        // number.
        Store();
        // Needed when Store returns early, for an untouched new group: the list is then not
        // refilled and the clicked group would not be shown.
        ShowSelected();
    });
    Reset();
}

bool TEditSchedules::EditGroups(TScheduleList& List) {
    Start(List);
    return exec() == Accepted;
}

// Keeps a pointer to List for Apply and OK, so List must outlive the editing. FillList comes last
// because it picks the group to show from the working copy and sets FCurrent to it.
void TEditSchedules::Start(TScheduleList& List) {
    Reset();
    FCurrent = -1;
    FCallerList = &List;
    FWorking.Assign(List);
    FillList();
}

// Puts the fields to the defaults of a new group: no name, automatic, every day included. FCurrent
// is left alone, so a caller that starts a new group must set it to -1 itself.
void TEditSchedules::Reset() {
    FName->clear();
    FUpdAuto->setChecked(true);
    TUpdateDetailValues Values;
    for (int Bit : TUpdateDetails::DayBits)
        Values.Days.Include(Bit);
    Values.AtTime = 540;
    Values.EveryTime = 60;
    Values.EveryStart = 540;
    Values.EveryFinish = 1020;
    FDetails->SetValues(Values);
    FName->setFocus();
}

bool TEditSchedules::Store() {
    const std::string Name = FName->text().toStdString();
    // A new group with no name counts as not begun: nothing is added, and the list and fields stay
    // as they are.
    if (FCurrent == -1 && Name.empty())
        return false;
    bool Clash = false;
    for (int I = 0; I < FWorking.Count(); ++I) {
        const TSchedule* Other = FWorking.Items(I);
        // The group being stored is skipped by its number, otherwise keeping its own name would
        // count as a clash.
        if (Other->RefNo != FCurrent && platform::AsciiSameText(Other->Name, Name)) {
            Clash = true;
            FMessages.Show({TMessageKind::Plain,
                            "A group with the name \"" + Name +
                                "\" already exists. Please choose another name.",
                            TMessageButtons::Ok},
                           {});
            break;
        }
    }
    TSchedule* Schedule = FCurrent == -1 ? nullptr : FWorking.FindByRefNo(FCurrent);
    // A new group, or one whose number is no longer in the working copy, gets a fresh entry, and
    // FCurrent takes the number of that entry.
    if (Schedule == nullptr) {
        Schedule = FWorking.Add();
        FCurrent = Schedule->RefNo;
    }
    Schedule->Name = Name;
    Schedule->Manual = FUpdManual->isChecked();
    const TUpdateDetailValues Values = FDetails->Values();
    Schedule->DateWhen = Values.DateWhen;
    Schedule->Days = Values.Days;
    Schedule->Date = Values.Date;
    Schedule->TimeWhen = Values.Repeat ? 1 : 0;
    Schedule->AtTime = Values.AtTime;
    Schedule->EveryTime = Values.EveryTime;
    Schedule->EveryStart = Values.EveryStart;
    Schedule->EveryFinish = Values.EveryFinish;
    // Refilling ends in ShowSelected, so afterwards FCurrent and the fields follow the selected
    // row, not necessarily the group just stored. After a click on another group, that is the
    // clicked one.
    FillList();
    return Clash;
}

void TEditSchedules::FillList() {
    QListWidgetItem* Selected = FScheduleList->currentItem();
    // Read before clear, which deletes the items. The current item of a Qt list need not be
    // selected, hence the second test.
    const std::int32_t Remembered =
        Selected != nullptr && Selected->isSelected() ? Selected->data(Qt::UserRole).toInt() : -1;
    FScheduleList->clear();
    const std::vector<const TSchedule*> Sorted = SchedulesByName(FWorking);
    int Select = Sorted.empty() ? -1 : 0;
    for (const TSchedule* Schedule : Sorted) {
        auto* Item = new QListWidgetItem(QString::fromStdString(Schedule->Name));
        Item->setData(Qt::UserRole, Schedule->RefNo);
        FScheduleList->addItem(Item);
        // The row is found again by group number, as rows shift when groups are added or removed.
        // If the remembered group is the second one appended, count is 2 and Select becomes 1.
        // Without a match the first row stays chosen.
        if (Schedule->RefNo == Remembered && Remembered != -1)
            Select = FScheduleList->count() - 1;
    }
    // Setting the row from code does not emit itemClicked, so Store is not entered again from
    // here, and ShowSelected has to be called explicitly below.
    FScheduleList->setCurrentRow(Select);
    FDelete->setEnabled(true);
    ShowSelected();
}

void TEditSchedules::ShowSelected() {
    QListWidgetItem* Item = FScheduleList->currentItem();
    const TSchedule* Schedule = Item == nullptr || !Item->isSelected()
                                    ? nullptr
                                    : FWorking.FindByRefNo(Item->data(Qt::UserRole).toInt());
    if (Schedule == nullptr) {
        FCurrent = -1;
        FScheduleList->setCurrentRow(-1);
        Reset();
        return;
    }
    FCurrent = Schedule->RefNo;
    FName->setText(QString::fromStdString(Schedule->Name));
    (Schedule->Manual ? FUpdManual : FUpdAuto)->setChecked(true);
    TUpdateDetailValues Values;
    // Any stored value other than 2 is passed on as 3, so a 0 reaches the details as 3.
    Values.DateWhen = Schedule->DateWhen == 2 ? 2 : 3;
    Values.Days = Schedule->Days;
    Values.Date = Schedule->Date;
    Values.Repeat = Schedule->TimeWhen == 1;
    Values.AtTime = Schedule->AtTime;
    Values.EveryTime = Schedule->EveryTime;
    Values.EveryStart = Schedule->EveryStart;
    Values.EveryFinish = Schedule->EveryFinish;
    FDetails->SetValues(Values);
    FName->setFocus();
}

// Store comes first to keep the edits of the group shown. It may refill the fields from the
// selected row, so clearing them and setting FCurrent to -1 must follow it.
void TEditSchedules::NewClick() {
    Store();
    Reset();
    FCurrent = -1;
    FScheduleList->setCurrentRow(-1);
}

void TEditSchedules::DeleteClick() {
    // A new group being typed is not in the working copy yet, so clearing the fields is enough and
    // no question is asked.
    if (FCurrent == -1) {
        Reset();
        return;
    }
    const TSchedule* Schedule = FWorking.FindByRefNo(FCurrent);
    if (Schedule == nullptr)
        return;
    // The answer handler holds the number, not the pointer, and looks the group up again, because
    // the group may be gone by the time the answer arrives.
    const std::int32_t RefNo = Schedule->RefNo;
    FMessages.Show({TMessageKind::Question,
                    "Delete group \"" + Schedule->Name +
                        "\"? (any profiles which use this group will no longer be AutoUpdated)",
                    TMessageButtons::YesCancel},
                   [this, RefNo](TMessageAnswer Answer) {
                       const TSchedule* Gone = FWorking.FindByRefNo(RefNo);
                       if (Answer != TMessageAnswer::Yes || Gone == nullptr)
                           return;
                       FWorking.Remove(Gone);
                       // The selected row still carries the removed number, which no longer
                       // matches, so the first group is shown next, or empty fields when none is
                       // left.
                       FillList();
                   });
}

// Hands over the edits without saving the caller's list. A later Cancel does not take them back.
void TEditSchedules::ApplyClick() {
    Store();
    if (FCallerList != nullptr)
        FCallerList->Assign(FWorking);
}

void TEditSchedules::done(int Result) {
    // Returning without QDialog::done keeps the window open, for Cancel as well as for OK.
    if (Store())
        return;
    if (Result == Accepted && FCallerList != nullptr) {
        // The order matters: the copy must be handed over before it is cleared, and Save must come
        // after the caller's list has the edits.
        FCallerList->Assign(FWorking);
        FWorking.Clear();
        FCallerList->Save();
    }
    QDialog::done(Result);
}
