#include "platform/ReadFile.h"
#include "tests/support/TempHome.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// A file is read into a string of its size: grown piece by piece it would
// take up to twice that.
TEST(ReadFile, AFileTakesItsSize) {
    const std::string Name = testsupport::MakeTempFolder("read") + "/big.bin";
    std::string Bytes;
    for (int I = 0; Bytes.size() < (size_t{3} << 20); ++I)
        Bytes += std::string("\0byte ", 6) + std::to_string(I);
    std::ofstream(Name, std::ios::binary) << Bytes;
    const std::optional<std::string> Read = platform::ReadFileBytes(Name);
    ASSERT_TRUE(Read.has_value());
    EXPECT_EQ(*Read, Bytes);
    EXPECT_LT(Read->capacity(), Bytes.size() + Bytes.size() / 16);
    EXPECT_FALSE(platform::ReadFileBytes(Name + ".missing").has_value());
}

// Sizes round the pieces a read takes, and a file that tells no size (those
// of /proc say 0 and hold more).
TEST(ReadFile, EverySizeIsReadWhole) {
    const std::string Folder = testsupport::MakeTempFolder("sizes");
    for (const std::size_t Size : {0, 1, 4095, 4096, 4097, 65535, 65536, 65537, 200000}) {
        std::string Bytes(Size, '\0');
        for (std::size_t I = 0; I < Size; ++I)
            Bytes[I] = static_cast<char>('a' + I % 23);
        const std::string Name = Folder + "/" + std::to_string(Size);
        std::ofstream(Name, std::ios::binary) << Bytes;
        EXPECT_EQ(platform::ReadFileBytes(Name).value_or("<none>"), Bytes) << Size;
    }
    const std::optional<std::string> Status = platform::ReadFileBytes("/proc/self/status");
    ASSERT_TRUE(Status.has_value());
    EXPECT_NE(Status->find("Name:"), std::string::npos);
}

// A string read into again holds exactly the new file, in the room it had;
// a pipe (no size known) and a failed read give what they gave.
TEST(ReadFile, ReadAllIntoReplacesAndReusesRoom) {
    const std::string Folder = testsupport::MakeTempFolder("readinto");
    const std::string Name = Folder + "/page.html";
    std::ofstream(Name, std::ios::binary) << std::string("short\0page", 10);
    std::string Out(200000, 'x');
    const size_t Room = Out.capacity();
    const int File = open(Name.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(File, 0);
    EXPECT_EQ(platform::ReadAllInto(File, Out), 0);
    close(File);
    EXPECT_EQ(Out, std::string("short\0page", 10));
    EXPECT_EQ(Out.capacity(), Room);

    int Pipe[2];
    ASSERT_EQ(pipe(Pipe), 0);
    std::string Sent;
    for (int I = 0; Sent.size() < 300000; ++I)
        Sent += "line " + std::to_string(I) + "\n";
    std::thread Writer([&] {
        for (size_t At = 0; At < Sent.size();) {
            const ssize_t Put = write(Pipe[1], Sent.data() + At, Sent.size() - At);
            if (Put <= 0)
                break;
            At += static_cast<size_t>(Put);
        }
        close(Pipe[1]);
    });
    EXPECT_EQ(platform::ReadAllInto(Pipe[0], Out), 0);
    Writer.join();
    close(Pipe[0]);
    EXPECT_EQ(Out, Sent);

    const int Dir = open(Folder.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(Dir, 0);
    EXPECT_EQ(platform::ReadAllInto(Dir, Out), EISDIR);
    close(Dir);
    EXPECT_TRUE(Out.empty());
}

} // namespace
