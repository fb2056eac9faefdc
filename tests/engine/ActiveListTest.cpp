#include "engine/MainSupport.h"

#include "foundation/GlobalLocations.h"
#include "foundation/Logging.h"
#include "platform/DialUp.h"
#include "tests/engine/SiteFixture.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class ActiveList : public ::testing::Test {
protected:
    ActiveList() {
        GetLog().SetFileName(testsupport::CurrentHome() + "Log.log");
        // Collects the manager's messages, such as the one for a command without a handler; an
        // empty Shown means that no command raised one.
        Manager.OnShowMessage = [this](const std::string& Text) { Shown.push_back(Text); };
    }
    // The log outlives the fixture, so it must not keep pointing at this test's file.
    ~ActiveList() override { GetLog().SetFileName(""); }

    // Sends one command the way a page would. The result starts empty, so a command that writes no
    // answer gives "".
    std::string Ask(const std::string& Address) {
        TCommand command;
        command.ReadURL(Address, true);
        std::string result;
        Manager.Execute(command, result);
        return result;
    }

    static std::vector<int32_t> Entries(const TActiveList& List) { return List.List(); }

    static std::string Log() { return testsupport::ReadFileText(GetLog().FileName()); }

    testsupport::TTestSites Sites;
    TCommandManager Manager;
    std::vector<std::string> Shown;
    const std::string File = testsupport::CurrentHome() + "active.dat";
};

TEST_F(ActiveList, StartedSitesAreListedOnceAndSaved) {
    TActiveList list(Sites, Manager, File);
    EXPECT_FALSE(std::filesystem::exists(File));
    list.AddRefNo(5);
    list.AddRefNo(7);
    list.AddRefNo(5);
    EXPECT_EQ(Entries(list), (std::vector<int32_t>{5, 7}));
    EXPECT_EQ(testsupport::ReadFileText(File), "5\r\n7\r\n");

    // A second list on the same file starts from what the first one saved.
    TActiveList again(Sites, Manager, File);
    EXPECT_EQ(Entries(again), (std::vector<int32_t>{5, 7}));
    EXPECT_NE(Log().find("Write Active list\r\nActive: 2 items\r\n"), std::string::npos);
    EXPECT_NE(Log().find("Active list read. Lines: 2\r\n"), std::string::npos);

    EXPECT_TRUE(again.RemoveRefNo(5));
    EXPECT_FALSE(again.RemoveRefNo(5));
    EXPECT_TRUE(again.RemoveRefNo(7));
    // Removing the last entry deletes the file instead of leaving an empty one.
    EXPECT_FALSE(std::filesystem::exists(File));
    EXPECT_NE(Log().find("Deleting active log\r\n"), std::string::npos);
    EXPECT_EQ(Log().find("Error deleting Active list"), std::string::npos);
    EXPECT_EQ(TActiveList::DefaultFileName(), DataFolder + "active.dat");
}

TEST_F(ActiveList, LoadingSkipsMinusOneAndStopsAtABadLine) {
    const struct {
        const char* Text;
        std::vector<int32_t> Entries;
        const char* Logged;
    } cases[] = {
        {"5\r\n-1\r\n7\r\n", {5, 7}, "Active list read. Lines: 2\r\n"},
        {"5\n7", {5, 7}, "Active list read. Lines: 2\r\n"},
        {"3\r\n3\r\n", {3, 3}, "Active list read. Lines: 2\r\n"},
        {"5\r\nseven\r\n7\r\n",
         {5},
         "Error reading active list\r\nError in active list file format\r\n"},
        {"5\r\n\r\n7\r\n", {5}, "Error in active list file format\r\n"},
    };
    // A -1 is skipped and not counted, so 5, -1, 7 logs two lines. Duplicates in the file are
    // kept, though AddRefNo refuses them. A word or a blank line ends the reading, but the entries
    // before it stay.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        testsupport::WriteFileText(File, c.Text);
        GetLog().SetFileName(testsupport::CurrentHome() + "Log.log"); // a fresh log
        TActiveList list(Sites, Manager, File);
        EXPECT_EQ(Entries(list), c.Entries);
        EXPECT_NE(Log().find(c.Logged), std::string::npos) << Log();
    }
}

TEST_F(ActiveList, FileProblemsAreLoggedNeverRaised) {
    // A folder under the file's own name makes the reading fail.
    std::filesystem::create_directories(File);
    {
        TActiveList list(Sites, Manager, File);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_NE(Log().find("Exception reading active list\r\n"), std::string::npos);
    }
    // Here the parent folder does not exist, so the save that AddRefNo triggers fails.
    TActiveList list(Sites, Manager, testsupport::CurrentHome() + "missing/active.dat");
    EXPECT_NO_THROW(list.AddRefNo(4));
    EXPECT_NE(Log().find("Error writing active list: "), std::string::npos);
}

