/*
 * Pins the text GetUserAgent gives for several kinds, with ProgramVersion set to a known value and
 * put back at the end.
 */
#include "sites/UserAgent.h"

#include "foundation/GlobalLocations.h"

#include <gtest/gtest.h>

namespace {

TEST(UserAgent, TextByKind) {
    const std::string Saved = ProgramVersion;
    ProgramVersion = "3.30";
    // Kind 0 and the unlisted kind 7 give the program's own name and version; of the kinds tried,
    // just 3 passes the caller's text on, even when empty.
    EXPECT_EQ(GetUserAgent(0, "mine"), "Quillfen/3.30");
    EXPECT_EQ(GetUserAgent(7, ""), "Quillfen/3.30");
    EXPECT_EQ(GetUserAgent(1, "mine"),
              "Mozilla/4.0 (compatible; MSIE 7.0; Windows 95; .NET CLR 1.1.4322; IEMB3; IEMB3)");
    EXPECT_EQ(GetUserAgent(2, "mine"), "Mozilla/5.0 (Windows; U; Windows 95; en-US; rv:1.8.1.1) "
                                       "Gecko/20061204 Firefox/2.0.0.1)");
    EXPECT_EQ(GetUserAgent(3, "My Agent/1.0 (x)"), "My Agent/1.0 (x)");
    EXPECT_EQ(GetUserAgent(3, ""), "");
    ProgramVersion = Saved;
}

} // namespace
