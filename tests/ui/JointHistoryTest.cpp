#include "ui/browser/JointHistory.h"

#include <gtest/gtest.h>

namespace {

using TEntry = TJointHistory::TEntry;
constexpr int Copy = 0;
constexpr int Web = 1;

TEST(JointHistory, BackAndForwardRunThroughBothPages) {
    TJointHistory History;
    EXPECT_FALSE(History.CanGoBack());
    History.Committed(Copy, 0, true);
    History.Committed(Web, 0, true);
    History.Committed(Copy, 1, true);
    History.Committed(Web, 1, true);
    EXPECT_EQ(History.Back(), (TEntry{Copy, 1}));
    EXPECT_EQ(History.Back(), (TEntry{Web, 0}));
    EXPECT_EQ(History.Back(), (TEntry{Copy, 0}));
    EXPECT_EQ(History.Back(), std::nullopt);
    EXPECT_EQ(History.Forward(), (TEntry{Web, 0}));
    // The page's own commit of the move changes nothing more.
    History.Committed(Web, 0, false);
    EXPECT_EQ(History.Current(), (TEntry{Web, 0}));
    EXPECT_TRUE(History.CanGoBack());
    EXPECT_TRUE(History.CanGoForward());
}

TEST(JointHistory, NewEntryDropsWhatLayAhead) {
    TJointHistory History;
    History.Committed(Web, 0, true);
    History.Committed(Web, 1, true);
    History.Committed(Web, 2, true);
    History.Committed(Copy, 0, true);
    History.Back();
    History.Back();
    // A new page in the web page takes the place of its entry 2; the copy
    // after it is gone as well, though the entry looks like the next one.
    History.Committed(Web, 2, true);
    EXPECT_FALSE(History.CanGoForward());
    EXPECT_EQ(History.Back(), (TEntry{Web, 1}));
}

TEST(JointHistory, MovesThePageMadeItselfAreFollowed) {
    TJointHistory History;
    History.Committed(Web, 0, true);
    History.Committed(Web, 1, true);
    History.Committed(Web, 0, false); // the page's own back
    EXPECT_EQ(History.Current(), (TEntry{Web, 0}));
    History.Committed(Web, 1, false); // and forward
    EXPECT_EQ(History.Current(), (TEntry{Web, 1}));
    History.Committed(Web, 1, false); // a reload
    History.Committed(Web, 1, true);  // the same address again
    EXPECT_EQ(History.Current(), (TEntry{Web, 1}));
    EXPECT_FALSE(History.CanGoForward());
    EXPECT_EQ(History.Back(), (TEntry{Web, 0}));
    EXPECT_EQ(History.Back(), std::nullopt);
}

} // namespace
