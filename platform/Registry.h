#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// A value that is missing or of another kind than asked for, a write through
// a key that is not open for writing, or a key store that cannot be written.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The four roots the program names; each is kept in its own store file.
enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users };

// A small key store in place of the Windows registry, with the same key paths
// ("\Software\Brackwater\Siteloom\") and value names. Each root is one text
// file under $XDG_CONFIG_HOME/Brackwater/ ("CurrentUser.reg", ...), a folder
// private to the user (0700), in a readable form:
//
//   [Software/Brackwater/Siteloom]
//   "Retries"=dword:3
//   "ProxyName"="proxy.local"
//
// Key and value names compare ignoring ASCII case. Texts are quoted with
// backslash escapes for the quote, the backslash and control characters, and
// key names additionally escape "/", so every value and name reads back
// identical. Integers (and booleans, kept as 0 or 1 the way the Windows
// registry keeps them) are written in decimal.
//
// Like the Windows class it stands in for, an object opens one key at a time.
// Writes are kept in memory and saved when the key is closed: the file is
// read again, this key's changes are applied to it and it is replaced safely
// (.tmp, flush, .bak, rename), so other keys written meanwhile by another
// process stay. Processes take turns at that (a lock on "<store>.lock"), so
// two saving at once lose neither's changes.
class Registry {
public:
    explicit Registry(RegistryRoot root = RegistryRoot::CurrentUser);
    // Closes the key, saving its changes; a failure is swallowed (call
    // CloseKey to see it).
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Opens Key for reading and writing. A key beginning with "\" (or any key
    // while none is open) is taken from the root, otherwise it is below the
    // open key. A missing key is created (with its parents) when canCreate is
    // set; otherwise, and when the store's folder cannot be made, the result
    // is false. Closes a key that was open.
    bool OpenKey(const std::string& key, bool canCreate);
    // Opens an existing key for reading only; false when it does not exist.
    bool OpenKeyReadOnly(const std::string& key);
    // Saves the open key's changes and closes it. Throws RegistryError when
    // the store cannot be written; the key is closed either way.
    void CloseKey();

    // Whether the key (taken as OpenKey takes it) exists in the store.
    bool KeyExists(const std::string& key) const;
    // The open key's path from its root, components joined by "\"; empty when
    // no key is open.
    std::string CurrentPath() const;

    bool ValueExists(const std::string& name) const;
    // The text value; an empty text when it is missing. Throws RegistryError
    // "Invalid data type for 'Name'" when the value is not a text.
    std::string ReadString(const std::string& name) const;
    // Throw "Failed to get data for 'Name'" when missing and "Invalid data
    // type for 'Name'" when the value is not an integer.
    int32_t ReadInteger(const std::string& name) const;
    bool ReadBool(const std::string& name) const;

    // Throw RegistryError when no key is open for writing.
    void WriteString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, int32_t value);
    void WriteBool(const std::string& name, bool value);

    // The store file of a root; empty when no home folder is known.
    static std::string StoreFileName(RegistryRoot root);

private:
    struct Value {
        std::string Name;
        bool IsInteger = false;
        std::string Text;
        int32_t Integer = 0;
    };
    struct Key {
        std::vector<std::string> Path; // components
        std::vector<Value> Values;
    };
    using Change = std::function<void(std::vector<Key>&)>;

    static std::vector<Key> Parse(const std::string& text);
    static std::string Render(const std::vector<Key>& keys);
    static Key* FindKey(std::vector<Key>& keys, const std::vector<std::string>& path);
    std::vector<std::string> Resolve(const std::string& key) const;
    static bool PathExists(const std::vector<Key>& keys, const std::vector<std::string>& path);
    static std::vector<std::string> Canonical(const std::vector<Key>& keys,
                                              std::vector<std::string> path);
    std::optional<std::vector<Key>> ReadStore() const;
    const Value* FindValue(const std::string& name) const;
    void Write(Value value);

    RegistryRoot FRoot;
    std::vector<Key> FKeys;
    std::vector<std::string> FCurrent;
    bool FOpen = false;
    bool FWritable = false;
    std::vector<Change> FPending;
};

} // namespace platform
