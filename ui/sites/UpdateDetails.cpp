/*
 * Builds the day and time controls of a repeating update and moves a TUpdateDetailValues in and
 * out of them. The constructor leaves both pairs of radio buttons unchecked and no date chosen, so
 * SetValues has to run before Values returns a real plan. The week-day arrays share one index,
 * Monday first, which ties each box to its name, caption and bit. SchedulesByName stands apart and
 * only sorts pointers to the groups of a list.
 */
#include "ui/sites/UpdateDetails.h"

#include "platform/ByteText.h"
#include "sites/ScheduleList.h"
#include "ui/controls/NamedWidgets.h"
#include "ui/controls/SpinTime.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr std::array<const char*, 7> DayNames{"UpdMonday",   "UpdTuesday", "UpdWednesday",
                                              "UpdThursday", "UpdFriday",  "UpdSaturday",
                                              "UpdSunday"};
constexpr std::array<const char*, 7> DayCaptions{"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                 "Friday", "Saturday", "Sunday"};

// "1st", "2nd", "3rd", "4th" .. "20th", "21st", "22nd", "23rd", "24th" ..
QString Ordinal(int Day) {
    const char* Suffix = "th";
    // 11, 12 and 13 take "th" in spite of their last digit, while 21 and 31 take "st". The test
    // looks at the whole number, so it fits days of a month but not numbers above 100.
    if (Day < 11 || Day > 13) {
        switch (Day % 10) {
        case 1:
            Suffix = "st";
            break;
        case 2:
            Suffix = "nd";
            break;
        case 3:
            Suffix = "rd";
            break;
        default:
            break;
        }
    }
    return QString::number(Day) + QString::fromLatin1(Suffix);
}

TSpinTime* TimeEdit(QWidget* Parent, const char* Name) {
    auto* Edit = Named(new TSpinTime(Parent), Name);
    // 1440 stands for the end of the day.
    Edit->SetMaxValue(1440);
    return Edit;
}

} // namespace

TUpdateDetails::TUpdateDetails(const QString& DayCaption, const QString& TimeCaption,
                               const QString& MinutesCaption, QWidget* Parent)
    : QWidget(Parent) {
    DateGroup = new QGroupBox(DayCaption, this);
    UpdDays = Named(new QRadioButton(QStringLiteral("On &selected days"), DateGroup), "UpdDays");
    UpdOnDate = Named(new QRadioButton(QStringLiteral("&On the"), DateGroup), "UpdOnDate");
    UpdDate = Named(new QComboBox(DateGroup), "UpdDate");
    // The items must stay in day order without gaps, because SetValues and Values convert between
    // day and index by 1. Adding the first item also selects it, which is why the index is reset
    // further down.
    for (int Day = 1; Day <= 31; ++Day)
        UpdDate->addItem(Ordinal(Day));
    auto* DateLayout = new QGridLayout(DateGroup);
    DateLayout->addWidget(UpdDays, 0, 0, 1, 4);
    for (std::size_t I = 0; I < DayBoxes.size(); ++I) {
        DayBoxes[I] =
            Named(new QCheckBox(QString::fromLatin1(DayCaptions[I]), DateGroup), DayNames[I]);
        // Four boxes to a row below the radio button: Friday, index 4, opens row 2, and Sunday,
        // index 6, lands in its third column. Row 3 is left for the day of the month.
        DateLayout->addWidget(DayBoxes[I], 1 + static_cast<int>(I) / 4, static_cast<int>(I) % 4);
    }
    auto* OnDateRow = new QHBoxLayout;
    OnDateRow->addWidget(UpdOnDate);
    OnDateRow->addWidget(UpdDate);
    OnDateRow->addWidget(new QLabel(QStringLiteral("of every month"), DateGroup));
    OnDateRow->addStretch();
    DateLayout->addLayout(OnDateRow, 3, 0, 1, 4);

    TimeGroup = new QGroupBox(TimeCaption, this);
    UpdAtTime = Named(new QRadioButton(QStringLiteral("At this time:"), TimeGroup), "UpdAtTime");
    UpdTime = TimeEdit(TimeGroup, "UpdTime");
    UpdEvery = Named(new QRadioButton(QStringLiteral("Every"), TimeGroup), "UpdEvery");
    UpdEveryMins = Named(new QSpinBox(TimeGroup), "UpdEveryMins");
    // The spin box forces values into this range, so an interval of 500 passed to SetValues would
    // come back from Values as 400.
    UpdEveryMins->setRange(0, 400);
    UpdEveryMins->setSingleStep(15);
    UpdBetweenStart = TimeEdit(TimeGroup, "UpdBetweenStart");
    UpdBetweenFinish = TimeEdit(TimeGroup, "UpdBetweenFinish");
    auto* TimeLayout = new QGridLayout(TimeGroup);
    TimeLayout->addWidget(UpdAtTime, 0, 0);
    TimeLayout->addWidget(UpdTime, 0, 1);
    TimeLayout->addWidget(UpdEvery, 1, 0);
    TimeLayout->addWidget(UpdEveryMins, 1, 1);
    TimeLayout->addWidget(new QLabel(MinutesCaption, TimeGroup), 1, 2);
    TimeLayout->addWidget(new QLabel(QStringLiteral("between"), TimeGroup), 2, 0);
    TimeLayout->addWidget(UpdBetweenStart, 2, 1);
    TimeLayout->addWidget(new QLabel(QStringLiteral("and"), TimeGroup), 2, 2);
    TimeLayout->addWidget(UpdBetweenFinish, 2, 3);

    // The radio buttons of each group exclude each other only within it.
    auto* DateButtons = new QButtonGroup(this);
    DateButtons->addButton(UpdDays);
    DateButtons->addButton(UpdOnDate);
    auto* TimeButtons = new QButtonGroup(this);
    TimeButtons->addButton(UpdAtTime);
    TimeButtons->addButton(UpdEvery);

    // Nothing chosen until a plan is shown.
    UpdDate->setCurrentIndex(-1);
    for (TSpinTime* Time : {UpdTime, UpdBetweenStart, UpdBetweenFinish})
        Time->SetValue(0);

    auto* Layout = new QVBoxLayout(this);
    // The widget sits inside another window, whose own layout gives the margins; a second set
    // would indent the two groups.
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(DateGroup);
    Layout->addWidget(TimeGroup);
}

