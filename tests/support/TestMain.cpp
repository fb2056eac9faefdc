/*
 * Ties a TempHome to the run of each test: created before the test's fixture, destroyed after it.
 */
#include "tests/support/TestMain.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace testsupport {

namespace {

class TempHomeListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { FHome = std::make_unique<TempHome>(); }
    void OnTestEnd(const ::testing::TestInfo&) override { FHome.reset(); }

    std::unique_ptr<TempHome> FHome;
};

} // namespace

// InitGoogleTest goes first because it takes its own flags out of argv. The listener list owns
// what is appended to it.
bool InitTests(int* argc, char** argv) {
    ::testing::InitGoogleTest(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TempHomeListener);
    return !::testing::GTEST_FLAG(list_tests);
}

} // namespace testsupport
