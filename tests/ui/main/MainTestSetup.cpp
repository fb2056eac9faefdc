/*
 * Registers the browser schemes before the application object exists, as Qt WebEngine requires.
 */
#include "ui/browser/BrowserProfiles.h"

#include "tests/support/WebEngineMain.h"

void testsupport::BeforeApplication() {
    RegisterBrowserSchemes();
}
