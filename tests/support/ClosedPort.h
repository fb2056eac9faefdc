#pragma once

namespace testsupport {

// A port on 127.0.0.1 with nothing listening on it: a connection there is
// refused.
int ClosedPort();

} // namespace testsupport
