#pragma once

namespace testsupport {

// Defined by each test program built on the web engine test main: what has
// to happen before the application object exists (registering URL schemes).
void BeforeApplication();

} // namespace testsupport
