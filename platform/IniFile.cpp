/*
 * Keeps an INI file as a list of text lines and answers each read by searching those lines afresh,
 * so comments and unknown lines survive a rewrite. Each write or delete is a function on a
 * Document: Apply runs it on FDoc at once, so later reads see it, and queues it in FPending.
 * UpdateFile reads the file again, replays the queue in order on that text and replaces the file.
 * Values pass through EncodeValue when written and DecodeValue when read, so a change to one needs
 * its counterpart in the other.
 */
#include "platform/IniFile.h"

#include "platform/ByteText.h"
#include "platform/ReadFile.h"
#include "platform/SafeFile.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace platform {

namespace {

// Parse takes these bytes off the first line; left there, they would stand before a "[" and
// SectionOf would not see the header. Render puts them back.
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr size_t kNone = std::string::npos;

// The name is a view into line, so it lives no longer than that text. What follows the "]" is
// ignored: "[ Main ] x" gives "Main". Without a "]" the line is no header.
bool SectionOf(std::string_view line, std::string_view& name) {
    line = TrimSpaceOrTab(line);
    if (line.empty() || line.front() != '[') {
        return false;
    }
    const size_t close = line.find(']');
    if (close == kNone) {
        return false;
    }
    name = TrimSpaceOrTab(line.substr(1, close - 1));
    return true;
}

bool KeyOf(std::string_view line, std::string_view& key, std::string_view& value) {
    line = TrimSpaceOrTab(line);
    if (line.empty() || line.front() == ';' || line.front() == '[') {
        return false;
    }
    // The first "=" splits the line, so "a=b=c" is the key "a" with the value "b=c".
    const size_t equals = line.find('=');
    if (equals == kNone) {
        return false;
    }
    key = TrimSpaceOrTab(line.substr(0, equals));
    value = TrimSpaceOrTab(line.substr(equals + 1));
    return !key.empty();
}

struct Range {
    size_t Header = kNone; // line of "[Section]"; kNone when the section is missing
    size_t Begin = 0;      // first line after the header
    size_t End = 0;        // the next header or the end
};

// Finds the first section of that name; the next header ends it, even one of the same name. For
// "[A]", "x=1", "[B]" a search for "a" gives Header 0, Begin 1 and End 2. When nothing matches,
// Header stays kNone, which callers must test before they use the bounds.
Range FindSection(const std::vector<std::string>& lines, std::string_view section) {
    Range range;
    std::string_view name;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!SectionOf(lines[i], name)) {
            continue;
        }
        if (range.Header != kNone) {
            range.End = i;
            return range;
        }
        if (AsciiSameText(name, section)) {
            range.Header = i;
            range.Begin = i + 1;
        }
    }
    range.End = lines.size();
    return range;
}

// When given, value receives the undecoded text as a view into lines, so it must be used before
// lines changes. Without a match it is left alone.
size_t FindKey(const std::vector<std::string>& lines, const Range& range, std::string_view ident,
               std::string_view* value = nullptr) {
    if (range.Header == kNone) {
        return kNone;
    }
    std::string_view key;
    std::string_view raw;
    for (size_t i = range.Begin; i < range.End; ++i) {
        if (KeyOf(lines[i], key, raw) && AsciiSameText(key, ident)) {
            if (value != nullptr) {
                *value = raw;
            }
            return i;
        }
    }
    return kNone;
}

// Lists each name once, the first spelling met.
void AddOnce(std::vector<std::string>& names, std::string_view name) {
    for (const std::string& seen : names) {
        if (AsciiSameText(seen, name)) {
            return;
        }
    }
    names.emplace_back(name);
}

bool IsQuotePair(std::string_view s) {
    return s.size() >= 2 && s.front() == s.back() && (s.front() == '"' || s.front() == '\'');
}

std::string DecodeValue(std::string_view raw) {
    if (!IsQuotePair(raw)) {
        return std::string(raw);
    }
    // Only double quotes carry escapes: "a\nb" holds a line break, while 'a\nb' holds a backslash
    // and an n.
    const bool escaped = raw.front() == '"';
    raw = raw.substr(1, raw.size() - 2);
    if (!escaped) {
        return std::string(raw);
    }
    std::string value;
    value.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            const char next = raw[i + 1];
            if (next == '\\' || next == 'n' || next == 'r') {
                value += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
                ++i;
                continue;
            }
        }
        value += raw[i];
    }
    return value;
}