void TUpdateDetails::SetValues(const TUpdateDetailValues& Values) {
    (Values.DateWhen == 2 ? UpdDays : UpdOnDate)->setChecked(true);
    // Boxes whose bit is missing are cleared as well, so nothing is left of a plan shown before.
    // Box 0 tests bit 2 for Monday, box 6 bit 8 for Sunday.
    for (std::size_t I = 0; I < DayBoxes.size(); ++I)
        DayBoxes[I]->setChecked(Values.Days.Has(DayBits[I]));
    // A date outside the month is moved to the nearest end: 0 selects the 1st and 40 the 31st.
    UpdDate->setCurrentIndex(std::clamp(Values.Date - 1, 0, UpdDate->count() - 1));
    (Values.Repeat ? UpdEvery : UpdAtTime)->setChecked(true);
    // The times are filled in whichever button is checked, so the settings not in use also survive
    // a trip through Values.
    UpdTime->SetValue(Values.AtTime);
    UpdEveryMins->setValue(Values.EveryTime);
    UpdBetweenStart->SetValue(Values.EveryStart);
    UpdBetweenFinish->SetValue(Values.EveryFinish);
}

TUpdateDetailValues TUpdateDetails::Values() const {
    TUpdateDetailValues Values;
    // Anything but "On selected days" counts as 3, also when neither button is checked.
    Values.DateWhen = UpdDays->isChecked() ? 2 : 3;
    for (std::size_t I = 0; I < DayBoxes.size(); ++I)
        if (DayBoxes[I]->isChecked())
            Values.Days.Include(DayBits[I]);
    // With no date chosen the index is -1 and Date becomes 0, which is not a day of the month.
    Values.Date = UpdDate->currentIndex() + 1;
    // Tests the other button, so Repeat is also true while neither is checked.
    Values.Repeat = !UpdAtTime->isChecked();
    Values.AtTime = UpdTime->Value();
    Values.EveryTime = UpdEveryMins->value();
    Values.EveryStart = UpdBetweenStart->Value();
    Values.EveryFinish = UpdBetweenFinish->Value();
    return Values;
}

// The result points at the schedules List hands out and owns none of them, so it must not be used
// after they are destroyed.
std::vector<const TSchedule*> SchedulesByName(const TScheduleList& List) {
    std::vector<const TSchedule*> Sorted;
    for (int I = 0; I < List.Count(); ++I)
        Sorted.push_back(List.Items(I));
    // The stable sort is what keeps equal names in list order: "news", "Alpha", "News" becomes
    // "Alpha", "news", "News".
    std::stable_sort(Sorted.begin(), Sorted.end(), [](const TSchedule* A, const TSchedule* B) {
        return platform::AsciiLowerCase(A->Name) < platform::AsciiLowerCase(B->Name);
    });
    return Sorted;
}
