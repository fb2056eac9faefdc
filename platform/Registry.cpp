/*
 * Keeps keys and their text or integer values, in the manner of the Windows registry, in one text
 * file per root. Opening a key parses the whole store into FKeys; reads use that copy, and a write
 * changes it at once and is also queued in FPending as a function. CloseKey locks the store, reads
 * it afresh, replays the queue and replaces the file, so what other processes saved meanwhile
 * survives. Changes reach the disk only there; both open methods and the destructor call it too.
 */
#include "platform/Registry.h"

#include "platform/ByteText.h"
#include "platform/FileLock.h"
#include "platform/ReadFile.h"
#include "platform/SafeFile.h"
#include "platform/UserFolders.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace platform {

namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// Control characters without a short form become \x and two hex digits, so 0x1B gives \x1B; bytes
// from 0x80 up pass unchanged. escapeSlash is set for key path components, where a bare slash
// separates levels: a/b is stored as a\x2Fb.
std::string Escape(std::string_view text, bool escapeSlash) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative: they would pass for control
        // characters and give a negative index.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F || (escapeSlash && c == '/')) {
                out += "\\x";
                out += kHexDigits[byte >> 4];
                out += kHexDigits[byte & 0x0F];
            } else {
                out += c;
            }
        }
    }
    return out;
}

int HexValue(char c) {
    // Lower case is moved to upper case first: 'c' (99) becomes 'C' (67), found at position 12.
    const size_t at = kHexDigits.find(static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Reverses Escape; false for a malformed escape.
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) {
            return false;
        }
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            // i stands on the x, so both digits must lie at i + 1 and i + 2.
            if (i + 2 >= text.size()) {
                return false;
            }
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return false;
            }
            out += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// Reads a quoted text at the start of line; pos ends after the closing quote.
bool ReadQuoted(std::string_view line, size_t& pos, std::string& text) {
    if (pos >= line.size() || line[pos] != '"') {
        return false;
    }
    const size_t start = ++pos;
    for (; pos < line.size(); ++pos) {
        // A backslash takes the next character with it, so an escaped quote does not end the text.
        // If the backslash comes last, pos runs past the end and the line is refused.
        if (line[pos] == '\\') {
            ++pos;
        } else if (line[pos] == '"') {
            const bool ok = Unescape(line.substr(start, pos - start), text);
            ++pos;
            return ok;
        }
    }
    return false;
}

// Compares only the first count components. With count set to the size of b it therefore tells
// whether a is b or lies below it; FindKey compares the sizes as well to get an exact match.
bool SamePath(const std::vector<std::string>& a, const std::vector<std::string>& b, size_t count) {
    if (a.size() < count || b.size() < count) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!AsciiSameText(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

const char* RootFileName(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::ClassesRoot:
        return "ClassesRoot.reg";
    case RegistryRoot::LocalMachine:
        return "LocalMachine.reg";
    case RegistryRoot::Users:
        return "Users.reg";
    case RegistryRoot::CurrentUser:
        // Leaves the switch for the return at the end, which also serves a value outside the
        // enumeration.
        break;
    }
    return "CurrentUser.reg";
}

} // namespace

Registry::Registry(RegistryRoot root) : FRoot(root) {}

Registry::~Registry() {
    try {
        CloseKey();
    } catch (...) {
        // A destructor cannot report; callers who need to know call CloseKey.
    }
}

std::string Registry::StoreFileName(RegistryRoot root) {
    const auto folder = VendorConfigFolder(false);
    return folder ? *folder + RootFileName(root) : std::string();
}

// Values belong to the last key read above them, and a line that cannot be read is skipped. Since
// CloseKey writes the file anew from this result, skipped lines and comments are gone after the
// next save.
std::vector<Registry::Key> Registry::Parse(const std::string& text) {
    std::vector<Key> keys;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            Key key;
            std::string_view path = line.substr(1, line.size() - 2);
            bool ok = true;
            while (ok && !path.empty()) {
                // The path is split before it is unescaped: a slash inside a name is stored as
                // \x2F, so each bare slash is a separator.
                const size_t slash = path.find('/');
                std::string component;
                ok = Unescape(path.substr(0, slash), component);
                if (!component.empty()) {
                    key.Path.push_back(std::move(component));
                }
                path =
                    slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
            }
            if (ok) {
                keys.push_back(std::move(key));
            }
            continue;
        }
        if (keys.empty() || line.empty() || line.front() != '"') {
            continue; // comments, blank lines and anything unreadable
        }
        Value value;
        size_t pos = 0;
        if (!ReadQuoted(line, pos, value.Name) || pos >= line.size() || line[pos] != '=') {
            continue;
        }
        std::string_view data = line.substr(pos + 1);
        if (data.substr(0, 6) == "dword:") {
            data.remove_prefix(6);
            const auto [last, error] =
                std::from_chars(data.data(), data.data() + data.size(), value.Integer);
            // The number is decimal and must fill the rest of the line: "dword:12x" is dropped, as
            // is one too large for the integer.
            if (error != std::errc() || last != data.data() + data.size()) {
                continue;
            }
            value.IsInteger = true;
        } else {
            size_t valuePos = 0;
            if (!ReadQuoted(data, valuePos, value.Text) || valuePos != data.size()) {
                continue;
            }
        }
        keys.back().Values.push_back(std::move(value));
    }
    return keys;
}

