#pragma once

class TScheduleList;

// What a site needs of the list that holds it: the named schedules its
// update plan may follow, and whether an attribute it does not know is an
// error.
class TSiteOwner {
public:
    virtual ~TSiteOwner() = default;

    // Null when the owner has no schedules.
    virtual const TScheduleList* Schedules() const = 0;
    // Off while the sites file is read (an unknown attribute is ignored
    // there), on otherwise.
    virtual bool Strict() const = 0;
};
