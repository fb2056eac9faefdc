#pragma once

#include "sites/Schedule.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;
class TScheduleList;
class TSpinTime;

// The groups of List in the order the windows list them: by name ignoring
// ASCII case, equal names in list order.
std::vector<const TSchedule*> SchedulesByName(const TScheduleList& List);

// The days and times of a repeating update as the two windows that edit one
// show them (the update groups editor and the site wizard's Update page).
struct TUpdateDetailValues {
    // 2 on the week days of Days, 3 on the day of the month Date.
    std::uint8_t DateWhen = 2;
    TDaySet Days;
    std::int32_t Date = 1;
    // Once a day at AtTime, else every EveryTime minutes between EveryStart
    // and EveryFinish.
    bool Repeat = false;
    std::int32_t AtTime = 0;
    std::int32_t EveryTime = 0;
    std::int32_t EveryStart = 0;
    std::int32_t EveryFinish = 0;
};

// The two groups of a repeating update: the days ("On selected days" with a
// box per week day, or "On the" day of the month) and the times ("At this
// time:", or "Every" so many minutes between two times). The controls carry
// the names the windows use for them.
class TUpdateDetails : public QWidget {
    Q_OBJECT

public:
    // The captions differ between the two windows.
    TUpdateDetails(const QString& DayCaption, const QString& TimeCaption,
                   const QString& MinutesCaption, QWidget* Parent = nullptr);

    void SetValues(const TUpdateDetailValues& Values);
    TUpdateDetailValues Values() const;

    // Week-day bit of each box, Monday first.
    static constexpr std::array<int, 7> DayBits{2, 3, 4, 5, 6, 7, 8};

    QGroupBox* DateGroup;
    QRadioButton* UpdDays;
    std::array<QCheckBox*, 7> DayBoxes{};
    QRadioButton* UpdOnDate;
    QComboBox* UpdDate;
    QGroupBox* TimeGroup;
    QRadioButton* UpdAtTime;
    TSpinTime* UpdTime;
    QRadioButton* UpdEvery;
    QSpinBox* UpdEveryMins;
    TSpinTime* UpdBetweenStart;
    TSpinTime* UpdBetweenFinish;
};