// Writes what Parse reads back: path Software, App with integer Size 5 gives [Software/App] and
// below it "Size"=dword:5.
std::string Registry::Render(const std::vector<Key>& keys) {
    std::string text = "; Brackwater key store\n";
    for (const Key& key : keys) {
        text += "\n[";
        for (size_t i = 0; i < key.Path.size(); ++i) {
            text += (i > 0 ? "/" : "") + Escape(key.Path[i], true);
        }
        text += "]\n";
        for (const Value& value : key.Values) {
            text += "\"" + Escape(value.Name, false) + "\"=";
            text += value.IsInteger ? "dword:" + std::to_string(value.Integer)
                                    : "\"" + Escape(value.Text, false) + "\"";
            text += '\n';
        }
    }
    return text;
}

// The pointer leads into keys and is no longer valid once an element is added to that vector.
Registry::Key* Registry::FindKey(std::vector<Key>& keys, const std::vector<std::string>& path) {
    for (Key& key : keys) {
        if (key.Path.size() == path.size() && SamePath(key.Path, path, path.size())) {
            return &key;
        }
    }
    return nullptr;
}

// A leading backslash starts at the root, anything else below the open key. With Software\App
// open, "Colors" gives Software\App\Colors, "\Other" gives Other and an empty text gives the open
// key itself.
std::vector<std::string> Registry::Resolve(const std::string& key) const {
    std::vector<std::string> path;
    if (FOpen && (key.empty() || key.front() != '\\')) {
        path = FCurrent;
    }
    size_t start = 0;
    while (start <= key.size()) {
        size_t end = key.find('\\', start);
        if (end == std::string::npos) {
            end = key.size();
        }
        if (end > start) {
            path.push_back(key.substr(start, end - start));
        }
        start = end + 1;
    }
    return path;
}

