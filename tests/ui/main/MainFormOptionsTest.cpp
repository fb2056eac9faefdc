/*
 * Drives the options dialog of one main window through a cancelled and then a confirmed pass. Each
 * pass sets the globals, triggers the menu action while a queued callback edits and closes the
 * dialog, then compares globals, options file, engine, clipboard listener and autostart entry. The
 * window is shared, so the second pass starts from the state the first left.
 */
#include "ui/main/MainForm.h"

#include "engine/DLEngine.h"
#include "engine/TnwTimerComm.h"
#include "foundation/Globals.h"
#include "platform/AutoStart.h"
#include "platform/IniFile.h"
#include "tests/support/TempHome.h"
#include "tests/ui/RecordedMessages.h"
#include "ui/dialogs/CBListener.h"
#include "ui/dialogs/Options.h"

#include <QAction>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Confirmed or cancelled, the options dialog is followed by the save of the
// options file and by the options reaching the engine and the windows.
TEST(MainFormOptions, CancelStillSavesAndAppliesTheOptions) {
    InitializeGlobals();
    if (const char* Resources = std::getenv("TARNWICK_RESOURCES"))
        ::ProgramFolder = std::string(Resources) + "/";
    ::DataFolder = testsupport::MakeTempFolder("data");
    ::DefaultRoot = testsupport::MakeTempFolder("sites");
    ::GlobalsFileName = ::DataFolder + "Globals.dat";
    testsupport::TRecordedMessages Boxes;
    TMainForm Form(Boxes);
    TTimerComm().SetAutoStart();
    const std::string Entry = platform::AutoStartEntryPath(TTimerComm::EntryName);
    // Without an entry at this point, the later check that it is gone would prove nothing.
    ASSERT_TRUE(std::filesystem::exists(Entry));

    struct Case {
        bool Confirm;
        int Paralel;
    };
    for (const Case C : {Case{false, 9}, Case{true, 4}}) {
        ::Paralel = C.Paralel;
        ::Clipboard = !C.Confirm;
        ::ShowInTray = C.Confirm;
        // Queued before the trigger, since the callback needs an event loop that runs while the
        // dialog is open.
        QTimer::singleShot(0, &Form, [&Form, C] {
            TOptions& Options = Form.Options();
            ASSERT_TRUE(Options.isVisible());
            Options.Parallel()->setValue(C.Paralel + 1);
            if (C.Confirm)
                Options.accept();
            else
                Options.reject();
        });
        Form.Action(QStringLiteral("acOptions"))->trigger();
        // Cancelling drops the edit, so 9 stays 9 although the box held 10; confirming turns 4
        // into 5.
        const int Expected = C.Confirm ? C.Paralel + 1 : C.Paralel;
        EXPECT_EQ(::Paralel, Expected);
        // The empty default makes a missing key fail the comparison.
        EXPECT_EQ(platform::IniFile(::GlobalsFileName).ReadString("Settings", "Paralel", ""),
                  std::to_string(Expected));
        EXPECT_EQ(Form.Engine().GetThreadCount(), Expected);
        EXPECT_EQ(Form.ClipboardListener().Active(), !C.Confirm);
        // The tray option off removes the autostart entry.
        EXPECT_FALSE(std::filesystem::exists(Entry));
    }
    EXPECT_TRUE(Boxes.Shown.empty());
}

} // namespace
