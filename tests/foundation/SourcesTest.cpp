/*
 * The same reading contract is run over string, stream and file sources, followed by tests for
 * what is particular to one kind and for TBuffer. A Kind holds a factory, EverySourceKind calls it
 * through Make, and each TEST_P body therefore runs once per kind. The checks follow one cursor:
 * reads move it forward, Undo moves it back, Reset returns it to the start, and the CR, LF and
 * line counts must agree with it at every stop. DetectEncoding is called before the first read,
 * since it decides which bytes the later reads return.
 */
#include "foundation/Sources.h"
#include "tests/support/TempHome.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace {

const TCharSet Capitals = TCharSet::Range('A', 'Z');

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// "\n\r" is one line break here, and the run of 10001 'Z' characters makes a single discard cover
// a long stretch of input.
std::string SampleText() {
    return "123W\n\rGHWJabcd" + std::string(10001, 'Z') + "@";
}

// Each source kind over the same bytes, so one check runs on all three.
struct Kind {
    const char* name;
    std::function<std::unique_ptr<TSource>(const std::string&)> make;
};

void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.name;
}

class EverySourceKind : public ::testing::TestWithParam<Kind> {
protected:
    std::unique_ptr<TSource> Make(const std::string& bytes) { return GetParam().make(bytes); }
};

// Keeps the memory stream alive as long as the source reading it.
class OwnedStreamSource : public TStreamSource {
public:
    // FStream is constructed after the base class, so the stream can be handed over only in the
    // body, not through a base initializer.
    explicit OwnedStreamSource(const std::string& bytes) : FStream(bytes) {
        FStream.seekg(0);
        SetStream(&FStream);
        Reset();
    }

private:
    std::istringstream FStream;
};

const Kind Kinds[] = {
    {"String", [](const std::string& bytes) { return std::make_unique<TStringSource>(bytes); }},
    {"Stream", [](const std::string& bytes) { return std::make_unique<OwnedStreamSource>(bytes); }},
    {"File",
     [](const std::string& bytes) {
         // Each source gets a folder of its own, so files of different tests cannot overwrite each
         // other.
         const std::string path = testsupport::MakeTempFolder() + "source.txt";
         WriteFile(path, bytes);
         auto source = std::make_unique<TFileSource>();
         source->Open(path);
         return source;
     }},
};

