#pragma once

#include "foundation/Classes2.h"

#include <string>
#include <string_view>
#include <unordered_map>

// File-name extensions paired with MIME types, read once from the system's
// MIME table ("/etc/mime.types": one type a line, followed by its extensions,
// the usual one first).

// The system's MIME table.
inline constexpr const char* SystemMimeTypesFile = "/etc/mime.types";

// One pair: an extension (lower-case, without its ".") and a MIME type
// (lower-case).
struct TFileType {
    std::string Extension;
    std::string MimeType;
};

// The pairs in the order they were added; a later pair for the same key wins,
// so the system's table overrides the built-in entries.
//
// As a whole this table answers "which type has this extension": it holds
// every extension of every type. Its `GetExtension` gives a type's usual
// extension (the first the system lists).
class TFileTypes {
public:
    // The built-in entries, then the system's table (`SystemFile`; a table
    // that cannot be read is logged and leaves the built-in entries), then
    // the script types.
    explicit TFileTypes(const std::string& SystemFile = SystemMimeTypesFile);
    virtual ~TFileTypes() = default;
    TFileTypes(const TFileTypes&) = delete;
    TFileTypes& operator=(const TFileTypes&) = delete;

    // Appends a pair: a leading "." of the extension is dropped and both
    // texts are stored in lower case. An empty extension or type is ignored.
    void Add(std::string_view Extension, std::string_view MimeType);
    // The type of the extension (a leading "." and the case do not matter);
    // empty when it is unknown.
    std::string GetMimeType(std::string_view Extension) const;
    // The extension of the type (case does not matter; parameters after ";"
    // are ignored); empty when it is unknown.
    std::string GetExtension(std::string_view MimeType) const;

    int Count() const { return FItems.Count(); }
    const TFileType& Items(int Index) const { return *FItems[Index]; }

protected:
    // What is taken from each line of the system's table.
    enum class TLineUse { EveryExtension, UsualExtension };

    TFileTypes(const std::string& SystemFile, TLineUse Use);

private:
    // html, htm: text/html; jpeg, jpg: image/jpeg; gif: image/gif.
    void AddDefaults();
    void LoadFromSystem(const std::string& SystemFile, TLineUse Use);
    // Scripts are read for links only under ".js", so their types keep that
    // extension after the system's table, which lists "es" first for
    // text/javascript and knows the other two no more.
    void AddScriptTypes();

    TObjectList<TFileType> FItems;
    // The position of the last pair of each extension and of each type.
    std::unordered_map<std::string, int> FByExtension;
    std::unordered_map<std::string, int> FByType;
};

// The type part of a Content-Type value: the text before any ";", without
// blanks around it, in lower case ("Text/HTML; charset=x" gives "text/html").
std::string MimeTypeOnly(std::string_view ContentType);

// The program's table, read on first use and never changed afterwards; safe
// to read from any thread.
const TFileTypes& FileTypes();
