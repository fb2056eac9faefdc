/*
 * Exercises the ini store through real files: a test writes text or values, lets an IniFile read
 * or change them, and compares the result through a second instance or byte for byte. Writes stay
 * pending in the instance until UpdateFile or the destructor saves them, so each check on disk
 * comes after one of the two. Section and key names are matched without regard to case, and a read
 * that finds no usable value returns the caller's default.
 */
#include "platform/IniFile.h"

#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "tests/support/TempHome.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The name lies in a temporary folder and no file is made there. The destructor test needs two
// calls to give two different paths.
std::string NewIniName() {
    return testsupport::MakeTempFolder() + "Globals.dat";
}

TEST(IniFile, AwkwardValuesReadBackIdenticalInASecondInstance) {
    // The position in this list is the number in the key name, and the text checks at the end of
    // the test rely on it: Key0 is the empty value, Key1 is plain and Key10 is the path. Insert
    // new values after those.
    const std::vector<std::string> values = {
        "",
        "plain",
        "  leading and trailing  ",
        "\ttab",
        "\"quoted\"",
        "'single'",
        "\"",
        "a=b=c",
        "; not a comment",
        "[not a section]",
        "C:\\path\\",
        "back\\nslash",
        "two\nlines",
        "crlf\r\nend",
        "\"\\n\"",
        "caf\xC3\xA9 \xE2\x82\xAC",
    };
    const std::string file = NewIniName();
    {
        platform::IniFile ini(file);
        for (size_t i = 0; i < values.size(); ++i) {
            ini.WriteString("Settings", "Key" + std::to_string(i), values[i]);
        }
        // Saving has to come before the second instance is made, since that one sees only what is
        // on disk.
        ini.UpdateFile();
    }
    platform::IniFile second(file);
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(second.ReadString("Settings", "Key" + std::to_string(i), "default"), values[i])
            << "value " << i;
    }
    // Ordinary values are written exactly as Windows wrote them.
    const std::string text = *platform::ReadFileBytes(file);
    // Neither the empty value nor the path with its trailing backslash gets quotes or escapes;
    // only values that would not survive as plain text may be written differently.
    EXPECT_NE(text.find("[Settings]\nKey0=\nKey1=plain\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nKey10=C:\\path\\\n"), std::string::npos) << text;
}

TEST(IniFile, ReadsAWindowsFileWithItsRules) {
    const std::string file = NewIniName();
    // A byte order mark, CRLF line ends, blanks around names and values, and quotes of both kinds
    // must all be removed on reading, while blanks inside quotes stay. The repeated key and the
    // repeated section differ from the first ones only in case.
    platform::ReplaceFileSafely(file, "\xEF\xBB\xBF; written by hand\r\n"
                                      "[Settings]\r\n"
                                      "  Retries = 7  \r\n"
                                      "ProxyName=\"  spaced  \"\r\n"
                                      "Quoted='x'\r\n"
                                      "retries=8\r\n"
                                      "no equals sign\r\n"
                                      "[settings]\r\n"
                                      "Later=1\r\n"
                                      "[Other]\r\n"
                                      "Later=2\r\n");
    platform::IniFile ini(file);
    EXPECT_EQ(ini.ReadString("SETTINGS", "RETRIES", ""), "7"); // first key wins
    EXPECT_EQ(ini.ReadInteger("settings", "retries", 0), 7);
    EXPECT_EQ(ini.ReadString("Settings", "ProxyName", ""), "  spaced  ");
    EXPECT_EQ(ini.ReadString("Settings", "Quoted", ""), "x");
    EXPECT_EQ(ini.ReadString("Settings", "Later", "none"), "none"); // first section wins
    EXPECT_EQ(ini.ReadString("Other", "Later", ""), "2");
    // The second [settings] is not listed again, and the first spelling is the one reported.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Settings", "Other"}));
    // Neither the repeated retries nor the line without an equals sign counts as a key.
    EXPECT_EQ(ini.ReadSection("settings"),
              (std::vector<std::string>{"Retries", "ProxyName", "Quoted"}));
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_FALSE(ini.SectionExists("Missing"));
    EXPECT_TRUE(ini.ValueExists("Settings", "quoted"));
    EXPECT_FALSE(ini.ValueExists("Settings", "no equals sign"));
}

TEST(IniFile, UpdatesKeyByKeyAndKeepsWhatItDoesNotKnow) {
    const std::string file = NewIniName();
    platform::ReplaceFileSafely(
        file, "; comment\n[Settings]\nRetries=3\nUnknown=keep\n\n[State]\nTop=1\n");
    {
        platform::IniFile ini(file);
        // The names differ in case from those in the file, so the existing line is changed in
        // place and keeps its spelling "Retries".
        ini.WriteInteger("settings", "RETRIES", 9);
        ini.WriteBool("Settings", "Recycle", true);
        ini.WriteString("AppData", "NameWidth", "112");
        ini.UpdateFile();
    }
    // The new key Recycle goes after the last key of its section, before the blank line, and the
    // new section is set off by a blank line at the end. The comment and the unknown key stay
    // where they were.
    EXPECT_EQ(*platform::ReadFileBytes(file),
              "; comment\n[Settings]\nRetries=9\nUnknown=keep\nRecycle=1\n\n[State]\nTop=1\n"
              "\n[AppData]\nNameWidth=112\n");
    // The backup holds the file as it was before the save.
    EXPECT_EQ(*platform::ReadFileBytes(file + ".bak"),
              "; comment\n[Settings]\nRetries=3\nUnknown=keep\n\n[State]\nTop=1\n");
}