INSTANTIATE_TEST_SUITE_P(Sources, EverySourceKind, ::testing::ValuesIn(Kinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(EverySourceKind, ReadsRunsLinesAndGivesCharactersBack) {
    auto source = Make(SampleText());
    EXPECT_EQ(source->ReadUntilS(TCharSet("W")), "123");
    // ReadUntilS stops before the 'W', so after "123" the cursor stands on it. Going back two
    // characters leaves "23W" as the rest of the line.
    source->Undo(2);
    EXPECT_EQ(source->TestChar(), '2');
    EXPECT_EQ(source->ReadLnS(), "23W");
    EXPECT_EQ(source->Line(), 2);
    EXPECT_EQ(source->ReadWhileS(Capitals), "GHWJ");
    EXPECT_EQ(source->ReadCharsS(4), "abcd");
    source->DiscardWhile(TCharSet("Z"));
    EXPECT_EQ(source->TestChar(), '@');
    EXPECT_FALSE(source->Eof());
    EXPECT_EQ(source->ReadChar(), '@');
    EXPECT_TRUE(source->Eof());
    // Reading at the end gives '\0' and changes nothing, so '\0' alone does not prove the end; Eof
    // does.
    EXPECT_EQ(source->ReadChar(), '\0');
    EXPECT_EQ(source->TestChar(), '\0');
    EXPECT_TRUE(source->Eof());
    EXPECT_EQ(source->ReadUntilS(TCharSet("x")), "");
    EXPECT_EQ(source->ReadCharsS(3), "");

    source->Reset();
    EXPECT_EQ(source->CRCount(), 0);
    EXPECT_EQ(source->ReadCharsS(4), "123W");
}

TEST_P(EverySourceKind, UndoFarBackRestoresTheLineCounters) {
    // Line breaks spread over several blocks, then given back across them.
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text += "line\r\n";
    }
    auto source = Make(text);
    // A line is six characters long, so 9000 characters are 1500 whole lines.
    source->ReadCharsS(9000);
    EXPECT_EQ(source->CRCount(), 1500);
    EXPECT_EQ(source->LFCount(), 1500);
    // 9000 - 7999 leaves 1001 characters read: 166 whole lines (996) and "line\r". That is 167 CRs
    // but 166 LFs, and the next two characters are "\n" and "l".
    source->Undo(7999);
    EXPECT_EQ(source->CRCount(), 167);
    EXPECT_EQ(source->LFCount(), 166);
    EXPECT_EQ(source->ReadCharsS(2), "\n"
                                     "l");
    // More than was read goes back to the first character.
    source->Undo(100000);
    EXPECT_EQ(source->CRCount(), 0);
    EXPECT_EQ(source->LFCount(), 0);
    EXPECT_EQ(source->ReadCharsS(4), "line");
}

TEST_P(EverySourceKind, ARunReturnedAsStringStopsBeforeACodeZero) {
    // The length 7 keeps the zero byte in the input. The whole run up to ';' is consumed although
    // only "ab" is returned, which is why the next character is ';' and not 'c'.
    auto source = Make(std::string("ab\0cd;e", 7));
    EXPECT_EQ(source->ReadUntilS(TCharSet(";")), "ab");
    EXPECT_EQ(source->ReadChar(), ';');
}

TEST_P(EverySourceKind, LineBreaksInEveryFormCountAsOne) {
    // The breaks are CR LF, LF CR, a lone CR and a lone LF. A pair counted as two breaks would
    // show up as an extra empty line.
    auto source = Make("a\r\nb\n\rc\rd\ne");
    for (const char* expected : {"a", "b", "c", "d", "e"}) {
        EXPECT_EQ(source->ReadLnS(), expected);
    }
    EXPECT_TRUE(source->Eof());
}

struct MarkCase {
    std::string bytes;
    TEncoding encoding;
    std::string text; // what is read after detection
};

TEST_P(EverySourceKind, DetectsByteOrderMarksAndConvertsWideTextToUTF8) {
    using std::string_literals::operator""s;
    // The bytes 3D D8 00 DE are the pair D83D DE00, that is U+1F600, or F0 9F 98 80 in UTF-8. The
    // lone surrogate and the odd byte each become U+FFFD, EF BF BD. The UTF-32LE mark begins with
    // the UTF-16LE mark FF FE, so detection has to look at the two zero bytes after it before it
    // decides.
    const MarkCase cases[] = {
        {"\xEF\xBB\xBF"
         "A",
         TEncoding::UTF8, "A"},
        {"AB", TEncoding::NoMark, "AB"},
        {"", TEncoding::NoMark, ""},
        {"\xFE\xFF\0h\0\xE9\x20\xAC"s, TEncoding::UTF16BE, "h\xC3\xA9\xE2\x82\xAC"},
        {"\xFF\xFEh\0\r\0\n\0"s, TEncoding::UTF16LE, "h\r\n"},
        // A surrogate pair, a lone surrogate and an odd last byte.
        {"\xFF\xFE\x3D\xD8\x00\xDE\x00\xD8x\0y"s, TEncoding::UTF16LE,
         "\xF0\x9F\x98\x80\xEF\xBF\xBDx\xEF\xBF\xBD"},
        {"\xFF\xFE\0\0A\0\0\0\x00\xF6\x01\0"s, TEncoding::UTF32LE, "A\xF0\x9F\x98\x80"},
        {"\0\0\xFE\xFF\0\0\0B"s, TEncoding::UTF32BE, "B"},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.text);
        auto source = Make(c.bytes);
        source->DetectEncoding();
        EXPECT_EQ(source->Encoding(), c.encoding);
        // 100 is more than any case holds, so the read also shows that nothing follows the
        // expected text and that the mark is not part of it.
        EXPECT_EQ(source->ReadCharsS(100), c.text);
        EXPECT_TRUE(source->Eof());
    }
}

TEST_P(EverySourceKind, ConvertedTextCountsItsOwnLineBreaksAndResetsToItsStart) {
    // U+0A0D has the bytes of LF and CR; only real line breaks count.
    auto source = Make(std::string("\xFF\xFE\x0D\x0A"
                                   "a\0\n\0b\0",
                                   10));
    source->DetectEncoding();
    // Detection may already have looked at the raw bytes 0D 0A; they must leave no trace in the
    // counters.
    EXPECT_EQ(source->CRCount() + source->LFCount(), 0);
    EXPECT_EQ(source->ReadLnS(), "\xE0\xA8\x8D"
                                 "a");
    EXPECT_EQ(source->Line(), 2);
    // Undo counts converted bytes. Six were produced, E0 A8 8D 'a' LF 'b', and five are read;
    // going back three lands before the LF, so the line number drops to 1.
    source->Undo(3);
    EXPECT_EQ(source->Line(), 1);
    source->Reset();
    // Reset returns to the first converted byte, not to the byte order mark.
    EXPECT_EQ(source->ReadChar(), '\xE0');
}

