// A name a script held that the site does not have is no broken link of the
// site: it stays out of the Errors grid.
#include "tests/ui/content/ContentFixture.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ContentFixture;

class FailedGuess : public ::testing::Test, public ContentFixture {};

TEST_F(FailedGuess, StaysOutOfTheErrorsGrid) {
    TSite* Site = MakeSite(
        "guesses",
        {{"index.html", "text/html", TDownloadState::Success, true, true, TFileFlag::RootFile},
         {"missing.html", "text/html", TDownloadState::Failed, false, false, 0, 404},
         {"n0.png", "", TDownloadState::Failed, false, false, TFileFlag::Guess, 404}});
    Show(Site);
    EXPECT_EQ(Shown(*Area.ErrorsGrid),
              std::vector<std::string>{"http://guesses.test/missing.html"});
}

} // namespace
