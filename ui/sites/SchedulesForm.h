#pragma once

#include "foundation/DataStreamer.h"
#include "sites/ScheduleList.h"
#include "ui/controls/MessageBoxes.h"

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TUpdateDetails;

// "Edit Update Groups": edits the program's named schedules (update groups)
// on a private copy, which goes back to the caller's list on Apply and OK.
class TEditSchedules : public QDialog {
    Q_OBJECT

public:
    explicit TEditSchedules(TMessageBoxes& Messages, QWidget* Parent = nullptr);

    // Start, then shows the form modally. True for OK, when List has taken
    // the edits and was saved.
    bool EditGroups(TScheduleList& List);
    // Copies List (the caller's) into the working copy and shows its groups.
    void Start(TScheduleList& List);

    // The number of the group shown; -1 while a new group is typed.
    std::int32_t Current() const { return FCurrent; }
    const TScheduleList& Working() const { return FWorking; }

    // Stores the group shown into the working copy; true when its name
    // clashes with another group's (reported, and stored all the same).
    bool Store();
    void NewClick();
    void DeleteClick();
    void ApplyClick();
    // Closing stores first and closes only when the name does not clash; OK
    // then hands the working copy to the caller's list and saves it.
    void done(int Result) override;

private:
    void Reset();
    void FillList();
    void ShowSelected();

    // Every box it asks for is its own: modal to it, and an answer that
    // comes after it is gone does not reach it.
    TWindowMessageBoxes FWindowBoxes;
    TMessageBoxes& FMessages;
    TScheduleList* FCallerList = nullptr;
    // The working copy has a streamer of its own: only the caller's list
    // belongs to the program's data file.
    TDataStreamer FWorkingStreamer;
    TScheduleList FWorking{FWorkingStreamer};
    std::int32_t FCurrent = -1;

    QListWidget* FScheduleList;
    QPushButton* FDelete;
    QLineEdit* FName;
    QRadioButton* FUpdManual;
    QRadioButton* FUpdAuto;
    TUpdateDetails* FDetails;
};