TEST_F(ActiveList, PausedSitesAreIterated) {
    Sites.Add(1, "Running").Running = true;
    Sites.Add(2, "Second");
    Sites.Add(4, "Fourth <&>");
    TActiveList list(Sites, Manager, File);
    // Of the four entries 1 is running and 3 has no site, which leaves 2 and 4 as paused.
    for (int32_t number : {1, 2, 3, 4}) {
        list.AddRefNo(number); // 3 has no site
    }
    EXPECT_EQ(Ask("app://havepausedsites"), "T");
    EXPECT_EQ(Ask("app://pausedsitecount"), "2");
    std::vector<std::string> listed;
    // The cursor lives in the list between commands: firstpaused sets it, morepaused tells whether
    // it stands on an entry, nextpaused moves it on.
    for (std::string more = Ask("app://firstpaused"); Ask("app://morepaused") == "T";
         more = Ask("app://nextpaused")) {
        listed.push_back(Ask("app://currentpausedid") + " " + Ask("app://currentpausedname"));
    }
    // Names come back escaped for HTML; ids are plain numbers.
    EXPECT_EQ(listed, (std::vector<std::string>{"2 Second", "4 Fourth &lt;&amp;&gt;"}));
    EXPECT_EQ(list.Cursor(), -1);
    EXPECT_EQ(Ask("app://currentpausedid"), "");
    EXPECT_EQ(Ask("app://currentpausedname"), "");
    EXPECT_EQ(Ask("app://listcommands"), "");
    EXPECT_TRUE(Shown.empty());
}

TEST_F(ActiveList, WithoutPausedSitesTheIterationIsEmpty) {
    Sites.Add(1, "Running").Running = true;
    TActiveList list(Sites, Manager, File);
    list.AddRefNo(1);
    list.AddRefNo(8); // no such site
    EXPECT_EQ(Ask("app://havepausedsites"), "F");
    EXPECT_EQ(Ask("app://pausedsitecount"), "0");
    EXPECT_EQ(Ask("app://firstpaused"), "F");
    EXPECT_EQ(Ask("app://morepaused"), "F");
}

TEST_F(ActiveList, RemovingAtTheCursorContinuesWithTheNextEntry) {
    for (int32_t number : {2, 9, 6}) {
        Sites.Add(number, "Site " + std::to_string(number));
    }
    TActiveList list(Sites, Manager, File);
    for (int32_t number : {2, 9, 6}) {
        list.AddRefNo(number);
    }
    Ask("app://firstpaused");
    EXPECT_EQ(Ask("app://nextpaused"), "T");
    EXPECT_EQ(Ask("app://currentpausedid"), "9");
    EXPECT_EQ(Ask("app://removepaused?id=9"), "T");
    EXPECT_EQ(testsupport::ReadFileText(File), "2\r\n6\r\n");
    // With the cursor on 9, the middle of 2, 9, 6, the removal moves 6 into its place. A plain
    // step forward would then skip 6, yet nextpaused must still land on it.
    EXPECT_EQ(Ask("app://nextpaused"), "T");
    EXPECT_EQ(Ask("app://currentpausedid"), "6");

    // An id no longer listed, or no id at all, is answered with F and not with a message.
    EXPECT_EQ(Ask("app://removepaused?id=9"), "F");
    EXPECT_EQ(Ask("app://removepaused"), "F");
    EXPECT_TRUE(Shown.empty());
    // The handler leaves with the list.
    EXPECT_EQ(Manager.HandlerCount(), 1);
}

TEST_F(ActiveList, OtherCommandsAreLeftToOtherHandlers) {
    {
        TActiveList list(Sites, Manager, File);
        // The list's handler does not take this command, so the manager reports it as unhandled.
        Ask("app://resumepaused?id=3");
        EXPECT_EQ(Shown, (std::vector<std::string>{"No handler found for command 'resumepaused'"}));
    }
    EXPECT_EQ(Manager.HandlerCount(), 0);
}

TEST_F(ActiveList, DialUpConnectionIsSeenWhenOneIsOpen) {
    class TOneOpen : public platform::DialUp {
    public:
        explicit TOneOpen(bool Open) : FOpen(Open) {}
        // The entry exists in both cases, so the answer can depend only on the open connections.
        std::vector<std::string> Entries() override { return {"Modem"}; }
        std::vector<std::string> OpenConnections() override {
            return FOpen ? std::vector<std::string>{"Modem"} : std::vector<std::string>{};
        }

    private:
        bool FOpen;
    };
    platform::SetDialUp(std::make_unique<TOneOpen>(true));
    EXPECT_TRUE(TActiveList::IsDialUpConnected());
    platform::SetDialUp(std::make_unique<TOneOpen>(false));
    EXPECT_FALSE(TActiveList::IsDialUpConnected());
    // Takes the stub out again, so that later tests do not meet it.
    platform::SetDialUp(nullptr);
}

} // namespace
