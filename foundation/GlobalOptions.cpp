/*
 * Resets every option by walking the table, then the two values that have no row in it.
 */
#include "foundation/GlobalOptions.h"

#include "foundation/GlobalOptionTable.h"
#include "foundation/GlobalsDialUp.h"

void SetGlobalDefaults() {
    RefreshDialUpEntries();
    for (const TOptionKey& Option : OptionKeys()) {
        SetOptionDefault(Option);
    }
    UseFastStripParser = true;
    NewsFeedIntervalDays = 1;
}