// A store not yet written gives an empty list; no folder or a failed read gives nothing. Callers
// need the difference, so that an unreadable store is not taken for an empty one.
std::optional<std::vector<Registry::Key>> Registry::ReadStore() const {
    const std::string file = StoreFileName(FRoot);
    if (file.empty()) {
        return std::nullopt;
    }
    try {
        const auto text = ReadFileBytes(file);
        return text ? Parse(*text) : std::vector<Key>();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// A key also exists when only something below it is stored: an entry a/b/c makes a/b exist. The
// empty path is the root, which needs no entry.
bool Registry::PathExists(const std::vector<Key>& keys, const std::vector<std::string>& path) {
    if (path.empty()) {
        return true;
    }
    for (const Key& stored : keys) {
        if (SamePath(stored.Path, path, path.size())) {
            return true;
        }
    }
    return false;
}

// The path with each component spelled as the store already spells it, as
// the Windows registry keeps the case a key was created with.
std::vector<std::string> Registry::Canonical(const std::vector<Key>& keys,
                                             std::vector<std::string> path) {
    // Works from the front, one component longer each time. With Software/App stored,
    // software/app/New becomes Software/App/New; a component the store does not know keeps the
    // spelling asked for.
    for (size_t i = 0; i < path.size(); ++i) {
        for (const Key& stored : keys) {
            if (SamePath(stored.Path, path, i + 1)) {
                path[i] = stored.Path[i];
                break;
            }
        }
    }
    return path;
}

bool Registry::KeyExists(const std::string& key) const {
    // An open registry answers from FKeys, which includes changes not yet saved; a closed one
    // reads the file.
    if (FOpen) {
        return PathExists(FKeys, Resolve(key));
    }
    const auto keys = ReadStore();
    return keys && PathExists(*keys, Resolve(key));
}

bool Registry::OpenKey(const std::string& key, bool canCreate) {
    // Must come before CloseKey, which clears FCurrent: a relative key would otherwise be taken
    // from the root.
    const std::vector<std::string> requested = Resolve(key);
    CloseKey();
    auto keys = VendorConfigFolder(true) ? ReadStore() : std::nullopt;
    if (!keys) {
        return false;
    }
    FKeys = std::move(*keys);
    const std::vector<std::string> path = Canonical(FKeys, requested);
    if (!PathExists(FKeys, path)) {
        if (!canCreate) {
            // The key that was open before is already closed and saved, so after a failure no key
            // is open.
            return false;
        }
        // Runs now on FKeys and again in CloseKey on a fresh copy of the store. By then another
        // process may have made the key, so it looks before adding. The path is captured by value
        // because it must outlive this call.
        const Change create = [path](std::vector<Key>& store) {
            if (FindKey(store, path) == nullptr) {
                store.push_back(Key{path, {}});
            }
        };
        create(FKeys);
        FPending.push_back(create);
    }
    FCurrent = path;
    FOpen = true;
    FWritable = true;
    return true;
}

bool Registry::OpenKeyReadOnly(const std::string& key) {
    const std::vector<std::string> path = Resolve(key);
    CloseKey();
    auto keys = ReadStore();
    if (!keys || !PathExists(*keys, path)) {
        return false;
    }
    FKeys = std::move(*keys);
    FCurrent = Canonical(FKeys, path);
    FOpen = true;
    FWritable = false;
    return true;
}

void Registry::CloseKey() {
    std::vector<Change> pending;
    // Emptied before anything can throw: after a failed save the registry is closed and the queue
    // gone, so a later call or the destructor does not try again.
    pending.swap(FPending);
    FOpen = false;
    FWritable = false;
    FCurrent.clear();
    // Without changes the file is neither locked nor rewritten.
    if (pending.empty()) {
        return;
    }
    const std::string file = StoreFileName(FRoot);
    try {
        if (file.empty() || !VendorConfigFolder(true)) {
            throw RegistryError("cannot create the folder of the key store");
        }
        // Another process may save the store at the same time: one at a time
        // reads, applies its changes and writes.
        const FileLock lock(file);
        // FKeys may be out of date by now. If two processes each add a value, the second to close
        // reads the first one's file here and adds its own, so both remain.
        const auto text = ReadFileBytes(file);
        std::vector<Key> keys = text ? Parse(*text) : std::vector<Key>();
        // Replayed in the order they were made, so the last write to a name wins.
        for (const Change& change : pending) {
            change(keys);
        }
        if (!ReplaceFileSafely(file, Render(keys))) {
            throw RegistryError("cannot write the key store " + file);
        }
        FKeys = std::move(keys);
    } catch (const std::system_error& error) {
        throw RegistryError(std::string("cannot write the key store: ") + error.what());
    }
}

// Has no leading backslash. To pass it back to OpenKey while a key is open, put one in front, or
// Resolve takes it as relative.
std::string Registry::CurrentPath() const {
    std::string joined;
    for (const std::string& component : FCurrent) {
        joined += (joined.empty() ? "" : "\\") + component;
    }
    return joined;
}

// The result points into FKeys and holds only until the next write or open. The search goes on
// after a matching key without the name, because a store may list the same key twice.
const Registry::Value* Registry::FindValue(const std::string& name) const {
    if (!FOpen) {
        return nullptr;
    }
    for (const Key& key : FKeys) {
        if (key.Path.size() == FCurrent.size() && SamePath(key.Path, FCurrent, FCurrent.size())) {
            for (const Value& value : key.Values) {
                if (AsciiSameText(value.Name, name)) {
                    return &value;
                }
            }
        }
    }
    return nullptr;
}

bool Registry::ValueExists(const std::string& name) const {
    return FindValue(name) != nullptr;
}

std::string Registry::ReadString(const std::string& name) const {
    const Value* value = FindValue(name);
    if (value == nullptr) {
        // A missing value reads as empty text here but throws in ReadInteger and ReadBool;
        // ValueExists tells a missing text from an empty one.
        return {};
    }
    if (value->IsInteger) {
        throw RegistryError("Invalid data type for '" + name + "'");
    }
    return value->Text;
}

int32_t Registry::ReadInteger(const std::string& name) const {
    const Value* value = FindValue(name);
    if (value == nullptr) {
        throw RegistryError("Failed to get data for '" + name + "'");
    }
    if (!value->IsInteger) {
        throw RegistryError("Invalid data type for '" + name + "'");
    }
    return value->Integer;
}

bool Registry::ReadBool(const std::string& name) const {
    return ReadInteger(name) != 0;
}

void Registry::Write(Value value) {
    if (!FOpen || !FWritable) {
        throw RegistryError("Failed to set data for '" + value.Name + "'");
    }
    // Holds its own copy of the path, since CloseKey clears FCurrent before it replays the queue.
    const Change change = [path = FCurrent, value = std::move(value)](std::vector<Key>& keys) {
        Key* key = FindKey(keys, path);
        // A key that exists only through the keys below it has no entry of its own; its first
        // value adds one.
        if (key == nullptr) {
            keys.push_back(Key{path, {}});
            key = &keys.back();
        }
        for (Value& existing : key->Values) {
            if (AsciiSameText(existing.Name, value.Name)) {
                // Replaces the whole value, so its type may change and its name takes the new
                // spelling.
                existing = value;
                return;
            }
        }
        key->Values.push_back(value);
    };
    // Applied at once so that later reads see the new value, then queued for the file.
    change(FKeys);
    FPending.push_back(change);
}

void Registry::WriteString(const std::string& name, const std::string& value) {
    Write(Value{name, false, value, 0});
}

void Registry::WriteInteger(const std::string& name, int32_t value) {
    Write(Value{name, true, std::string(), value});
}

// Stored as the integer 1 or 0, so ReadInteger can read it too; ReadBool takes any number but 0 as
// true.
void Registry::WriteBool(const std::string& name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}

} // namespace platform
