/*
 * Pairs file-name extensions with MIME types and answers look-ups in both directions. Construction
 * runs in a fixed order, built-in pairs, then the system's table, then the script pairs, because
 * `Add` redirects both maps to the newest pair and so lets a later step override an earlier one.
 * Look-ups normalise their key, find a position in a map and read the pair at that position. The
 * two program-wide tables are built on first use and handed out as const references.
 */
#include "sites/FileTypes.h"

#include "foundation/Logging.h"
#include "platform/ByteText.h"
#include "platform/ReadFile.h"
#include "sites/MimeTypes.h"

#include <memory>
#include <vector>

namespace {

bool IsBlank(char C) {
    return C == ' ' || C == '\t' || C == '\r';
}

std::string_view Trimmed(std::string_view S) {
    while (!S.empty() && IsBlank(S.front()))
        S.remove_prefix(1);
    while (!S.empty() && IsBlank(S.back()))
        S.remove_suffix(1);
    return S;
}

// The blank-separated words of one line of the system's table.
std::vector<std::string_view> Words(std::string_view Line) {
    // The words are views into Line, so they last only as long as the text behind it; `Add` makes
    // its own lower-case copies.
    std::vector<std::string_view> Result;
    std::size_t Pos = 0;
    while (Pos < Line.size()) {
        while (Pos < Line.size() && IsBlank(Line[Pos]))
            ++Pos;
        std::size_t End = Pos;
        while (End < Line.size() && !IsBlank(Line[End]))
            ++End;
        if (End > Pos)
            Result.push_back(Line.substr(Pos, End - Pos));
        Pos = End;
    }
    return Result;
}

// Used when a pair is stored and when it is looked up, so ".JPG" and "jpg" meet at one key. Only
// one leading "." goes.
std::string ExtensionKey(std::string_view Extension) {
    if (!Extension.empty() && Extension.front() == '.')
        Extension.remove_prefix(1);
    return platform::AsciiLowerCase(Extension);
}

// The fallback passes an empty file name; for TFileTypes that makes `LoadFromSystem` return at
// once, leaving the built-in and script pairs.
template <class Table> std::unique_ptr<const Table> CreateTable() {
    try {
        return std::make_unique<const Table>();
    } catch (const std::exception&) {
        GetLog().Add("Failed to create UFileTypes");
        return std::make_unique<const Table>(std::string());
    }
}

} // namespace

std::string MimeTypeOnly(std::string_view ContentType) {
    return platform::AsciiLowerCase(Trimmed(ContentType.substr(0, ContentType.find(';'))));
}

TFileTypes::TFileTypes(const std::string& SystemFile)
    : TFileTypes(SystemFile, TLineUse::EveryExtension) {}

TFileTypes::TFileTypes(const std::string& SystemFile, TLineUse Use) {
    AddDefaults();
    LoadFromSystem(SystemFile, Use);
    AddScriptTypes();
}

void TFileTypes::AddDefaults() {
    Add("html", "text/html");
    Add("htm", "text/html");
    Add("jpeg", "image/jpeg");
    Add("jpg", "image/jpeg");
    Add("gif", "image/gif");
}

void TFileTypes::AddScriptTypes() {
    // After these three, "js" gives "text/javascript", the last one added, while each of the three
    // types gives "js".
    Add("js", "application/x-javascript");
    Add("js", "application/javascript");
    Add("js", "text/javascript");
}

void TFileTypes::LoadFromSystem(const std::string& SystemFile, TLineUse Use) {
    if (SystemFile.empty())
        return;
    std::optional<std::string> Text;
    // A read that throws and a read that yields no text end the same way: one log line, and the
    // pairs added so far stay.
    try {
        Text = platform::ReadFileBytes(SystemFile);
    } catch (const std::exception&) {
    }
    if (!Text) {
        GetLog().Add("Failed to get MimeTypes from registry");
        return;
    }
    std::string_view Rest = *Text;
    while (!Rest.empty()) {
        const std::size_t End = Rest.find('\n');
        std::string_view Line = Rest.substr(0, End);
        // A last line without a line feed takes the whole rest with it, which ends the loop.
        Rest.remove_prefix(End == std::string_view::npos ? Rest.size() : End + 1);
        Line = Line.substr(0, Line.find('#'));
        const auto Fields = Words(Line);
        // A usable line has a type, recognised by its "/", and at least one extension; blank and
        // comment-only lines drop out here.
        if (Fields.size() < 2 || Fields[0].find('/') == std::string_view::npos)
            continue;
        if (Use == TLineUse::UsualExtension) {
            Add(Fields[1], Fields[0]);
            continue;
        }
        // The last pair of a type wins its extension lookup, so the usual
        // extension (listed first) goes in last.
        for (std::size_t I = Fields.size() - 1; I >= 1; --I)
            Add(Fields[I], Fields[0]);
    }
}

void TFileTypes::Add(std::string_view Extension, std::string_view MimeType) {
    auto Item = std::make_unique<TFileType>();
    Item->Extension = ExtensionKey(Extension);
    Item->MimeType = platform::AsciiLowerCase(MimeType);
    if (Item->Extension.empty() || Item->MimeType.empty())
        return;
    // The count before the append is the index the new item is about to get, so both maps must be
    // set before `FItems.Add`.
    FByExtension[Item->Extension] = FItems.Count();
    FByType[Item->MimeType] = FItems.Count();
    FItems.Add(std::move(Item));
}

std::string TFileTypes::GetMimeType(std::string_view Extension) const {
    const auto Found = FByExtension.find(ExtensionKey(Extension));
    return Found == FByExtension.end() ? std::string() : FItems[Found->second]->MimeType;
}

std::string TFileTypes::GetExtension(std::string_view MimeType) const {
    const auto Found = FByType.find(MimeTypeOnly(MimeType));
    return Found == FByType.end() ? std::string() : FItems[Found->second]->Extension;
}

const TFileTypes& FileTypes() {
    static const std::unique_ptr<const TFileTypes> Table = CreateTable<TFileTypes>();
    return *Table;
}

const TMimeTypes& MimeTypes() {
    static const std::unique_ptr<const TMimeTypes> Table = CreateTable<TMimeTypes>();
    return *Table;
}
