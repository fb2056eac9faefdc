#include "foundation/GlobalOptions.h"
#include "platform/DialUp.h"
#include "tests/ui/RecordedMessages.h"
#include "ui/dialogs/DeleteConfirm.h"
#include "ui/dialogs/Options.h"

#include <QCheckBox>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

class TNoDialUp : public platform::DialUp {
public:
    std::vector<std::string> Entries() override { return {}; }
    std::vector<std::string> OpenConnections() override { return {}; }
};

// The Options dialog speaks of what Linux has: the trash, no file notify
// messages; a box that cannot be used shows unticked. The options behind
// the hidden and the greyed box keep what they were read with.
TEST(LinuxWords, OptionsDialog) {
    SetGlobalDefaults();
    platform::SetDialUp(std::make_unique<TNoDialUp>());
    testsupport::TRecordedMessages Boxes;
    for (const bool Stored : {true, false}) {
        ::Notify = Stored;
        ::ShowDeals = Stored;
        TOptions Options(Boxes);
        Options.TrayAvailable = [] { return true; };
        Options.Load();
        EXPECT_EQ(Options.Recycle()->text(), QStringLiteral("&Deleted items go to the trash"));
        EXPECT_TRUE(Options.Notify()->isHidden());
        EXPECT_FALSE(Options.ShowDeals()->isEnabled());
        EXPECT_FALSE(Options.ShowDeals()->isChecked());
        ASSERT_TRUE(Options.Apply());
        EXPECT_EQ(::Notify, Stored);
        EXPECT_EQ(::ShowDeals, Stored);
    }
    platform::SetDialUp(nullptr);
}

// Deleting a site offers its downloaded files in plain words.
TEST(LinuxWords, DeleteDialog) {
    TDeleteConfirm Dialog;
    EXPECT_EQ(Dialog.Files()->text(), QStringLiteral("&The site's downloaded files"));
}

} // namespace
