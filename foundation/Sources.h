#pragma once

#include "foundation/Exception.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <istream>
#include <string>
#include <string_view>

// Failures of the character sources: a missing file, a file that cannot be
// opened or read.
class ESourceError : public Exception {
public:
    using Exception::Exception;
};

// The whole content of a file, for readers that take their input as one
// text; raises ESourceError "File not found: " + name when it does not
// exist (and passes other read failures out as std::system_error).
std::string ReadFileText(const std::string& file_name);

// A set of byte values, the delimiters of the run reads.
class TCharSet {
public:
    constexpr TCharSet() = default;
    constexpr TCharSet(std::string_view chars) {
        for (const char c : chars) {
            Add(c);
        }
    }
    // Every byte from `first` to `last`, both included.
    static constexpr TCharSet Range(unsigned char first, unsigned char last) {
        TCharSet set;
        for (unsigned value = first; value <= last; ++value) {
            set.Add(static_cast<char>(value));
        }
        return set;
    }

    constexpr TCharSet& Add(char c) {
        const auto value = static_cast<unsigned char>(c);
        FBits[value / 64] |= std::uint64_t{1} << (value % 64);
        return *this;
    }
    constexpr bool Contains(char c) const {
        const auto value = static_cast<unsigned char>(c);
        return (FBits[value / 64] >> (value % 64) & 1) != 0;
    }
    constexpr TCharSet operator|(const TCharSet& other) const {
        TCharSet set;
        for (std::size_t i = 0; i < FBits.size(); ++i) {
            set.FBits[i] = FBits[i] | other.FBits[i];
        }
        return set;
    }
    constexpr TCharSet operator~() const {
        TCharSet set;
        for (std::size_t i = 0; i < FBits.size(); ++i) {
            set.FBits[i] = ~FBits[i];
        }
        return set;
    }

private:
    std::array<std::uint64_t, 4> FBits{};
};

// Collects runs of characters for the string-returning reads.
class TBuffer {
public:
    void Append(const char* data, std::int64_t count);
    void Append(std::string_view data) { FData.append(data); }
    // Appends `count` characters of `s` from the 0-based `start`, clipped to
    // the end of `s`.
    void AppendString(std::string_view s, std::int64_t start, std::int64_t count);
    void Clear();
    // The collected text up to its first code 0 (the text of a C string),
    // after which the buffer is empty.
    std::string ExtractString();

    std::int64_t Length() const { return static_cast<std::int64_t>(FData.size()); }
    const char* Data() const { return FData.data(); }

private:
    std::string FData;
};

// Result of `DetectEncoding`.
enum class TEncoding : std::uint8_t {
    NotDetected = 0,
    NoMark = 1,
    UTF8 = 2,
    UTF16BE = 3,
    UTF16LE = 4,
    UTF32BE = 5,
    UTF32LE = 6,
};

// Reads single-byte characters one at a time or in runs delimited by a set,
// looks one character ahead, gives characters back and counts the line
// breaks it passes. Every kind serves its storage as a window of bytes
// (`FBlock`); all reading works on that window and asks the kind for the next
// one when it is used up, so end of input is known as soon as the last
// character has been consumed.
//
// `DetectEncoding` recognises a byte-order mark. Strings of the program are
// UTF-8, so after a UTF-16 or UTF-32 mark the rest of the input is converted
// to UTF-8 at once and the source reads the converted text from then on;
// positions (`TStringSource::Position`, `TFileSource::GetPosition`, `Seek`)
// then count bytes of that UTF-8 text from its beginning, and `Reset` goes
// back to its first character.
class TSource {
public:
    TSource() = default;
    virtual ~TSource() = default;
    TSource(const TSource&) = delete;
    TSource& operator=(const TSource&) = delete;

    // No character is left.
    bool Eof() const { return FEof; }
    std::int64_t CRCount() const { return FCRCount; }
    std::int64_t LFCount() const { return FLFCount; }
    TEncoding Encoding() const { return FEncoding; }
    TBuffer& Buffer() { return FBuffer; }

