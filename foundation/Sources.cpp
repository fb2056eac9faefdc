/*
 * Feeds a text parser from a string, file or stream, block by block, while counting the CR and LF
 * bytes consumed. FBlock views the current block and FBlockPos is the next unread byte; reading
 * takes bytes from there, counts them and calls Settle, which fetches the next block through
 * NextBlock or sets FEof. DetectEncoding belongs at the start of the input: it skips a byte-order
 * mark and replaces UTF-16 or UTF-32 input with one UTF-8 block, after which refilling, undoing
 * and resetting stay within that converted text.
 */
#include "foundation/Sources.h"

#include "foundation/Windows1252.h"
#include "platform/ReadFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

// The length is passed explicitly because some marks contain zero bytes, where a view made from a
// plain literal would stop.
std::string_view Mark(const char* bytes, std::size_t length) {
    return {bytes, length};
}

// Puts the most significant byte first whatever the order: the little-endian bytes 41 00 give
// 0x0041. The caller makes sure that width bytes are left at the position.
std::uint32_t Unit(std::string_view raw, std::size_t at, std::size_t width, bool big_endian) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t index = big_endian ? at + i : at + width - 1 - i;
        value = value << 8 | static_cast<unsigned char>(raw[index]);
    }
    return value;
}

// UTF-16 or UTF-32 text (after its mark) as UTF-8. Unpaired surrogates,
// values beyond Unicode and an incomplete last unit become U+FFFD.
std::string ToUTF8(std::string_view raw, TEncoding encoding) {
    const bool wide = encoding == TEncoding::UTF32BE || encoding == TEncoding::UTF32LE;
    const bool big_endian = encoding == TEncoding::UTF16BE || encoding == TEncoding::UTF32BE;
    const std::size_t width = wide ? 4 : 2;
    std::string out;
    out.reserve(raw.size());
    std::size_t at = 0;
    for (; at + width <= raw.size(); at += width) {
        std::uint32_t code = Unit(raw, at, width, big_endian);
        // A pair is joined only when a low surrogate follows: D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600. Otherwise the next unit is not consumed and is decoded on its own.
        if (!wide && code >= 0xD800 && code <= 0xDBFF && at + 2 * width <= raw.size()) {
            const std::uint32_t low = Unit(raw, at + width, width, big_endian);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                at += width;
            }
        }
        AppendUTF8(out, code);
    }
    if (at < raw.size()) {
        AppendUTF8(out, 0xFFFD);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- TBuffer

void TBuffer::Append(const char* data, std::int64_t count) {
    if (count > 0) {
        FData.append(data, static_cast<std::size_t>(count));
    }
}

void TBuffer::AppendString(std::string_view s, std::int64_t start, std::int64_t count) {
    const auto length = static_cast<std::int64_t>(s.size());
    // A start outside the string adds nothing, and a count past its end is clipped: start 4, count
    // 10 of "abcdef" adds "ef".
    if (start < 0 || start >= length || count <= 0) {
        return;
    }
    FData.append(s.substr(static_cast<std::size_t>(start),
                          static_cast<std::size_t>(std::min(count, length - start))));
}

void TBuffer::Clear() {
    FData.clear();
    FData.shrink_to_fit();
}

// Hands the collected text over and leaves the buffer empty. The text ends at its first zero byte;
// whatever was collected after it is dropped.
std::string TBuffer::ExtractString() {
    std::string text = std::move(FData);
    // A moved-from string has an unspecified value, so it is emptied explicitly for the next use.
    FData = std::string();
    const auto zero = text.find('\0');
    if (zero != std::string::npos) {
        text.resize(zero);
    }
    return text;
}

// ---------------------------------------------------------------- TSource

void TSource::Count(std::string_view consumed) {
    FCRCount += std::count(consumed.begin(), consumed.end(), CR);
    FLFCount += std::count(consumed.begin(), consumed.end(), LF);
}

// Mirror of Count: each path that moves the position back over counted bytes with Undo passes them
// here, or the line counters would count them twice when read again.
void TSource::Uncount(std::string_view given_back) {
    FCRCount -= std::count(given_back.begin(), given_back.end(), CR);
    FLFCount -= std::count(given_back.begin(), given_back.end(), LF);
}

// Converted text is a single block holding all the remaining input, so nothing can follow it.
bool TSource::Refill() {
    return !FConverted && NextBlock();
}

// Restores the rule the readers rely on: either FBlockPos points at an unread byte or FEof is set.
// It has to run after every change of block or position. It also clears FEof, so that reading can
// resume after an Undo at the end.
void TSource::Settle() {
    while (FBlockPos >= FBlock.size()) {
        if (!Refill()) {
            FEof = true;
            return;
        }
    }
    FEof = false;
}

// Leaves the source at its end with no block. FBlock is dropped too, since it may view the
// converted text cleared here. The caller then installs the new input and calls Settle.
void TSource::ForgetInput() {
    FConverted = false;
    FConvertedText.clear();
    FEncoding = TEncoding::NotDetected;
    FCRCount = 0;
    FLFCount = 0;
    FBlock = {};
    FBlockPos = 0;
    FEof = true;
}

void TSource::DetectEncoding() {
    char head[4];
    const auto read = ReadChars(head, 4);
    const std::string_view start(head, static_cast<std::size_t>(read));
    struct Known {
        std::string_view mark;
        TEncoding encoding;
    };
    // The 4-byte marks first: FF FE 00 00 is UTF-32, not UTF-16.
    const Known marks[] = {
        {Mark("\xFF\xFE\0\0", 4), TEncoding::UTF32LE},
        {Mark("\0\0\xFE\xFF", 4), TEncoding::UTF32BE},
        {Mark("\xEF\xBB\xBF", 3), TEncoding::UTF8},
        {Mark("\xFE\xFF", 2), TEncoding::UTF16BE},
        {Mark("\xFF\xFE", 2), TEncoding::UTF16LE},
    };
    FEncoding = TEncoding::NoMark;
    std::size_t mark_length = 0;
    for (const Known& known : marks) {
        if (start.substr(0, known.mark.size()) == known.mark) {
            FEncoding = known.encoding;
            mark_length = known.mark.size();
            break;
        }
    }
    // Gives back what was read beyond the mark: with a UTF-8 mark and four bytes read, one goes
    // back. Without a mark all of them do.
    Undo(read - static_cast<std::int64_t>(mark_length));
    if (FEncoding == TEncoding::NoMark || FEncoding == TEncoding::UTF8) {
        return;
    }
    // The raw units are no text: their bytes must not count as line breaks.
    const std::int64_t cr = FCRCount;
    const std::int64_t lf = FLFCount;
    std::string raw;
    char chunk[4096];
    while (!FEof) {
        raw.append(chunk, static_cast<std::size_t>(ReadChars(chunk, sizeof chunk)));
    }
    // In UTF-16LE the character U+010A is stored as 0A 01, and ReadChars has counted its first
    // byte as a LF. The counters therefore return to their values from before the raw read.
    FCRCount = cr;
    FLFCount = lf;
    FConvertedText = ToUTF8(raw, FEncoding);
    FConverted = true;
    // From here position 0 is the first character after the mark, and FConvertedText must stay
    // unchanged while FBlock views it.
    FBlock = FConvertedText;
    FBlockPos = 0;
    Settle();
}

// Common loop of the reading and discarding methods. The scan returns the offset of the first
// stopping character, or the size or npos when the block has none; the run then continues in the
// next block. With "abc;d" and a scan for ";", three bytes are taken and ";" is the next to be
// read.
template <class Scan> void TSource::Run(TBuffer* buffer, Scan scan) {
    while (!FEof) {
        const std::string_view rest = FBlock.substr(FBlockPos);
        const std::size_t stop = std::min(scan(rest), rest.size());
        const std::string_view taken = rest.substr(0, stop);
        // Counting and appending come before Settle, because a refill may overwrite the bytes that
        // taken views.
        Count(taken);
        if (buffer != nullptr) {
            buffer->Append(taken);
        }
        FBlockPos += stop;
        if (stop < rest.size()) {
            return; // the delimiter stays unread
        }
        Settle();
    }
}

namespace {

// The returned scan refers to the set without copying it, so it must not outlive it. A set built
// in the argument list, such as ~set, lives until the whole call to Run is over.
auto UntilIn(const TCharSet& set) {
    return [&set](std::string_view text) {
        const auto* found =
            std::find_if(text.begin(), text.end(), [&set](char c) { return set.Contains(c); });
        return static_cast<std::size_t>(found - text.begin());
    };
}

auto UntilChar(char ch) {
    return [ch](std::string_view text) { return text.find(ch); };
}

} // namespace

bool TSource::DiscardUntil(const TCharSet& set) {
    Run(nullptr, UntilIn(set));
    return HasInput();
}

bool TSource::DiscardWhile(const TCharSet& set) {
    Run(nullptr, UntilIn(~set));
    return HasInput();
}

// Returns a zero character at the end of input, which looks the same as a zero byte in the text;
// only FEof tells them apart.
char TSource::ReadChar() {
    if (FEof) {
        return '\0';
    }
    const char c = FBlock[FBlockPos++];
    Count({&c, 1});
    Settle();
    return c;
}

// Crosses block borders as needed, so a result below n means that the input ended. The destination
// must have room for n bytes.
std::int64_t TSource::ReadChars(char* dest, std::int64_t n) {
    std::int64_t copied = 0;
    while (copied < n && !FEof) {
        const std::string_view rest = FBlock.substr(FBlockPos);
        const auto take = static_cast<std::size_t>(
            std::min<std::int64_t>(n - copied, static_cast<std::int64_t>(rest.size())));
        std::memcpy(dest + copied, rest.data(), take);
        Count(rest.substr(0, take));
        FBlockPos += take;
        copied += static_cast<std::int64_t>(take);
        Settle();
    }
    return copied;
}

// Consumes up to n bytes, yet the string can be shorter even before the end of input, since
// ExtractString cuts it at a zero byte.
std::string TSource::ReadCharsS(std::int64_t n) {
    while (n > 0 && !FEof) {
        const std::string_view rest = FBlock.substr(FBlockPos);
        const auto take = static_cast<std::size_t>(
            std::min<std::int64_t>(n, static_cast<std::int64_t>(rest.size())));
        FBuffer.Append(rest.substr(0, take));
        Count(rest.substr(0, take));
        FBlockPos += take;
        n -= static_cast<std::int64_t>(take);
        Settle();
    }
    return FBuffer.ExtractString();
}

void TSource::ReadUntil(TBuffer& buffer, const TCharSet& set) {
    Run(&buffer, UntilIn(set));
}

void TSource::ReadUntilChar(TBuffer& buffer, char ch) {
    Run(&buffer, UntilChar(ch));
}

// FBuffer is the scratch buffer shared by the methods that return strings; ExtractString empties
// it for the next one.
std::string TSource::ReadUntilS(const TCharSet& set) {
    ReadUntil(FBuffer, set);
    return FBuffer.ExtractString();
}

std::string TSource::ReadUntilCharS(char ch) {
    ReadUntilChar(FBuffer, ch);
    return FBuffer.ExtractString();
}

void TSource::ReadWhile(TBuffer& buffer, const TCharSet& set) {
    Run(&buffer, UntilIn(~set));
}

std::string TSource::ReadWhileS(const TCharSet& set) {
    ReadWhile(FBuffer, set);
    return FBuffer.ExtractString();
}

void TSource::Reset() {
    FCRCount = 0;
    FLFCount = 0;
    // Converted text is rewound in memory to just after its mark. Other input restarts at its very
    // first byte, ahead of any mark.
    if (FConverted) {
        FBlockPos = 0;
    } else {
        Restart();
    }
    Settle();
}

void TSource::Undo(std::int64_t n) {
    if (n < 1) {
        return;
    }
    // Within the block, going back is only a matter of moving the position; the bytes are still
    // there to be uncounted.
    if (static_cast<std::uint64_t>(n) <= FBlockPos) {
        const auto back = static_cast<std::size_t>(n);
        Uncount(FBlock.substr(FBlockPos - back, back));
        FBlockPos -= back;
    } else if (FConverted) {
        // The qualified call bypasses the override of a derived class: a stream's position has no
        // relation to an offset in the converted text. Undoing too much ends at the start of that
        // text.
        TSource::UndoBeyondBlock(n);
    } else {
        UndoBeyondBlock(n);
    }
    Settle();
}

// For input held in one block nothing lies before it, so the undo stops at the beginning whatever
// the count.
void TSource::UndoBeyondBlock(std::int64_t) {
    Uncount(FBlock.substr(0, FBlockPos));
    FBlockPos = 0;
}

std::string TSource::ReadLnS() {
    std::string line = ReadUntilS(TCharSet("\r\n"));
    DiscardLn();
    return line;
}

void TSource::DiscardLn() {
    DiscardUntil(TCharSet("\r\n"));
    const char c = ReadChar();
    // CR LF and LF CR are one line break, while two equal characters are two, so an empty line is
    // kept. At the end of input ReadChar gives zero and nothing more is taken.
    if ((c == CR && TestChar() == LF) || (c == LF && TestChar() == CR)) {
        ReadChar();
    }
}

// ---------------------------------------------------------------- TStringSource

void TStringSource::SetText(std::string text) {
    ForgetInput();
    FText = std::move(text);
    // The block is a view into FText, so FText may change only through this method, which drops
    // the old view first.
    FBlock = FText;
    FBlockPos = 0;
    Settle();
}

void TStringSource::Restart() {
    FBlock = FText;
    FBlockPos = 0;
}

// ---------------------------------------------------------------- TFileSource

std::string ReadFileText(const std::string& file_name) {
    std::optional<std::string> content = platform::ReadFileBytes(file_name);
    if (!content) {
        throw ESourceError("File not found: " + file_name);
    }
    return std::move(*content);
}

void TFileSource::Open(const std::string& file_name) {
    // Detaching first closes the previous file and forgets its text, so a failed Open leaves an
    // empty source and not the old content.
    Attach(nullptr, file_name);
    std::error_code error;
    if (!std::filesystem::exists(file_name, error)) {
        throw ESourceError("File not found: " + file_name);
    }
    // On some systems a directory can be opened as a stream and fails only when read, so it is
    // refused here.
    if (std::filesystem::is_directory(file_name, error)) {
        throw ESourceError("Cannot open file: " + file_name);
    }
    FFile.clear();
    FFile.open(file_name, std::ios::in | std::ios::binary);
    if (!FFile.is_open()) {
        throw ESourceError("Cannot open file: " + file_name);
    }
    Attach(&FFile, file_name);
}

void TFileSource::Attach(std::istream* stream, const std::string& name) {
    // Only the source's own file is closed here. Another stream remains the caller's and must live
    // as long as it is read from.
    if (stream != &FFile) {
        FFile.close();
    }
    ForgetInput();
    FStream = stream;
    FName = name;
    FBlockLength = 0;
    // The block is empty at this point, so Settle reads the first one at once. A read error is
    // therefore thrown from here, and FName must already be set for its message.
    Settle();
}

bool TFileSource::NextBlock() {
    if (FStream == nullptr) {
        return false;
    }
    FStream->read(FBlockData.data(), BlockSize);
    const std::streamsize read = FStream->gcount();
    if (FStream->bad()) {
        FBlock = {};
        FBlockPos = 0;
        FBlockLength = 0;
        throw ESourceError("Error reading file: " + FName);
    }
    // A short last block sets the end and fail flags; clear them so that the
    // position can still be asked for and changed.
    FStream->clear();
    // GetPosition needs this length to work back from the stream's position to the start of the
    // block. At the end of the stream it is 0 and the block becomes empty, so an Undo from there
    // has to go through UndoBeyondBlock.
    FBlockLength = read;
    FBlock = std::string_view(FBlockData.data(), static_cast<std::size_t>(read));
    FBlockPos = 0;
    return read > 0;
}

std::int64_t TFileSource::GetFilePos() const {
    if (FStream == nullptr) {
        return 0;
    }
    return static_cast<std::int64_t>(FStream->tellg());
}

std::int64_t TFileSource::GetPosition() const {
    if (Converted()) {
        return static_cast<std::int64_t>(FBlockPos);
    }
    // The stream stands at the end of the block already read: at stream position 1000, with a
    // block of 200 bytes and FBlockPos 50, the next unread byte is 850. For converted text the
    // position counts UTF-8 bytes, not file bytes.
    return GetFilePos() - FBlockLength + static_cast<std::int64_t>(FBlockPos);
}

void TFileSource::SeekStream(std::int64_t position) {
    // seekg does nothing while the fail flag is set, and a read that came up short sets it.
    FStream->clear();
    FStream->seekg(position);
}

void TFileSource::Seek(std::int64_t position) {
    if (Converted()) {
        FBlockPos = static_cast<std::size_t>(
            std::clamp<std::int64_t>(position, 0, static_cast<std::int64_t>(FBlock.size())));
    } else if (FStream != nullptr) {
        SeekStream(position);
        // The block is replaced explicitly, because Settle alone would keep the old one while
        // FBlockPos still lies inside it. Seeking leaves the CR and LF counters as they are.
        NextBlock();
    }
    Settle();
}

void TFileSource::UndoBeyondBlock(std::int64_t n) {
    if (FStream == nullptr) {
        return;
    }
    const std::int64_t current = GetPosition();
    // From position 1000, undoing 300 gives 700, and the bytes from 700 up to 1000 are read again
    // below. Going back past the start stops at 0.
    const std::int64_t target = std::max<std::int64_t>(0, current - n);
    // Read the characters given back once more to take their line breaks
    // off the counters.
    SeekStream(target);
    for (std::int64_t left = current - target; left > 0;) {
        // This overwrites the memory that FBlock views, so the block is not usable again until
        // NextBlock has run below.
        FStream->read(FBlockData.data(), std::min(left, BlockSize));
        const std::streamsize read = FStream->gcount();
        if (read <= 0) {
            break;
        }
        Uncount({FBlockData.data(), static_cast<std::size_t>(read)});
        left -= read;
    }
    // The counting pass moved the stream forward, so it returns to the target before the block for
    // further reading is loaded.
    SeekStream(target);
    NextBlock();
}

void TFileSource::Restart() {
    if (FStream != nullptr) {
        SeekStream(0);
        NextBlock();
    }
}

// ---------------------------------------------------------------- TStreamSource

void TStreamSource::SetStream(std::istream* stream) {
    // The name serves only for error messages. A null stream gives a source that is at its end
    // from the start.
    Attach(stream, "stream");
}
