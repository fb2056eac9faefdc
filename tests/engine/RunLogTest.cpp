/*
 * Runs a log in a fresh temporary folder and compares the file it leaves with the lines written to
 * it. Each log lives in an inner block, so its destructor has run before the last read of the
 * file.
 */
#include "engine/run/RunLog.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string Text(const std::string& Name) {
    // A file that does not exist reads as empty text, so a log that wrote nothing fails the
    // comparison instead of the read.
    return std::filesystem::exists(Name) ? testsupport::ReadFileText(Name) : std::string();
}

} // namespace

// Lines are gathered and written in batches, but every line written reaches
// the file in order, its secrets hidden, whatever way the log is let go of.
TEST(RunLog, GatheredLinesReachTheFileInOrderWithTheirSecretsHidden) {
    enum class TEnd { Flush, Destroy, MoveOver };
    for (const TEnd End : {TEnd::Flush, TEnd::Destroy, TEnd::MoveOver}) {
        SCOPED_TRACE(static_cast<int>(End));
        const std::string Folder = testsupport::MakeTempFolder("runlog");
        const std::string Name = Folder + "Siteloom/Recover.log";
        std::string Expected;
        {
            TRunLog Log(TCopyDataFolder(Folder), "Recover.log", false);
            Log.AddSecret("hunter2");
            for (int N = 0; N < 1000; ++N) {
                Log.Write("line " + std::to_string(N) + " pw=hunter2");
                Expected += "line " + std::to_string(N) + " pw=*****\r\n";
            }
            switch (End) {
            case TEnd::Flush:
                Log.Flush();
                EXPECT_EQ(Text(Name), Expected);
                break;
            case TEnd::Destroy:
                break;
            case TEnd::MoveOver:
                // The log taking its place writes its lines first.
                Log = TRunLog(TCopyDataFolder(Folder), "other.log", false);
                EXPECT_EQ(Text(Name), Expected);
                break;
            }
        }
        // Read after the destructor: in the Flush case this also shows that flushed lines are not
        // written a second time.
        EXPECT_EQ(Text(Name), Expected);
    }
}

TEST(RunLog, RemoveDropsTheGatheredLinesWithTheFile) {
    const std::string Folder = testsupport::MakeTempFolder("runlog");
    const std::string Name = Folder + "Siteloom/Strip.log";
    {
        TRunLog Log(TCopyDataFolder(Folder), "Strip.log", true);
        Log.Write("first");
        Log.Write("second");
        Log.Remove();
        EXPECT_FALSE(std::filesystem::exists(Name));
        // The log stays usable after Remove, and this line starts the file anew.
        Log.Write("after");
    }
    const std::string Written = Text(Name);
    EXPECT_EQ(Written.find("first"), std::string::npos);
    // The time varies, so only the length is compared: 8 for the time, 2 for the separator, 5 for
    // the word and 2 for the line end make 17.
    EXPECT_EQ(Written.size(), std::string("hh:mm:ss: after\r\n").size());
    EXPECT_NE(Written.find(": after\r\n"), std::string::npos);
}
