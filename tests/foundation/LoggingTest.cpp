#include "foundation/Logging.h"

#include "platform/ProgramFolder.h"
#include "tests/support/TempHome.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string ReadFile(const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

TEST(Logging, TruncatesOnTheFirstLineOfARunThenAppends) {
    const std::string Name = testsupport::MakeTempFolder() + "Log.log";
    std::ofstream(Name) << "from the last run\r\n";
    {
        TLog Log;
        Log.SetFileName(Name);
        Log.Add("one");
        Log.Add("two\nthree"); // written as it stands
        EXPECT_EQ(ReadFile(Name), "one\r\ntwo\nthree\r\n");
        // Deleted while running: the next line starts the file again.
        std::filesystem::remove(Name);
        Log.Add("four");
        EXPECT_EQ(ReadFile(Name), "four\r\n");
        EXPECT_EQ(Log.LastMessage(), "four");
    }
    TLog NextRun;
    NextRun.SetFileName(Name);
    NextRun.Add("fresh");
    EXPECT_EQ(ReadFile(Name), "fresh\r\n");
}

TEST(Logging, KeepingTheFileOpenWritesTheSameLines) {
    const std::string Name = testsupport::MakeTempFolder() + "Log.log";
    TLog Log;
    Log.SetCloseAfterWrite(false);
    Log.SetFileName(Name);
    Log.Add("a");
    Log.Add("b");
    EXPECT_EQ(ReadFile(Name), "a\r\nb\r\n");
    // Pointing it at another file closes the first; the new one starts empty.
    const std::string Other = testsupport::MakeTempFolder() + "Other.log";
    std::ofstream(Other) << "old\r\n";
    Log.SetFileName(Other);
    Log.Add("c");
    EXPECT_EQ(ReadFile(Other), "c\r\n");
    EXPECT_EQ(ReadFile(Name), "a\r\nb\r\n");
}

TEST(Logging, FailuresAreSwallowed) {
    TLog NoFile;
    NoFile.Add("nowhere");
    EXPECT_EQ(NoFile.LastMessage(), "nowhere");

    const std::string Folder = testsupport::MakeTempFolder();
    TLog Missing;
    Missing.SetFileName(Folder + "no/such/folder/Log.log");
    Missing.Add("lost");
    EXPECT_FALSE(std::filesystem::exists(Folder + "no"));

    // A file name that is a folder cannot be opened either.
    TLog Directory;
    Directory.SetFileName(Folder);
    Directory.Add("lost");
    EXPECT_TRUE(std::filesystem::is_directory(Folder));
}

TEST(Logging, TheProcessLogWritesNothingUntilItsFileIsSet) {
    TLog& Log = GetLog();
    EXPECT_EQ(&Log, &GetLog());
    EXPECT_EQ(Log.FileName(), "");
    Log.Add("before the data folder is known");
    EXPECT_FALSE(std::filesystem::exists(platform::ProgramFolder() + "Log.log"));

    const std::string Name = testsupport::MakeTempFolder() + "Log.log";
    Log.SetFileName(Name);
    Log.Add("Starting");
    EXPECT_EQ(ReadFile(Name), "Starting\r\n");
    Log.SetFileName("");
}

// Many lines carry an address: the password of one that carries it is never
// written, from the program's first line on. Other instances (a trace of
// their own) keep their lines as given.
TEST(Logging, TheProcessLogMasksAddressPasswordsFromItsFirstLine) {
    const std::string Name = testsupport::MakeTempFolder() + "Log.log";
    GetLog().SetFileName(Name);
    GetLog().Add("https from: https://bob:s3cr3tpw@site.test/a.html");
    GetLog().Add("Parse: /copies/bob:pw@site.test/index.html, mail me@home");
    GetLog().SetFileName("");
    EXPECT_EQ(ReadFile(Name), "https from: https://bob:*****@site.test/a.html\r\n"
                              "Parse: /copies/bob:*****@site.test/index.html, mail me@home\r\n");

    TLog Own;
    Own.Add("http://bob:s3cr3tpw@site.test/");
    EXPECT_EQ(Own.LastMessage(), "http://bob:s3cr3tpw@site.test/");
}

// The process log keeps the run before as one backup, so the lines that led
// up to a crash survive the restart; a plain log does not.
TEST(Logging, TheProcessLogKeepsTheRunBeforeAsOneBackup) {
    const std::string Folder = testsupport::MakeTempFolder();
    const std::string Name = Folder + "Log.log";
    std::ofstream(Name) << "run 1\r\n";
    TLog& Log = GetLog();
    Log.SetFileName(Name);
    Log.Add("run 2");
    Log.Add("run 2 again");
    EXPECT_EQ(ReadFile(Name + ".1"), "run 1\r\n");
    EXPECT_EQ(ReadFile(Name), "run 2\r\nrun 2 again\r\n");
    // The next run: the backup holds run 2, and there is only one backup.
    Log.SetFileName("");
    Log.SetFileName(Name);
    Log.Add("run 3");
    EXPECT_EQ(ReadFile(Name + ".1"), "run 2\r\nrun 2 again\r\n");
    EXPECT_EQ(ReadFile(Name), "run 3\r\n");
    EXPECT_FALSE(std::filesystem::exists(Name + ".2"));
    Log.SetFileName("");

    const std::string Plain = Folder + "filterlog.log";
    std::ofstream(Plain) << "old\r\n";
    TLog Trace;
    Trace.SetFileName(Plain);
    Trace.Add("new");
    EXPECT_FALSE(std::filesystem::exists(Plain + ".1"));
}

TEST(Logging, LinesFromSeveralThreadsNeverInterleave) {
    const std::string Name = testsupport::MakeTempFolder() + "Log.log";
    TLog Log;
    Log.SetFileName(Name);
    constexpr int Threads = 8;
    constexpr int Lines = 200;
    std::vector<std::thread> Writers;
    for (int T = 0; T < Threads; ++T) {
        Writers.emplace_back([&Log, T] {
            for (int L = 0; L < Lines; ++L) {
                Log.Add(std::to_string(T) + ":" + std::to_string(L) + ":" +
                        std::string(200, static_cast<char>('a' + T)));
            }
        });
    }
    for (std::thread& Writer : Writers) {
        Writer.join();
    }
    std::istringstream In(ReadFile(Name));
    std::vector<int> Next(Threads, 0);
    int Count = 0;
    for (std::string Line; std::getline(In, Line);) {
        ASSERT_FALSE(Line.empty());
        ASSERT_EQ(Line.back(), '\r');
        Line.pop_back();
        const std::size_t First = Line.find(':');
        const std::size_t Second = Line.find(':', First + 1);
        ASSERT_NE(Second, std::string::npos) << Line;
        const int T = std::stoi(Line.substr(0, First));
        ASSERT_EQ(std::stoi(Line.substr(First + 1, Second - First - 1)), Next[T]++);
        ASSERT_EQ(Line.substr(Second + 1), std::string(200, static_cast<char>('a' + T)));
        ++Count;
    }
    EXPECT_EQ(Count, Threads * Lines);
}

} // namespace
