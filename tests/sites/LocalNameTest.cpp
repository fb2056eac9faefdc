#include "sites/LocalName.h"

#include "sites/DiskFileList.h"

#include <gtest/gtest.h>

namespace {

const std::string Site = "/home/user/Sites/Example/";

class LocalName : public ::testing::Test {
protected:
    // Adds a record stored as Site + Name with the given type and flags.
    int AddRecord(const std::string& Name, const std::string& Type, TFileFlags Flags = 0) {
        const int Index =
            List.AddFile("http://example.com/" + Name, "", Site + Name, 0, 0, 0, -1, "", Flags);
        List.GetItem(Index)->SetFileType(Type);
        return Index;
    }

    TFileFlags FlagsOf(int Index) { return List.GetItem(Index)->FileFlags(); }

    std::string TypedName(int Index) {
        auto Item = List.GetItem(Index);
        return GetLocalFileNameForType(Item.get());
    }

    TDiskFileList List{std::string(), Site};
};

TEST_F(LocalName, AdjustLocalName) {
    for (int I = 0; I < 17; ++I)
        AddRecord("f" + std::to_string(I) + ".html", "text/html");
    struct Case {
        const char* Name;
        const char* PostData;
        const char* Expected;
        bool Numbered;
    };
    for (const Case& C : {
             Case{"/s/list.asp?id=3", "", "/s/list.asp.17.html", true},
             Case{"/s/form.asp", "a=1", "/s/form.asp.17.html", true},
             // A folder's page is its index page, never a hidden file.
             Case{"/s/?folder=/tmp/x/", "", "/s/index.17.html", true},
             Case{"/s/", "a=1", "/s/index.17.html", true},
             Case{"/s/%41b%20c", "", "/s/$41b c", false},
             Case{"/s/page.html#part", "", "/s/page.html", false},
             Case{"/s/page.html#a?b", "", "/s/page.html", false},
             Case{"file:///s/page.html", "", "/s/page.html", false},
             Case{"FILE:///s/x.htm", "", "/s/x.htm", false},
             // Characters no file name may hold become hexadecimal digits.
             Case{"/s/a|b*c:d\".html", "", "/s/a7Cb2Ac3Ad22.html", false},
             Case{"/s/ctl\x01\x7F.html", "", "/s/ctl017F.html", false},
         }) {
        std::string Name = C.Name;
        EXPECT_EQ(AdjustLocalName(List, C.PostData, Name), C.Numbered) << C.Name;
        EXPECT_EQ(Name, C.Expected) << C.Name;
    }
}

// Types and names through the Debian MIME table.
TEST_F(LocalName, GetLocalFileNameForType) {
    struct Case {
        const char* Name;
        const char* Type;
        TFileFlags Flags;
        const char* Expected;
        bool MarkedAfter;
    };
    constexpr TFileFlags New = TFileFlag::NewExtension;
    for (const Case& C : {
             Case{"page.php", "text/html; charset=x", 0, "page.php.html", true},
             Case{"page.php", "text/html", New, "page.html", true},
             Case{"page.html", "text/html", 0, "page.html", false},
             Case{"page.htm", "TEXT/HTML", 0, "page.htm", false},
             Case{"dir/", "text/html", 0, "", false},
             Case{"a.zip", "application/zip", 0, "a.zip", false},
             Case{"get.php", "application/zip", 0, "get.php.zip", true},
             Case{"photo", "image/jpeg", 0, "photo.jpeg", true},
             Case{"photo.php", "image/jpeg", New, "photo.jpeg", true},
             Case{"a.jpg", "image/jpeg", 0, "a.jpg", false},
             Case{"a.JPG", "image/jpeg", 0, "a.JPG", false},
             Case{"pic.gif", "image/gif", 0, "pic.gif", false},
             Case{"pic.php", "image/gif", 0, "pic.php.gif", true},
             Case{"image.php", "image/png", 0, "image.png", true},
             Case{"notes", "text/plain", 0, "notes.txt", true},
             // The extension already fits the type.
             Case{"a.js", "text/javascript", 0, "a.js", false},
             Case{"script.php", "text/javascript", 0, "script.js", true},
             Case{"a.jfif", "image/jpeg", 0, "a.jfif", false},
             Case{"s.css", "text/css; charset=utf-8", 0, "s.css", false},
             // Generic or missing types never rename.
             Case{"archive.tar.gz", "application/octet-stream", 0, "archive.tar.gz", false},
             Case{"setup.exe", "", 0, "setup.exe", false},
             Case{"data.bin", "binary/octet-stream", 0, "data.bin", false},
             // A type nobody knows keeps the name.
             Case{"x.dat", "application/x-nobody-knows", 0, "x.dat", false},
             Case{"favicon.php", "image/x-icon", TFileFlag::FavIcon, "favicon.php", false},
             // A dot in a folder name is no extension.
             Case{"v1.2/readme", "text/plain", 0, "v1.2/readme.txt", true},
         }) {
        const int Index = AddRecord(C.Name, C.Type, C.Flags);
        const std::string Expected = *C.Expected ? Site + C.Expected : "";
        EXPECT_EQ(TypedName(Index), Expected) << C.Name << " " << C.Type;
        EXPECT_EQ((FlagsOf(Index) & New) != 0, C.MarkedAfter) << C.Name << " " << C.Type;
    }
    EXPECT_EQ(GetLocalFileNameForType(nullptr), "");
}

TEST_F(LocalName, AFirstChangeAppendsAndTheNextReplaces) {
    const int Index = AddRecord("page.php", "text/html; charset=x");
    EXPECT_EQ(TypedName(Index), Site + "page.php.html");
    EXPECT_EQ(TypedName(Index), Site + "page.html");
    EXPECT_EQ(TypedName(Index), Site + "page.html");
}

// A record whose stored destination was refused names no file, never the
// site folder.
TEST_F(LocalName, ARecordWithoutDestinationHasNoLocalFile) {
    const int Index = AddRecord("page.php", "text/html");
    List.GetItem(Index)->SetStoredDestination("");
    EXPECT_EQ(List.GetItem(Index)->Destination(), Site);
    EXPECT_EQ(LocalFileOf(*List.GetItem(Index)), "");
    EXPECT_EQ(TypedName(Index), "");
    TTypeLocalNames Names(List);
    EXPECT_EQ(Names.LocalName(*List.GetItem(Index)), "");
    EXPECT_EQ(LocalFileOf(*List.GetItem(AddRecord("a.html", "text/html"))), Site + "a.html");
}

TEST_F(LocalName, NamesThatBecomeEqualStayDistinct) {
    const int Php = AddRecord("page.php", "text/html", TFileFlag::NewExtension);
    const int Asp = AddRecord("page.asp", "text/html", TFileFlag::NewExtension);
    const int Cgi = AddRecord("page.cgi", "text/html", TFileFlag::NewExtension);
    const int Image = AddRecord("img.php", "image/png");
    const int Kept = AddRecord("img.png", "image/png");
    TTypeLocalNames Names(List);
    EXPECT_EQ(Names.LocalName(*List.GetItem(Asp)), Site + "page.html");
    EXPECT_EQ(Names.LocalName(*List.GetItem(Php)), Site + "page." + std::to_string(Php) + ".html");
    EXPECT_EQ(Names.LocalName(*List.GetItem(Cgi)), Site + "page." + std::to_string(Cgi) + ".html");
    // Asked again, in any order, each keeps its name.
    EXPECT_EQ(Names.LocalName(*List.GetItem(Php)), Site + "page." + std::to_string(Php) + ".html");
    EXPECT_EQ(Names.LocalName(*List.GetItem(Asp)), Site + "page.html");
    // A name that is another record's file is never given away.
    EXPECT_EQ(Names.LocalName(*List.GetItem(Image)),
              Site + "img." + std::to_string(Image) + ".png");
    EXPECT_EQ(Names.LocalName(*List.GetItem(Kept)), Site + "img.png");
}

// The name a record's file is written under and the name every link to it
// gets are one name, whichever asks first.
TEST_F(LocalName, ARecordKeepsTheFirstNameItIsGiven) {
    const int Index = AddRecord("page.php", "text/html");
    TTypeLocalNames Names(List);
    EXPECT_EQ(Names.LocalName(*List.GetItem(Index)), Site + "page.php.html");
    EXPECT_EQ(Names.LocalName(*List.GetItem(Index)), Site + "page.php.html");
}

TEST(NumberedLocalName, GoesBeforeTheExtensionOfTheFileName) {
    EXPECT_EQ(NumberedLocalName("/s/page.html", 7), "/s/page.7.html");
    EXPECT_EQ(NumberedLocalName("/s/page", 7), "/s/page.7");
    EXPECT_EQ(NumberedLocalName("/s.d/page", 3), "/s.d/page.3");
    EXPECT_EQ(NumberedLocalName("/s/a.tar.gz", 2), "/s/a.tar.2.gz");
}

} // namespace
