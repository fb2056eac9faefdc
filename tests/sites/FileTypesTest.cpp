/*
 * Checks the two tables that map file extensions to MIME types and back, first from their built-in
 * entries alone, then from a table written to a temporary folder, and last from the machine's own
 * table. The constructor takes the path of the table to read, so each test picks its source by the
 * name it passes, while FileTypes() and MimeTypes() give the program's tables. In both directions
 * a lookup that finds nothing gives an empty string. The last test covers MimeTypeOnly, which
 * reduces a header value to its bare type.
 */
#include "sites/FileTypes.h"
#include "sites/MimeTypes.h"

#include "foundation/Logging.h"
#include "tests/support/FileText.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The built-in entries alone: an empty name reads no system table.
TEST(FileTypes, BuiltInEntriesAlone) {
    const TFileTypes Types{std::string()};
    EXPECT_EQ(Types.Count(), 8);
    // A leading dot and the letter case do not matter in a lookup by extension, so ".HTM" and
    // "htm" find the same entry.
    EXPECT_EQ(Types.GetMimeType(".HTM"), "text/html");
    EXPECT_EQ(Types.GetMimeType("htm"), "text/html");
    EXPECT_EQ(Types.GetMimeType("Jpeg"), "image/jpeg");
    EXPECT_EQ(Types.GetMimeType("nosuchext"), "");
    EXPECT_EQ(Types.GetMimeType(""), "");
    // The later of the two built-in JPEG entries.
    EXPECT_EQ(Types.GetExtension("IMAGE/JPEG"), "jpg");
    // The parameter after the semicolon must not hide the entry for text/html.
    EXPECT_EQ(Types.GetExtension("text/html; charset=utf-8"), "htm");
    EXPECT_EQ(Types.GetExtension("application/x-nobody"), "");
    // Scripts keep ".js", the one extension under which they are read.
    EXPECT_EQ(Types.GetMimeType("js"), "text/javascript");
    // The two directions are not mirror images: js gives text/javascript, yet
    // application/javascript gives js as well.
    EXPECT_EQ(Types.GetExtension("application/javascript"), "js");
}

// A new entry goes to the end, which is why Count() - 1 is its index. After jpe is added,
// image/jpeg gives jpe instead of the built-in jpg, and after the second htm entry that extension
// gives text/plain instead of text/html.
TEST(FileTypes, AddStoresLowerCaseWithoutDotAndLaterEntriesWin) {
    TFileTypes Types{std::string()};
    Types.Add(".JPE", "Image/JPEG");
    EXPECT_EQ(Types.Items(Types.Count() - 1).Extension, "jpe");
    EXPECT_EQ(Types.Items(Types.Count() - 1).MimeType, "image/jpeg");
    EXPECT_EQ(Types.GetExtension("image/jpeg"), "jpe");
    Types.Add("htm", "text/plain");
    EXPECT_EQ(Types.GetMimeType("htm"), "text/plain");
    // An entry that lacks its extension or its type is ignored, so the count must not move.
    const int Count = Types.Count();
    Types.Add("", "text/plain");
    Types.Add("txt", "");
    EXPECT_EQ(Types.Count(), Count);
}

