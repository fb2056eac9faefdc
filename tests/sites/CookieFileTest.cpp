/*
 * Checks how TCookieList writes its cookies to an XML file and reads them back. The tests fill a
 * list through Insert, save it, and then look at the file's text, its access rights or a second
 * list loaded from it. Loading normally drops cookies that have expired or belong to a session, so
 * tests that need them call SetDropExpired(false) before LoadFromFile. FixedClock holds the time
 * still where expiry dates matter.
 */
#include "sites/CookieList.h"

#include "tests/support/FileText.h"
#include "tests/support/FixedClock.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using testsupport::FixedClock;

// As a TDateTime this is 45292.5: whole days before the point and half a day for noon.
const TDateTime Noon = EncodeDateTime(2024, 1, 1, 12, 0, 0, 0);

std::unique_ptr<TCookie> MakeCookie(std::string Name, std::string Value, std::string Domain,
                                    std::string Path, TDateTime Expires, bool Secure) {
    auto Cookie = std::make_unique<TCookie>();
    Cookie->Name = std::move(Name);
    Cookie->Value = std::move(Value);
    Cookie->Domain = std::move(Domain);
    Cookie->Path = std::move(Path);
    Cookie->Expires = Expires;
    Cookie->Secure = Secure;
    return Cookie;
}

// Keeps the nine permission bits and leaves out the file type, so the result can be compared with
// a plain 0600.
unsigned ModeOf(const std::string& Path) {
    struct stat Info {};
    EXPECT_EQ(::stat(Path.c_str(), &Info), 0) << Path;
    return Info.st_mode & 0777;
}

TEST(CookieFile, TheFileHasOneElementPerCookie) {
    const std::string File = testsupport::MakeTempFolder() + "Cookies.dat";
    TCookieList List;
    List.Insert(MakeCookie("sid", "1", "example.com", "/", -1, false));
    // Inserted second but written first, because the list puts longer paths ahead and "/app/" is
    // longer than "/".
    List.Insert(MakeCookie("pref", "a b", ".example.com", "/app/", 45292.5, true));
    List.SaveToFile(File);
    EXPECT_EQ(testsupport::ReadFileText(File),
              "<?xml version=\"1.0\"?>\n"
              "<cookies>\n"
              "  <cookie name=\"pref\" value=\"a b\" domain=\".example.com\" path=\"/app/\" "
              "expires=\"45292.5\" secure=\"True\" />\n"
              "  <cookie name=\"sid\" value=\"1\" domain=\"example.com\" path=\"/\" "
              "expires=\"-1\" secure=\"False\" />\n"
              "</cookies>\n");
}

// Expiry times are compared exactly, so the file has to hold enough digits to restore the same
// double. The paths all differ in length, which keeps both lists in the same order; cookies with
// equally long paths would come back reversed.
TEST(CookieFile, AwkwardValuesComeBackUnchanged) {
    FixedClock Clock(Noon);
    const std::string File = testsupport::MakeTempFolder() + "Cookies.dat";
    TCookieList List;
    List.Insert(MakeCookie("q", "say \"hi\" & 'bye'", "example.com", "/", -1, false));
    List.Insert(
        MakeCookie("markup", "<b>&amp;</b>", ".example.com", "/a/", 45292.123456789012, true));
    // The literal is split before the "e" because a hexadecimal escape takes in all the hex digits
    // that follow, and \x9Fe would be a different, too large character.
    List.Insert(MakeCookie("utf8",
                           "Gr\xC3\xBC\xC3\x9F"
                           "e \xE2\x82\xAC",
                           "example.com", "\\win\\path\\", 1e-9, false));
    // The first two bytes are not valid UTF-8, and an XML parser turns a bare tab or line break in
    // an attribute into a space. Such values survive only if they are written in an escaped form.
    List.Insert(
        MakeCookie("raw", "\xFF\xFE tab\there\nline", "example.com", "/x", 2958465.99999, true));
    List.SaveToFile(File);

    TCookieList Back;
    // Without this the cookie with expiry -1 and the one with 1e-9, long past, would be missing
    // and the counts would differ.
    Back.SetDropExpired(false);
    Back.LoadFromFile(File);
    ASSERT_EQ(Back.Count(), List.Count());
    for (int I = 0; I < List.Count(); ++I) {
        const TCookie& A = *List.Items(I);
        const TCookie& B = *Back.Items(I);
        EXPECT_EQ(B.Name, A.Name);
        EXPECT_EQ(B.Value, A.Value) << A.Name;
        EXPECT_EQ(B.Domain, A.Domain) << A.Name;
        EXPECT_EQ(B.Path, A.Path) << A.Name;
        EXPECT_EQ(B.Expires, A.Expires) << A.Name;
        EXPECT_EQ(B.Secure, A.Secure) << A.Name;
    }
}

