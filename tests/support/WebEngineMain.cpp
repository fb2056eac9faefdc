#include "tests/support/WebEngineMain.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

// The browser engine inside the test process is a prebuilt library: the
// sanitizers must not count its own faults against our code. It frees some
// objects through a base of another size and keeps some allocations until
// the process ends; both checks stay on for every other test program.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\n"
           "leak:libfontconfig.so\n"
           // On a real X server Qt talks to the session bus, whose library
           // keeps a few blocks until the process ends.
           "leak:libdbus-1.so\n";
}

// Test main for code on Qt WebEngine. The application object is not created
// when gtest only lists tests.
int main(int argc, char** argv) {
    std::unique_ptr<QApplication> app;
    if (testsupport::InitTests(&argc, argv)) {
        testsupport::BeforeApplication();
        app = std::make_unique<QApplication>(argc, argv);
    }
    return RUN_ALL_TESTS();
}
