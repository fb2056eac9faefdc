#include "sites/LocalName.h"

#include "platform/SafeFile.h"
#include "sites/FileTypes.h"
#include "sites/MimeTypes.h"

#include <algorithm>
#include <array>

namespace {

// Types that say nothing about the content: servers send them for any file
// they cannot name, so they never decide an extension ("archive.tar.gz" sent
// as application/octet-stream stays as it is).
constexpr std::array<std::string_view, 8> GenericTypes = {
    "application/octet-stream", "binary/octet-stream", "application/unknown",
    "application/x-unknown",    "unknown/unknown",     "application/force-download",
    "application/x-download",   "application/download"};

bool IsGenericType(std::string_view Type) {
    return Type.empty() ||
           std::find(GenericTypes.begin(), GenericTypes.end(), Type) != GenericTypes.end();
}

// The extension of the file name with its ".", compared exactly; empty when
// the name has none.
std::string_view ExtensionOf(std::string_view Path) {
    const std::size_t Slash = Path.rfind('/');
    const std::size_t Dot = Path.rfind('.');
    if (Dot == std::string_view::npos || (Slash != std::string_view::npos && Dot < Slash))
        return {};
    return Path.substr(Dot);
}

void MarkNewExtension(PFileData& Item) {
    Item.SetFileFlags(static_cast<TFileFlags>(Item.FileFlags() | TFileFlag::NewExtension));
}

// The name with Extension appended, the first time its extension changes
// (the record is marked), or with its extension replaced once it is marked.
std::string ReplacedOrAppended(PFileData& Item, const std::string& Name,
                               const std::string& Extension) {
    if ((Item.FileFlags() & TFileFlag::NewExtension) != 0)
        return platform::WithExtension(Name, Extension);
    MarkNewExtension(Item);
    return Name + Extension;
}

} // namespace

std::string GetLocalFileNameForType(PFileData* Item) {
    if (Item == nullptr)
        return {};
    const std::string Name = LocalFileOf(*Item);
    if (Name.empty() || (Item->FileFlags() & TFileFlag::FavIcon) != 0)
        return Name;
    const std::string Type = MimeTypeOnly(Item->FileType());
    const std::string_view Ext = ExtensionOf(Name);
    if (IsGenericType(Type) || (!Ext.empty() && FileTypes().GetMimeType(Ext) == Type))
        return Name;
    if (Type == "text/html") {
        if (Ext == ".html" || Ext == ".htm")
            return Name;
        return ReplacedOrAppended(*Item, Name, ".html");
    }
    if (Type == "image/jpeg" || Type == "image/gif") {
        const std::string Usual = MimeTypes().GetExtension(Type);
        if (Usual.empty() || "." + Usual == Ext)
            return Name;
        return ReplacedOrAppended(*Item, Name, "." + Usual);
    }
    if (Type == "application/zip") {
        if (Ext == ".zip")
            return Name;
        return ReplacedOrAppended(*Item, Name, ".zip");
    }
    const std::string Usual = FileTypes().GetExtension(Type);
    if (Usual.empty())
        return Name;
    MarkNewExtension(*Item);
    return platform::WithExtension(Name, "." + Usual);
}

std::string TTypeLocalNames::LocalName(PFileData& Item) {
    const int Self = Item.Index();
    // The first name given to a record is its name for good: asked again,
    // GetLocalFileNameForType would replace the extension it appended.
    const auto Given = [this, Self]() -> const std::string* {
        const auto Known = FNames.find(Self);
        return Known != FNames.end() ? &Known->second : nullptr;
    };
    {
        std::lock_guard<std::mutex> Guard(FLock);
        if (const std::string* Known = Given())
            return *Known;
    }
    // Most files keep their names: worked out without the lock.
    std::string Name = GetLocalFileNameForType(&Item);
    if (Name.empty() || Name == LocalFileOf(Item))
        return Name;
    std::lock_guard<std::mutex> Guard(FLock);
    if (const std::string* Known = Given())
        return *Known;
    // Each round puts one more number in, so a free name is found at once in
    // practice; the bound only keeps a list made to collide from looping.
    for (int Round = 0; Round < 16; ++Round) {
        const int Holder = FList.IndexOfDestination(Name);
        if (Holder == -1 || Holder == Self) {
            const auto [Taken, Fresh] = FGiven.try_emplace(Name, Self);
            if (Fresh || Taken->second == Self)
                return FNames.try_emplace(Self, Name).first->second;
        }
        Name = NumberedLocalName(Name, Self);
    }
    FGiven.try_emplace(Name, Self);
    return FNames.try_emplace(Self, Name).first->second;
}
