#include "tests/support/TestMain.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

// Test main for widget code. The application object is not created when
// gtest only lists tests.
int main(int argc, char** argv) {
    std::unique_ptr<QApplication> app;
    if (testsupport::InitTests(&argc, argv)) {
        app = std::make_unique<QApplication>(argc, argv);
    }
    return RUN_ALL_TESTS();
}
