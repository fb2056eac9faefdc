#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// A section or key name that cannot be written without breaking the file.
class IniError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// An INI file with the Windows rules: "[Section]" lines, "Key=Value" lines,
// section and key names compared ignoring ASCII case, the first of duplicate
// sections or keys wins, blanks around names and values are dropped, a value
// enclosed in a pair of quotes (single or double) reads without them, and
// lines the reader does not understand (comments) are kept as they are.
//
// Values are written raw. Only a value that the rules above would change on
// reading (blanks at either end, enclosing quotes) or that holds a line break
// is written inside double quotes, with "\\", "\n" and "\r" escapes; so every
// value reads back identical and ordinary files look as Windows wrote them.
//
// Changes are kept in memory and written by UpdateFile (or, best effort, by
// the destructor). Writing re-reads the file first and applies this object's
// changes to what is there, so keys written meanwhile by another writer stay,
// and replaces the file safely, keeping the previous one as "<name>.bak".
// Numbers are written and read independently of the locale.
class IniFile {
public:
    // Reads the file when it exists; a missing file reads as empty. Throws
    // std::system_error when it exists but cannot be read.
    explicit IniFile(std::string fileName);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::string& FileName() const { return FFileName; }

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& defaultValue) const;
    // Decimal, or hexadecimal after "$" or "0x"; anything else (or a number
    // out of range) gives the default.
    int32_t ReadInteger(const std::string& section, const std::string& ident,
                        int32_t defaultValue) const;
    // True for a non-zero integer, false for zero, the default otherwise.
    bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const;
    // A number with "." as decimal point; anything else gives the default.
    double ReadFloat(const std::string& section, const std::string& ident,
                     double defaultValue) const;

    // Throw IniError for a name that would break the file (empty, a line
    // break, "=" or a leading "[" or ";" in a key, "]" in a section).
    void WriteString(const std::string& section, const std::string& ident,
                     const std::string& value);
    void WriteInteger(const std::string& section, const std::string& ident, int32_t value);
    // Written as "1" or "0".
    void WriteBool(const std::string& section, const std::string& ident, bool value);
    // The shortest text that reads back as the same double.
    void WriteFloat(const std::string& section, const std::string& ident, double value);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;
    // Section names in file order, each once.
    std::vector<std::string> ReadSections() const;
    // Key names of the section in file order, each once.
    std::vector<std::string> ReadSection(const std::string& section) const;

    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& ident);

    // Writes the pending changes (nothing when there are none). Throws
    // std::runtime_error ("Cannot write " and the file name) or
    // std::system_error when the file cannot be written or re-read; the
    // changes then stay pending.
    void UpdateFile();

private:
    struct Document {
        bool Bom = false;
        std::vector<std::string> Lines;
    };
    using Change = std::function<void(Document&)>;

    static Document Parse(const std::string& text);
    static std::string Render(const Document& doc);
    void Apply(Change change);

    std::string FFileName;
    Document FDoc;
    std::vector<Change> FPending;
};

} // namespace platform
