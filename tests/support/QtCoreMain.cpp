#include "tests/support/TestMain.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

// Test main for code that needs Qt's event loop (timers, sockets, queued
// calls). The application object is not created when gtest only lists tests.
int main(int argc, char** argv) {
    std::unique_ptr<QCoreApplication> app;
    if (testsupport::InitTests(&argc, argv)) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    return RUN_ALL_TESTS();
}
