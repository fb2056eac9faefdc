#include "platform/OpenBeneath.h"

#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::TBeneathKind;

// What the names lead to, and the first bytes of a file opened.
std::string Open(int Folder, const std::vector<std::string>& Names) {
    platform::TBeneathEntry Entry = platform::OpenBeneath(Folder, Names, "Siteloom");
    switch (Entry.Kind) {
    case TBeneathKind::Missing:
        return "missing";
    case TBeneathKind::Refused:
        return "refused";
    case TBeneathKind::Folder:
        return "folder";
    case TBeneathKind::File:
        break;
    }
    char Bytes[32] = {};
    const ssize_t Read = ::read(Entry.Handle.Get(), Bytes, sizeof Bytes);
    return std::string(Bytes, Read > 0 ? static_cast<std::size_t>(Read) : 0);
}

// A copy with files, a data folder, a copy kept inside it, links inside and
// out, and a FIFO; a file lies beside it.
TEST(OpenBeneath, ReachesOnlyFilesAndFoldersBelowTheFolder) {
    const std::string Root = testsupport::MakeTempFolder("beneath");
    const std::string Copy = Root + "copy/";
    fs::create_directories(Copy + "Siteloom");
    fs::create_directories(Copy + "a/b");
    fs::create_directories(Copy + "inner/Siteloom");
    testsupport::WriteFileText(Root + "beside.txt", "beside");
    testsupport::WriteFileText(Copy + "a/b/page.html", "page");
    testsupport::WriteFileText(Copy + "Siteloom/Cookies.dat", "cookies");
    testsupport::WriteFileText(Copy + "inner/Siteloom/Cookies.dat", "inner cookies");
    testsupport::WriteFileText(Copy + "inner/Siteloom.txt", "not the data folder");
    fs::create_symlink(Root + "beside.txt", Copy + "out.txt");
    fs::create_directory_symlink(Root, Copy + "outdir");
    fs::create_symlink(Copy + "a/b/page.html", Copy + "in.html");
    fs::create_directory_symlink(Copy + "Siteloom", Copy + "data");
    ASSERT_EQ(::mkfifo((Copy + "fifo").c_str(), 0600), 0);

    const platform::TFileHandle Folder = platform::OpenFolder(Copy);
    ASSERT_TRUE(Folder);
    const struct {
        std::vector<std::string> Names;
        std::string Result;
    } Cases[] = {
        {{"a", "b", "page.html"}, "page"},
        {{"a", "b"}, "folder"},
        {{}, "folder"},
        {{"inner", "Siteloom.txt"}, "not the data folder"},
        {{"a", "missing.html"}, "missing"},
        {{"a", "b", "page.html", "x"}, "missing"},
        // The data folder, at the top or of a copy inside, however reached.
        {{"Siteloom", "Cookies.dat"}, "refused"},
        {{"Siteloom"}, "refused"},
        {{"inner", "Siteloom", "Cookies.dat"}, "refused"},
        {{"data", "Cookies.dat"}, "refused"},
        // Links, whether they lead out or stay inside.
        {{"out.txt"}, "refused"},
        {{"outdir", "beside.txt"}, "refused"},
        {{"in.html"}, "refused"},
        // A FIFO is no file, and opening it does not wait for a writer.
        {{"fifo"}, "refused"},
        // Names that are no plain names.
        {{""}, "refused"},
        {{"a", "", "b"}, "refused"},
        {{"."}, "refused"},
        {{"a", "..", "..", "beside.txt"}, "refused"},
        {{"a/b", "page.html"}, "refused"},
        {{"a\\b"}, "refused"},
        {{std::string("a\0b", 3)}, "refused"},
    };
    for (const auto& Case : Cases) {
        std::string Trace;
        for (const std::string& Name : Case.Names) {
            Trace += "[" + Name + "]";
        }
        SCOPED_TRACE(Trace);
        EXPECT_EQ(Open(Folder.Get(), Case.Names), Case.Result);
    }
}

} // namespace
