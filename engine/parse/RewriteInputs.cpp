#include "engine/parse/RewriteInputs.h"

#include "engine/parse/PageLinks.h"
#include "engine/parse/SiteData.h"

#include <type_traits>

namespace {

// Each value with its size, and text with its length first, so that two
// values never read as one.
template <class T>
requires std::is_integral_v<T>
void AddToKey(std::uint64_t& Key, T Value) {
    const std::uint64_t Wide = static_cast<std::uint64_t>(Value);
    char Bytes[8];
    for (int I = 0; I < 8; ++I)
        Bytes[I] = static_cast<char>((Wide >> (8 * I)) & 0xff);
    Key = PageLinksHash({Bytes, sizeof Bytes}, Key);
}

void AddToKey(std::uint64_t& Key, const std::string& Value) {
    AddToKey(Key, static_cast<std::uint64_t>(Value.size()));
    Key = PageLinksHash(Value, Key);
}

} // namespace

TRewriteInputs TRewriteInputs::Of(const TSiteParseSettings& Settings) {
    TRewriteInputs Inputs;
    Inputs.RemoteRoot = Settings.RewriterRemoteRoot();
    Inputs.LocalRoot = Settings.Folder;
    Inputs.ProtectedPage = Settings.DataFolder() + "protected.html";
    Inputs.RewriteHTTPS = Settings.RewriteHTTPS;
    Inputs.IgnoreQuery = Settings.IgnoreQuery;
    Inputs.ChangeExtensions = Settings.ChangeExtensions;
    Inputs.UseFastStripParser = Settings.UseFastStripParser;
    Inputs.DialProtection = Settings.DialProtection;
    return Inputs;
}

std::uint64_t TRewriteInputs::Key() const {
    // The binding names every field: a field added to the structure does
    // not compile here until it is part of the key.
    const auto& [RemoteRoot, LocalRoot, ProtectedPage, RewriteHTTPS, IgnoreQuery, ChangeExtensions,
                 UseFastStripParser, DialProtection] = *this;
    std::uint64_t Key = PageLinksHash({});
    AddToKey(Key, RemoteRoot);
    AddToKey(Key, LocalRoot);
    AddToKey(Key, ProtectedPage);
    AddToKey(Key, RewriteHTTPS);
    AddToKey(Key, IgnoreQuery);
    AddToKey(Key, ChangeExtensions);
    AddToKey(Key, UseFastStripParser);
    AddToKey(Key, DialProtection);
    return Key;
}
