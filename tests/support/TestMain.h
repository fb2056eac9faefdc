#pragma once

namespace testsupport {

// Initialises GoogleTest and installs the listener that gives every test its
// own temporary HOME and XDG folders. Returns false when gtest was only asked
// to list the tests, in which case nothing else (no application object)
// should be created.
bool InitTests(int* argc, char** argv);

} // namespace testsupport