std::string EncodeValue(const std::string& value) {
    // Values that trimming or unquoting would alter get quotes. Backslashes in a raw value need no
    // escape, because DecodeValue leaves unquoted text alone. Quotes inside a quoted value stay
    // bare too, since only the outer pair is taken off.
    const bool needsQuotes =
        value.find_first_of("\r\n") != kNone ||
        (!value.empty() && (IsSpaceOrTab(value.front()) || IsSpaceOrTab(value.back()))) ||
        IsQuotePair(value);
    if (!needsQuotes) {
        return value;
    }
    std::string encoded = "\"";
    for (const char c : value) {
        if (c == '\\') {
            encoded += "\\\\";
        } else if (c == '\n') {
            encoded += "\\n";
        } else if (c == '\r') {
            encoded += "\\r";
        } else {
            encoded += c;
        }
    }
    encoded += '"';
    return encoded;
}

bool HasOuterBlanks(const std::string& name) {
    return !name.empty() && (IsSpaceOrTab(name.front()) || IsSpaceOrTab(name.back()));
}

void CheckSection(const std::string& section) {
    if (section.empty() || HasOuterBlanks(section) || section.find_first_of("\r\n]") != kNone) {
        throw IniError("invalid INI section name: " + section);
    }
}

void CheckKey(const std::string& ident) {
    // The refused forms would read back differently: the key "a=b" with the value "c" gives the
    // line "a=b=c", which KeyOf splits into "a" and "b=c"; a leading ";" or "[" makes it skip the
    // line.
    if (ident.empty() || HasOuterBlanks(ident) || ident.find_first_of("\r\n=") != kNone ||
        ident.front() == '[' || ident.front() == ';') {
        throw IniError("invalid INI key name: " + ident);
    }
}

// Reads an optional sign, then an optional prefix, then digits up to the end of the text: "-$10"
// gives -16, "12x" gives nothing.
std::optional<int32_t> ParseInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty() || text.front() == '-' || text.front() == '+') {
        return std::nullopt;
    }
    uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    if (base == 16) {
        // Hexadecimal spells the 32 bits, so "$FFFFFFFF" is -1.
        if (magnitude > 0xFFFFFFFFull) {
            return std::nullopt;
        }
        const uint32_t bits = static_cast<uint32_t>(magnitude);
        return static_cast<int32_t>(negative ? 0u - bits : bits);
    }
    const int64_t value =
        negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    // The magnitude test catches numbers whose cast to int64_t wraps: 18446744073709551615 would
    // otherwise arrive as -1. "-2147483648" has the magnitude 0x80000000 and passes; without the
    // sign it exceeds INT32_MAX.
    if (magnitude > 0x80000000ull || value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

} // namespace

IniFile::IniFile(std::string fileName) : FFileName(std::move(fileName)) {
    if (const auto text = ReadFileBytes(FFileName)) {
        FDoc = Parse(*text);
    }
}

IniFile::~IniFile() {
    try {
        UpdateFile();
    } catch (...) {
        // A destructor cannot report; callers who need to know call UpdateFile.
    }
}

IniFile::Document IniFile::Parse(const std::string& text) {
    Document doc;
    std::string_view rest = text;
    if (rest.substr(0, kBom.size()) == kBom) {
        doc.Bom = true;
        rest.remove_prefix(kBom.size());
    }
    // A line break at the very end adds no empty line, so "a\r\nb" and "a\r\nb\r\n" both give two
    // lines. Render ends each line with "\n", so a "\r" dropped here does not come back.
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == kNone ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        doc.Lines.emplace_back(line);
    }
    return doc;
}

std::string IniFile::Render(const Document& doc) {
    std::string text = doc.Bom ? std::string(kBom) : std::string();
    for (const std::string& line : doc.Lines) {
        text += line;
        text += '\n';
    }
    return text;
}

// The change runs a second time in UpdateFile, on other lines and after the caller has returned.
// It must therefore capture its data by value and look up positions in the Document it is given.
void IniFile::Apply(Change change) {
    change(FDoc);
    FPending.push_back(std::move(change));
}

void IniFile::UpdateFile() {
    if (FPending.empty()) {
        return;
    }
    Document current;
    if (const auto text = ReadFileBytes(FFileName)) {
        current = Parse(*text);
    }
    for (const Change& change : FPending) {
        change(current);
    }
    if (!ReplaceFileSafely(FFileName, Render(current))) {
        throw std::runtime_error("Cannot write " + FFileName);
    }
    // Reached only after the file was replaced: a throw above leaves FDoc and the queue as they
    // were, so a later call tries again.
    FDoc = std::move(current);
    FPending.clear();
}

