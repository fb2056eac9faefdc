/*
 * Runs GoogleTest with per-test temporary homes and no Qt application object.
 */
#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testsupport::InitTests(&argc, argv);
    return RUN_ALL_TESTS();
}
