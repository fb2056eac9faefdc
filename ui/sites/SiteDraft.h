#pragma once

#include "sites/Site.h"

// The parts of a site that the site wizard edits in place while it is open
// (filter rules with their edit marks, the advanced filter flag and
// expression, start addresses, web actions), copied so that nothing reaches
// the site before OK: a scheduled start meanwhile runs on the site as it
// was, and Cancel simply drops the copy.
class TSiteDraft {
public:
    explicit TSiteDraft(const TSite& Site);

    // The copy: a site outside any list holding the copied parts.
    TSite& Work() { return FWork; }
    const TSite& Work() const { return FWork; }

    // Puts the copied parts into Site: the filter rules without those
    // marked replaced, and with their marks cleared.
    void CommitTo(TSite& Site) const;

private:
    TSite FWork{nullptr, -1};
};