std::string IniFile::ReadString(const std::string& section, const std::string& ident,
                                const std::string& defaultValue) const {
    std::string_view raw;
    if (FindKey(FDoc.Lines, FindSection(FDoc.Lines, section), ident, &raw) == kNone) {
        return defaultValue;
    }
    return DecodeValue(raw);
}

int32_t IniFile::ReadInteger(const std::string& section, const std::string& ident,
                             int32_t defaultValue) const {
    // A missing key gives an empty string, which does not parse, so it leads to the default just
    // as a malformed number does.
    return ParseInteger(ReadString(section, ident, std::string())).value_or(defaultValue);
}

bool IniFile::ReadBool(const std::string& section, const std::string& ident,
                       bool defaultValue) const {
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const std::string& section, const std::string& ident,
                          double defaultValue) const {
    const std::string text = ReadString(section, ident, std::string());
    double value = 0;
    // from_chars ignores the locale and takes no leading "+"; the test of end refuses trailing
    // text, as in "1.5mm".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return defaultValue;
    }
    return value;
}

void IniFile::WriteString(const std::string& section, const std::string& ident,
                          const std::string& value) {
    CheckSection(section);
    CheckKey(ident);
    Apply([section, ident, encoded = EncodeValue(value)](Document& doc) {
        std::vector<std::string>& lines = doc.Lines;
        const Range range = FindSection(lines, section);
        const size_t at = FindKey(lines, range, ident);
        if (at != kNone) {
            std::string_view key;
            std::string_view raw;
            // Keeps the key as the file spells it. The new line is complete before the assignment,
            // which matters because key points into lines[at].
            KeyOf(lines[at], key, raw);
            lines[at] = std::string(key) + "=" + encoded;
        } else if (range.Header != kNone) {
            // New keys go before the blank lines that end the section. With "[A]", "x=1", "",
            // "[B]" End is 3, the loop stops at 2, and the blank line still stands before "[B]".
            size_t insert = range.End;
            while (insert > range.Begin && TrimSpaceOrTab(lines[insert - 1]).empty()) {
                --insert;
            }
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert),
                         ident + "=" + encoded);
        } else {
            if (!lines.empty() && !TrimSpaceOrTab(lines.back()).empty()) {
                lines.emplace_back();
            }
            lines.push_back("[" + section + "]");
            lines.push_back(ident + "=" + encoded);
        }
    });
}

void IniFile::WriteInteger(const std::string& section, const std::string& ident, int32_t value) {
    WriteString(section, ident, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

void IniFile::WriteFloat(const std::string& section, const std::string& ident, double value) {
    // The shortest form of a double has at most 24 characters, so the buffer suffices and
    // result.ec is not looked at.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    WriteString(section, ident, std::string(buffer, result.ptr));
}

bool IniFile::SectionExists(const std::string& section) const {
    return FindSection(FDoc.Lines, section).Header != kNone;
}

bool IniFile::ValueExists(const std::string& section, const std::string& ident) const {
    return FindKey(FDoc.Lines, FindSection(FDoc.Lines, section), ident) != kNone;
}

std::vector<std::string> IniFile::ReadSections() const {
    std::vector<std::string> names;
    std::string_view name;
    for (const std::string& line : FDoc.Lines) {
        if (!SectionOf(line, name)) {
            continue;
        }
        AddOnce(names, name);
    }
    return names;
}

std::vector<std::string> IniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> keys;
    const Range range = FindSection(FDoc.Lines, section);
    if (range.Header == kNone) {
        return keys;
    }
    std::string_view key;
    std::string_view raw;
    for (size_t i = range.Begin; i < range.End; ++i) {
        if (!KeyOf(FDoc.Lines[i], key, raw)) {
            continue;
        }
        AddOnce(keys, key);
    }
    return keys;
}

void IniFile::EraseSection(const std::string& section) {
    Apply([section](Document& doc) {
        // Removes each section of this name, not just the first. Every pass erases at least the
        // header, so the loop ends.
        for (Range range = FindSection(doc.Lines, section); range.Header != kNone;
             range = FindSection(doc.Lines, section)) {
            doc.Lines.erase(doc.Lines.begin() + static_cast<std::ptrdiff_t>(range.Header),
                            doc.Lines.begin() + static_cast<std::ptrdiff_t>(range.End));
        }
    });
}

void IniFile::DeleteKey(const std::string& section, const std::string& ident) {
    Apply([section, ident](Document& doc) {
        const size_t at = FindKey(doc.Lines, FindSection(doc.Lines, section), ident);
        if (at != kNone) {
            doc.Lines.erase(doc.Lines.begin() + static_cast<std::ptrdiff_t>(at));
        }
    });
}

} // namespace platform
