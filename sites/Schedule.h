#pragma once

#include "foundation/Exception.h"

#include <cstdint>
#include <string>

class TTag;

// A schedule tag that cannot be read.
class EScheduleError : public Exception {
public:
    using Exception::Exception;
};

// A set of the numbers 0 to 15: the week days of an update plan, bit 2
// Monday to bit 7 Saturday and bit 8 Sunday.
class TDaySet {
public:
    static constexpr int Size = 16;

    constexpr TDaySet() = default;
    constexpr explicit TDaySet(std::uint16_t Bits) : FBits(Bits) {}

    // False for a number outside 0..15.
    constexpr bool Has(int Day) const { return InRange(Day) && (FBits >> Day & 1u) != 0; }
    // A number outside 0..15 is no member and changes nothing.
    constexpr void Include(int Day) {
        if (InRange(Day))
            FBits = static_cast<std::uint16_t>(FBits | 1u << Day);
    }
    constexpr void Exclude(int Day) {
        if (InRange(Day))
            FBits = static_cast<std::uint16_t>(FBits & ~(1u << Day));
    }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr std::uint16_t Bits() const { return FBits; }
    constexpr bool operator==(const TDaySet&) const = default;

    static constexpr bool InRange(int Day) { return Day >= 0 && Day < Size; }

private:
    std::uint16_t FBits = 0;
};

// A named schedule (an update group): a repeating-update plan that several
// sites follow instead of their own.
class TSchedule {
public:
    // Week days of a weekly update.
    TDaySet Days;
    std::string Name;
    // Day of the month of a monthly update.
    std::int32_t Date = 0;
    // End of the repeat window in minutes after midnight; 1440 is the end of
    // the day.
    std::int32_t EveryFinish = 0;
    // 0 none, 2 weekly on Days, 3 monthly on Date.
    std::uint8_t DateWhen = 0;
    // Picture file shown for the group.
    std::string Icon;
    // Start of the repeat window, minutes.
    std::int32_t EveryStart = 0;
    // Repeat interval, minutes.
    std::int32_t EveryTime = 0;
    // Time of day when not repeating, minutes.
    std::int32_t AtTime = 0;
    // Unique within the list.
    std::int32_t RefNo = 0;
    // 0 once at AtTime; otherwise every EveryTime minutes within the window.
    std::uint8_t TimeWhen = 0;
    // The group is updated by hand only.
    bool Manual = false;

    // Copies every field, RefNo and TimeWhen included.
    void Assign(const TSchedule& Other) { *this = Other; }
    bool operator==(const TSchedule&) const = default;

    // Reads the attributes of a schedule tag in order (Days emptied first).
    // Raises EScheduleError "Unknown Attr in Schedule tag: " and the name for
    // an attribute of another name, and EConvertError for a number that is
    // none. A day outside 0..15 is no week day and is left out.
    void ReadTag(const TTag& Tag);
    // Appends the schedule as one line:
    //   <schedule refno=3 name="A &amp; B" icon="" datewhen=2 day=2 day=6 date=1
    //   timewhen=1 attime=420 everytime=60 everystart=540 everyfinish=960></schedule>
    // and CR LF (one line in the file), "manual=true " before datewhen when
    // Manual is set.
    void WriteTag(std::string& Text) const;
};