TEST(Sources, StreamPositionFollowsReadsAndUndoAcrossBlocks) {
    OwnedStreamSource source(SampleText());
    source.ReadUntilS(TCharSet("W"));
    EXPECT_EQ(source.GetPosition(), 3);
    source.ReadLnS();
    // The position is taken as a base because the line read before it ends in a two-character
    // break.
    const std::int64_t before = source.GetPosition();
    source.ReadCharsS(9000);
    EXPECT_EQ(source.GetPosition(), before + 9000);
    source.Undo(8000);
    EXPECT_EQ(source.GetPosition(), before + 1000);
    // Seek counts from zero, so position 2 is the '3' of "123W".
    source.Seek(2);
    EXPECT_EQ(source.ReadChar(), '3');
}

TEST(Sources, StreamReadingStartsWhereTheStreamStands) {
    std::istringstream stream("skip:rest");
    // SetStream reads from the stream's current position, here 5, while Reset goes back to the
    // stream's own beginning and so brings "skip" into view.
    stream.seekg(5);
    TStreamSource source;
    source.SetStream(&stream);
    EXPECT_EQ(source.ReadCharsS(10), "rest");
    source.Reset();
    EXPECT_EQ(source.ReadCharsS(4), "skip");
}

TEST(Sources, AFileOfExactlyOneBlockEndsWithItsLastCharacter) {
    const std::string path = testsupport::MakeTempFolder() + "block.dat";
    // With no partial block after it, the end must be known as soon as the last character is
    // taken. Otherwise the loop would read a '\0' and count one too many.
    WriteFile(path, std::string(TFileSource::BlockSize, 'x'));
    TFileSource source;
    source.Open(path);
    std::int64_t read = 0;
    while (!source.Eof()) {
        EXPECT_EQ(source.ReadChar(), 'x');
        ++read;
    }
    EXPECT_EQ(read, TFileSource::BlockSize);
}

TEST(Sources, MissingOrUnopenedFiles) {
    const std::string folder = testsupport::MakeTempFolder();
    TFileSource source;
    // An unopened source behaves like an empty one: reads, Undo and Reset do nothing harmful to
    // its state, and only a failing Open raises.
    EXPECT_FALSE(source.IsOpen());
    EXPECT_TRUE(source.Eof());
    EXPECT_EQ(source.ReadChar(), '\0');
    EXPECT_FALSE(source.DiscardUntil(TCharSet("x")));
    EXPECT_EQ(source.ReadCharsS(3), "");
    source.Undo(5);
    source.Reset();
    EXPECT_TRUE(source.Eof());
    try {
        source.Open(folder + "none.dat");
        FAIL() << "no exception";
    } catch (const ESourceError& error) {
        EXPECT_EQ(error.Message(), "File not found: " + folder + "none.dat");
    }
    EXPECT_FALSE(source.IsOpen());
    EXPECT_THROW(source.Open(folder), ESourceError);
}

TEST(Sources, EmptyAndReplacedStringText) {
    TStringSource source;
    EXPECT_TRUE(source.Eof());
    source.SetText("ab\ncd");
    EXPECT_FALSE(source.Eof());
    source.ReadLnS();
    // The position counts the line break as well: "ab\n" is three characters.
    EXPECT_EQ(source.Position(), 3);
    source.SetText("");
    EXPECT_TRUE(source.Eof());
    // The LF counted in the earlier text must not carry over to the new one.
    EXPECT_EQ(source.LFCount(), 0);
}

TEST(Sources, BufferAppendsClippedPiecesAndExtractsUpToACodeZero) {
    TBuffer buffer;
    // The arguments are an offset and a length, clipped to the text: offset 1 gives "ello", and
    // offset 5 is the end and gives nothing. With the "!" the length is 5.
    buffer.AppendString("hello", 1, 10);
    buffer.AppendString("hello", 5, 1);
    buffer.Append("!x", 1);
    EXPECT_EQ(buffer.Length(), 5);
    EXPECT_EQ(buffer.ExtractString(), "ello!");
    EXPECT_EQ(buffer.Length(), 0);
    // ExtractString ends at the zero byte, so the "b" behind it is not returned.
    buffer.Append(std::string_view("a\0b", 3));
    EXPECT_EQ(buffer.ExtractString(), "a");
}

} // namespace