// A table in the system's format: comments, blank lines, a type without
// extensions, several extensions with the usual one first, TAB and blank
// separators, a type overriding a built-in entry.
TEST(FileTypes, ReadsTheSystemFormat) {
    // The names are joined without a separator, so the folder has to come with its trailing slash.
    const std::string Table = testsupport::MakeTempFolder() + "mime.types";
    testsupport::WriteFileText(Table, "# comment line\n"
                                      "\n"
                                      "application/x-empty\n"
                                      "image/jpeg\t\t\t\tjpeg jpg jpe jfif\n"
                                      "text/plain  txt text   srt # trailing comment\r\n"
                                      "image/gif gif\n"
                                      "Text/X-Shouty  SHOUT\n"
                                      "notatype ext\n");
    // Both tables read the same text, so where their answers differ below, the cause is which
    // extensions each one keeps.
    const TFileTypes Types(Table);
    const TMimeTypes Mime(Table);
    struct Case {
        const char* Extension;
        const char* MimeType;
    };
    // html is not in the text above and still resolves, so a table that is read adds to the
    // built-in entries. The word "comment" ends both comments and must not become an extension,
    // and ext is refused because notatype has no slash.
    for (const Case& C : {Case{"jfif", "image/jpeg"}, Case{"jpe", "image/jpeg"},
                          Case{"srt", "text/plain"}, Case{"shout", "text/x-shouty"},
                          Case{"html", "text/html"}, Case{"ext", ""}, Case{"comment", ""}}) {
        EXPECT_EQ(Types.GetMimeType(C.Extension), C.MimeType) << C.Extension;
    }
    // The usual extension, never the last one listed.
    for (const TFileTypes* Table :
         {static_cast<const TFileTypes*>(&Types), static_cast<const TFileTypes*>(&Mime)}) {
        // Here Table is the loop's pointer and hides the path of the same name. jpeg is listed
        // first and wins, although the built-in entries alone would give jpg.
        EXPECT_EQ(Table->GetExtension("image/jpeg"), "jpeg");
        EXPECT_EQ(Table->GetExtension("text/plain"), "txt");
        EXPECT_EQ(Table->GetExtension("application/x-empty"), "");
    }
    // The type table knows only each type's usual extension.
    EXPECT_EQ(Mime.GetMimeType("txt"), "text/plain");
    // srt stands third in its line, so this table does not know it.
    EXPECT_EQ(Mime.GetMimeType("srt"), "");
    EXPECT_EQ(Mime.GetMimeType("jpg"), "image/jpeg"); // built in
}

// The constructor does not fail without its table. The log is read straight afterwards, because a
// later message would take the place of this one.
TEST(FileTypes, MissingSystemTableKeepsTheBuiltInEntriesAndIsLogged) {
    const TMimeTypes Mime(testsupport::MakeTempFolder() + "absent.types");
    EXPECT_EQ(Mime.Count(), 8);
    EXPECT_EQ(GetLog().LastMessage(), "Failed to get MimeTypes from registry");
}

// The program's tables, read from Debian's own /etc/mime.types.
TEST(FileTypes, ProgramTablesFromTheSystem) {
    // Ends the test at once, since without the table the lookups below would fail for a reason of
    // their own.
    ASSERT_TRUE(std::ifstream(SystemMimeTypesFile).good()) << "the media-types package is missing";
    struct Case {
        const char* Extension;
        const char* MimeType;
    };
    for (const Case& C :
         {Case{"html", "text/html"}, Case{".HTM", "text/html"}, Case{"jfif", "image/jpeg"},
          Case{"png", "image/png"}, Case{"js", "text/javascript"}, Case{"css", "text/css"},
          Case{"gz", "application/gzip"}, Case{"zip", "application/zip"},
          Case{"pdf", "application/pdf"}, Case{"msp", "application/octet-stream"}}) {
        EXPECT_EQ(FileTypes().GetMimeType(C.Extension), C.MimeType) << C.Extension;
    }
    struct Usual {
        const char* MimeType;
        const char* Extension;
    };
    // TEXT/HTML gives html here, the system's usual extension, where the built-in entries alone
    // give htm.
    for (const Usual& U :
         {Usual{"image/jpeg", "jpeg"}, Usual{"text/plain", "txt"}, Usual{"image/png", "png"},
          Usual{"image/gif", "gif"}, Usual{"application/pdf", "pdf"}, Usual{"text/css", "css"},
          Usual{"application/octet-stream", "bin"}, Usual{"TEXT/HTML", "html"},
          Usual{"text/javascript", "js"}, Usual{"application/x-javascript", "js"}}) {
        EXPECT_EQ(MimeTypes().GetExtension(U.MimeType), U.Extension) << U.MimeType;
        EXPECT_EQ(FileTypes().GetExtension(U.MimeType), U.Extension) << U.MimeType;
    }
    EXPECT_EQ(MimeTypes().GetExtension("application/x-nobody-knows"), "");
}

TEST(FileTypes, MimeTypeOnlyDropsParametersBlanksAndCase) {
    EXPECT_EQ(MimeTypeOnly("Text/HTML; charset=x"), "text/html");
    EXPECT_EQ(MimeTypeOnly("  image/png  "), "image/png");
    EXPECT_EQ(MimeTypeOnly(""), "");
    // With nothing before the semicolon the type is empty; the parameter does not take its place.
    EXPECT_EQ(MimeTypeOnly(";x"), "");
}

} // namespace