    // Reads up to 4 characters, sets `Encoding` and gives back those that
    // are not part of a mark.
    void DetectEncoding();
    // Both are false only for a source with nothing to read from.
    bool DiscardUntil(const TCharSet& set);
    bool DiscardWhile(const TCharSet& set);
    // The next character, consumed; code 0 at the end.
    char ReadChar();
    // Copies up to `n` characters to `dest`; the number copied.
    std::int64_t ReadChars(char* dest, std::int64_t n);
    std::string ReadCharsS(std::int64_t n);
    // The "Until" reads stop before the delimiter and leave it unread.
    void ReadUntil(TBuffer& buffer, const TCharSet& set);
    void ReadUntilChar(TBuffer& buffer, char ch);
    std::string ReadUntilS(const TCharSet& set);
    std::string ReadUntilCharS(char ch);
    void ReadWhile(TBuffer& buffer, const TCharSet& set);
    std::string ReadWhileS(const TCharSet& set);
    // Back to the first character; counters 0.
    void Reset();
    // The next character without consuming it; code 0 at the end.
    char TestChar() const { return FEof ? '\0' : FBlock[FBlockPos]; }
    // Gives the last `n` characters back (as far as the input goes).
    void Undo(std::int64_t n);

    // The rest of the line, then `DiscardLn`.
    std::string ReadLnS();
    // Skips to the next CR or LF and consumes one line break (CR, LF, CR LF
    // or LF CR).
    void DiscardLn();
    // The current line number, counted from 1.
    std::int64_t Line() const { return (FCRCount > 0 ? FCRCount : FLFCount) + 1; }

protected:
    // Loads the next window of the kind's storage into `FBlock` with
    // `FBlockPos` 0; false when the storage has no more.
    virtual bool NextBlock() = 0;
    // Gives back `n` characters when `n` is more than the window holds
    // before `FBlockPos`. By default the source goes back to the start of
    // its window, which for an in-memory source is the start of the text.
    virtual void UndoBeyondBlock(std::int64_t n);
    // Positions the storage at its first character and loads it.
    virtual void Restart() = 0;
    // False for a source that has nothing to read from (a file not open).
    virtual bool HasInput() const { return true; }

    // Loads windows until a character is available or the input has ended,
    // and sets the end flag accordingly. Called after every change of
    // position.
    void Settle();
    // Forgets the conversion of an earlier input; for kinds given new input.
    void ForgetInput();
    void Count(std::string_view consumed);
    void Uncount(std::string_view given_back);
    bool Converted() const { return FConverted; }

    std::string_view FBlock;
    std::size_t FBlockPos = 0;
    bool FEof = true;
    std::int64_t FCRCount = 0;
    std::int64_t FLFCount = 0;

private:
    bool Refill();
    template <class Scan> void Run(TBuffer* buffer, Scan scan);

    TBuffer FBuffer;
    TEncoding FEncoding = TEncoding::NotDetected;
    // The UTF-8 text converted from UTF-16 or UTF-32 input.
    std::string FConvertedText;
    bool FConverted = false;
};

// Reads a string held in memory.
class TStringSource : public TSource {
public:
    TStringSource() = default;
    explicit TStringSource(std::string text) { SetText(std::move(text)); }

    // New text: position 0, counters 0, at the end when the text is empty.
    void SetText(std::string text);
    const std::string& Text() const { return FText; }
    // 0-based index of the next character.
    std::int64_t Position() const { return static_cast<std::int64_t>(FBlockPos); }

protected:
    bool NextBlock() override { return false; }
    void Restart() override;

private:
    std::string FText;
};

// Reads a file in blocks of 4096 bytes.
class TFileSource : public TSource {
public:
    static constexpr std::int64_t BlockSize = 4096;

    TFileSource() = default;

    // Opens `file_name` for reading and reads its first block; raises
    // "File not found: " + name when it does not exist.
    void Open(const std::string& file_name);
    bool IsOpen() const { return FStream != nullptr; }
    // Offset of the underlying file or stream.
    std::int64_t GetFilePos() const;
    // Absolute offset of the next character.
    std::int64_t GetPosition() const;
    // Continues reading at the absolute offset `position`.
    void Seek(std::int64_t position);

protected:
    bool NextBlock() override;
    void UndoBeyondBlock(std::int64_t n) override;
    void Restart() override;
    bool HasInput() const override { return IsOpen(); }
    // Starts reading `stream` where it stands.
    void Attach(std::istream* stream, const std::string& name);

private:
    void SeekStream(std::int64_t position);

    std::ifstream FFile;
    std::istream* FStream = nullptr;
    std::string FName;
    std::array<char, BlockSize> FBlockData{};
    std::int64_t FBlockLength = 0;
};

// Reads any stream, which it does not own.
class TStreamSource : public TFileSource {
public:
    TStreamSource() = default;
    // Reads start where the stream stands when it is attached.
    void SetStream(std::istream* stream);
};
