#include "platform/ScratchFile.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// What is appended comes back from where Append said, between other
// appends and with bytes of any value, whether it is still gathered or
// written (pieces that fill the gathering, and one larger than it); a piece
// that is not all there reads as nothing rather than as a short or padded
// piece.
TEST(ScratchFile, GivesBackWhatWasAppended) {
    platform::TScratchFile File;
    const std::vector<std::string> Pieces = {std::string("a\0b", 3),  "",
                                             std::string(40000, 'y'), std::string(30000, 'z'),
                                             std::string(70000, 'x'), "last"};
    std::vector<std::uint64_t> Starts;
    for (const std::string& Piece : Pieces) {
        const std::optional<std::uint64_t> At = File.Append(Piece);
        ASSERT_TRUE(At.has_value());
        Starts.push_back(*At);
        EXPECT_EQ(File.Read(*At, Piece.size()), Piece) << Starts.size();
        EXPECT_EQ(File.Read(Starts.front(), 3), Pieces.front()) << Starts.size();
    }
    // In the order they came (a window read serves the next), and back.
    for (std::size_t I = 0; I < Pieces.size(); ++I)
        EXPECT_EQ(File.Read(Starts[I], Pieces[I].size()), Pieces[I]) << I;
    for (std::size_t I = Pieces.size(); I-- > 0;)
        EXPECT_EQ(File.Read(Starts[I], Pieces[I].size()), Pieces[I]) << I;
    EXPECT_FALSE(File.Read(Starts.back(), Pieces.back().size() + 1).has_value());
    EXPECT_FALSE(File.Read(Starts.back() + 100, 1).has_value());
}

// The file has no name: nothing is left behind in the temporary folder.
TEST(ScratchFile, LeavesNoFileBehind) {
    const std::filesystem::path Folder =
        std::filesystem::temp_directory_path() / ("scratch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Folder);
    const char* Before = std::getenv("TMPDIR");
    const std::string Saved = Before ? Before : "";
    ::setenv("TMPDIR", Folder.c_str(), 1);
    {
        platform::TScratchFile File;
        EXPECT_TRUE(File.Append("bytes").has_value());
        EXPECT_TRUE(std::filesystem::is_empty(Folder));
    }
    if (Before)
        ::setenv("TMPDIR", Saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_TRUE(std::filesystem::is_empty(Folder));
    std::filesystem::remove_all(Folder);
}

} // namespace