TEST(CookieFile, OnlyItsOwnerMayReadIt) {
    const std::string Folder = testsupport::MakeTempFolder();
    const std::string File = Folder + "Cookies.dat";
    // With no mask the process takes no permission bits away, so 0600 has to come from SaveToFile
    // itself.
    const mode_t OldMask = ::umask(0);
    TCookieList List;
    List.Insert(MakeCookie("sid", "secret", "example.com", "/", -1, false));
    List.SaveToFile(File);
    // The second save finds an existing file and leaves it as the .bak file, which holds the same
    // values and needs the same protection.
    List.SaveToFile(File);
    ::umask(OldMask);
    EXPECT_EQ(ModeOf(File), 0600u);
    EXPECT_EQ(ModeOf(Folder + "Cookies.dat.bak"), 0600u);
}

TEST(CookieFile, LoadingDropsExpiredAndSessionCookiesUnlessToldNot) {
    FixedClock Clock(Noon);
    const std::string File = testsupport::MakeTempFolder() + "Cookies.dat";
    {
        TCookieList List;
        List.Insert(MakeCookie("session", "1", "example.com", "/", -1, false));
        // One second before the fixed noon, as a day has 86400 seconds. The next cookie lasts one
        // day beyond it.
        List.Insert(MakeCookie("past", "1", "example.com", "/", Noon - 1.0 / 86400, false));
        List.Insert(MakeCookie("future", "1", "example.com", "/", Noon + 1, false));
        List.SaveToFile(File);
    }
    TCookieList Dropping;
    EXPECT_TRUE(Dropping.DropExpired());
    Dropping.LoadFromFile(File);
    ASSERT_EQ(Dropping.Count(), 1);
    EXPECT_EQ(Dropping.Items(0)->Name, "future");

    TCookieList Keeping;
    Keeping.SetDropExpired(false);
    Keeping.LoadFromFile(File);
    EXPECT_EQ(Keeping.Count(), 3);
}

TEST(CookieFile, ReadsWhatItCanOfOtherShapes) {
    const std::string File = testsupport::MakeTempFolder() + "Cookies.dat";
    // Element names are accepted in other letter cases, and the foreign element is skipped. Both
    // "true" and "-1" count as secure, and a missing attribute as not secure.
    testsupport::WriteFileText(File,
                               "<Cookies>"
                               "<COOKIE name=\"a\" value=\"1\" domain=\"example.com\" path=\"/\" "
                               "expires=\"45000\" secure=\"true\"/>"
                               "<note>not a cookie</note>"
                               "<cookie name=\"b\" value=\"2\" domain=\"example.com\" path=\"/\" "
                               "expires=\"yesterday\" secure=\"-1\"/>"
                               "<cookie name=\"c\" value=\"3\" domain=\"example.com\" path=\"/\"/>"
                               "</Cookies>");
    TCookieList List;
    List.SetDropExpired(false);
    List.LoadFromFile(File);
    ASSERT_EQ(List.Count(), 3);
    // The paths are equally long, so the cookie read last stands first and "a" ends up at index 2.
    EXPECT_EQ(List.Items(2)->Name, "a");
    EXPECT_EQ(List.Items(2)->Expires, 45000);
    EXPECT_TRUE(List.Items(2)->Secure);
    // An expiry that does not read leaves a session cookie.
    EXPECT_EQ(List.Items(1)->Name, "b");
    EXPECT_EQ(List.Items(1)->Expires, -1);
    EXPECT_TRUE(List.Items(1)->Secure);
    EXPECT_EQ(List.Items(0)->Name, "c");
    EXPECT_FALSE(List.Items(0)->Secure);
}

TEST(CookieFile, MissingBrokenAndUnwritableFiles) {
    const std::string Folder = testsupport::MakeTempFolder();
    TCookieList List;
    // A file that does not exist gives an empty list and no exception, unlike a file that is there
    // but cannot be parsed.
    List.LoadFromFile(Folder + "none.dat");
    EXPECT_EQ(List.Count(), 0);

    testsupport::WriteFileText(Folder + "broken.dat",
                               "<cookies><cookie name=\"sid\" value=\"TopSecret\"");
    try {
        List.LoadFromFile(Folder + "broken.dat");
        ADD_FAILURE() << "a broken file was read";
    } catch (const ECookieListError& Error) {
        // The error must not repeat the file's content, since a cookie's value may be a secret and
        // messages tend to end up in logs.
        EXPECT_EQ(std::string(Error.what()).find("TopSecret"), std::string::npos) << Error.what();
    }

    List.Insert(MakeCookie("sid", "1", "example.com", "/", -1, false));
    // Saving does not create the missing folder but fails with the list's own exception type.
    EXPECT_THROW(List.SaveToFile(Folder + "missing/Cookies.dat"), ECookieListError);
}

} // namespace