TEST(IniFile, EraseSectionAndDeleteKey) {
    const std::string file = NewIniName();
    platform::ReplaceFileSafely(file, "[A]\nx=1\ny=2\n[B]\nz=3\n[a]\nw=4\n");
    platform::IniFile ini(file);
    // Removes x from the first [A] only by name; y must survive, as the read below shows.
    ini.DeleteKey("a", "X");
    ini.EraseSection("B");
    EXPECT_FALSE(ini.ValueExists("A", "x"));
    EXPECT_EQ(ini.ReadString("A", "y", ""), "2");
    EXPECT_FALSE(ini.SectionExists("B"));
    ini.EraseSection("A"); // every section of that name goes
    ini.UpdateFile();
    // The file remains, with nothing in it.
    EXPECT_EQ(*platform::ReadFileBytes(file), "");
}

TEST(IniFile, ChangesMeetWhatAnotherWriterSavedMeanwhile) {
    const std::string file = NewIniName();
    // Both instances are made before either saves, so neither has seen the other's change. The
    // later save must therefore apply its own pending keys to the file as it is now; writing out
    // its old picture would lose NameWidth.
    platform::IniFile first(file);
    platform::IniFile second(file);
    first.WriteInteger("Settings", "Retries", 4);
    second.WriteInteger("AppData", "NameWidth", 120);
    second.UpdateFile();
    first.UpdateFile();
    platform::IniFile reader(file);
    EXPECT_EQ(reader.ReadInteger("Settings", "Retries", 0), 4);
    EXPECT_EQ(reader.ReadInteger("AppData", "NameWidth", 0), 120);
}

TEST(IniFile, TheDestructorWritesPendingChanges) {
    // The temporary below dies at the end of its statement, so its pending write is on disk before
    // the next statement reads the file.
    const std::string file = NewIniName();
    { platform::IniFile(file).WriteString("Window", "Caption", "Survey"); }
    EXPECT_EQ(platform::IniFile(file).ReadString("Window", "Caption", ""), "Survey");
    // Nothing pending, nothing written.
    const std::string untouched = NewIniName();
    { platform::IniFile reader(untouched); }
    EXPECT_FALSE(platform::ReadFileBytes(untouched).has_value());
}

TEST(IniFile, NumbersAndBooleans) {
    const std::string file = NewIniName();
    // Hexadecimal comes in two spellings, $ and 0x: $1F is 1 * 16 + 15 = 31. The value of big is
    // one more than a 32-bit signed integer can hold, while min is the lowest that fits.
    platform::ReplaceFileSafely(
        file, "[N]\nhex=$1F\nhex2=0x10\nneg=-5\nplus=+6\nbig=2147483648\nmin=-2147483648\n"
              "allbits=$FFFFFFFF\nword=abc\nempty=\nspace=1 2\nb0=0\nb2=2\nfl=0.5\n"
              "flbad=0,5\n");
    platform::IniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("N", "hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("N", "hex2", 0), 16);
    EXPECT_EQ(ini.ReadInteger("N", "neg", 0), -5);
    EXPECT_EQ(ini.ReadInteger("N", "plus", 0), 6);
    // Out of range gives the default, neither a wrapped nor a clamped number.
    EXPECT_EQ(ini.ReadInteger("N", "big", 42), 42);
    EXPECT_EQ(ini.ReadInteger("N", "min", 0), std::numeric_limits<int32_t>::min());
    // Hexadecimal may fill all 32 bits and is then taken as a signed pattern, so $FFFFFFFF is -1
    // and not an overflow like big.
    EXPECT_EQ(ini.ReadInteger("N", "allbits", 0), -1);
    for (const char* key : {"word", "empty", "space", "missing"}) {
        EXPECT_EQ(ini.ReadInteger("N", key, 42), 42) << key;
    }
    EXPECT_FALSE(ini.ReadBool("N", "b0", true));
    EXPECT_TRUE(ini.ReadBool("N", "b2", false));
    // Text that is no number gives the default, so both defaults are tried; b2 above shows that a
    // number other than 0 and 1 is true.
    EXPECT_TRUE(ini.ReadBool("N", "word", true));
    EXPECT_FALSE(ini.ReadBool("N", "word", false));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "fl", 0), 0.5);
    // Only a point separates decimals; with a comma the whole value is refused instead of being
    // read as 0.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "flbad", 7), 7);

    ini.WriteInteger("N", "w", std::numeric_limits<int32_t>::min());
    ini.WriteBool("N", "t", true);
    ini.WriteFloat("N", "f", 45000.123456789);
    ini.WriteFloat("N", "tiny", 1e-300);
    ini.UpdateFile();
    platform::IniFile back(file);
    EXPECT_EQ(back.ReadString("N", "w", ""), "-2147483648");
    EXPECT_EQ(back.ReadString("N", "t", ""), "1");
    EXPECT_EQ(back.ReadString("N", "f", ""), "45000.123456789");
    // Compared exactly, since the written digits must give back the same double.
    EXPECT_EQ(back.ReadFloat("N", "tiny", 0), 1e-300);
}

TEST(IniFile, RefusesNamesThatWouldBreakTheFile) {
    platform::IniFile ini(NewIniName());
    // Each of these would read back as something else: "a=b" would split at its first equals sign,
    // "[x" would look like a section, ";x" like a comment, and the blank before "padded" would be
    // trimmed away.
    for (const std::string key : {"", "a=b", "line\nbreak", "[x", ";x", " padded"}) {
        EXPECT_THROW(ini.WriteString("S", key, "v"), platform::IniError) << key;
    }
    for (const std::string section : {"", "a]b", "cr\r", " padded"}) {
        EXPECT_THROW(ini.WriteString(section, "k", "v"), platform::IniError) << section;
    }
}

} // namespace
