#include "ui/browser/CopyScheme.h"
#include "tests/support/TempHome.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

QUrl FileUrl(const std::string& Path) {
    return QUrl::fromLocalFile(QString::fromStdString(Path));
}

// Which local files the pane shows through the copies' scheme, and that each
// comes back as the same file address, query and fragment included.
TEST(CopyScheme, MapsTheFilesOfACopyAndOnlyThem) {
    namespace fs = std::filesystem;
    const std::string Copy = testsupport::MakeTempFolder("copy");
    fs::create_directories(Copy + "Siteloom");
    fs::create_directories(Copy + "a b");
    const std::string Elsewhere = testsupport::MakeTempFolder("elsewhere");
    fs::create_directory_symlink(Elsewhere, Copy + "linked");

    const struct {
        QUrl Local;
        bool Mapped;
        QString Path; // of the copy's address, fully encoded
    } Cases[] = {
        {FileUrl(Copy + "index.html"), true, "/index.html"},
        {FileUrl(Copy + "a b/#?%\xc3\xa9.html"), true, "/a%20b/%23%3F%25%C3%A9.html"},
        {QUrl(FileUrl(Copy + "a b/page.html").toString() + "?q=1#part"), true, "/a%20b/page.html"},
        {FileUrl(Copy + "a b/../index.html"), true, "/index.html"},
        // The copy's folder stands for its start page.
        {FileUrl(Copy), true, "/"},
        // The program's data, a link out of the copy, a file of no copy and
        // the web are left as they are.
        {FileUrl(Copy + "Siteloom/whatsnew.html"), false, {}},
        {FileUrl(Copy + "linked/page.html"), false, {}},
        {FileUrl(Elsewhere + "page.html"), false, {}},
        {QUrl("http://example.com/index.html"), false, {}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Local.toString().toStdString());
        const QUrl Shown = CopyAddressOf(Case.Local, Copy);
        EXPECT_EQ(IsCopyAddress(Shown), Case.Mapped);
        if (!Case.Mapped) {
            EXPECT_EQ(Shown, Case.Local);
            continue;
        }
        EXPECT_EQ(Shown.path(QUrl::FullyEncoded), Case.Path);
        EXPECT_EQ(Shown.query(), Case.Local.query());
        EXPECT_EQ(Shown.fragment(), Case.Local.fragment());
        const QUrl Back = LocalAddressOf(Shown);
        EXPECT_EQ(Back.toLocalFile().toStdString(),
                  fs::path(Case.Local.toLocalFile().toStdString()).lexically_normal().string());
        EXPECT_EQ(Back.query(), Case.Local.query());
        EXPECT_EQ(Back.fragment(), Case.Local.fragment());
    }
    // One host per copy, whichever file led to it; no copy without a folder.
    EXPECT_EQ(CopyAddressOf(Cases[0].Local, Copy).host(),
              CopyAddressOf(Cases[1].Local, Copy).host());
    EXPECT_EQ(CopyAddressOf(Cases[0].Local, std::string()), Cases[0].Local);
}

// Each copy has a host of its own for the run, drawn at random: nothing
// about the folder tells it.
TEST(CopyScheme, HostsAreDrawnForTheRun) {
    TCopyHosts First;
    TCopyHosts Second;
    const QString Host = First.HostOf("/home/u/Siteloom/site/");
    EXPECT_EQ(First.HostOf("/home/u/Siteloom/site/"), Host);
    EXPECT_NE(Second.HostOf("/home/u/Siteloom/site/"), Host);
    EXPECT_NE(First.HostOf("/home/u/Siteloom/other/"), Host);
    EXPECT_EQ(First.FolderOf(Host), "/home/u/Siteloom/site/");
    EXPECT_EQ(Second.FolderOf(Host), "");
    EXPECT_EQ(Host.size(), 32);
}

} // namespace
