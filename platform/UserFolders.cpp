/*
 * Works out per-user folders from environment variables, the password database and the
 * user-dirs.dirs file. The home folder is the base for the others: the XDG data and config folders
 * fall back to paths under it, and the documents lookup reads its setting from the config folder.
 * An unknown folder travels as an empty string between the helpers and becomes nullopt in the
 * functions that return an optional. Nothing is cached, so a changed environment shows at the next
 * call.
 */
#include "platform/UserFolders.h"

#include "platform/ReadFile.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Empty stays empty: adding a slash would turn an unknown folder into the root folder.
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// An XDG variable counts only when it holds an absolute path.
std::string XdgFolder(const char* variable, const char* underHome) {
    const std::string value = Environment(variable);
    if (!value.empty() && value.front() == '/') {
        return WithSlash(value);
    }
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + underHome;
}

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// Without create, the folder is returned even when it does not exist; only an empty name gives
// nullopt.
std::optional<std::string> Ensure(const std::string& folder, bool create) {
    if (folder.empty()) {
        return std::nullopt;
    }
    // The second IsFolder check decides, so success means that a folder is really there.
    if (create && !IsFolder(folder)) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec || !IsFolder(folder)) {
            return std::nullopt;
        }
    }
    return folder;
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs, a shell fragment whose
// lines read XDG_DOCUMENTS_DIR="$HOME/Documents" or ="/absolute/path".
std::string ConfiguredDocumentsFolder() {
    const std::string config = XdgConfigHome();
    if (config.empty()) {
        return {};
    }
    std::optional<std::string> text;
    try {
        text = ReadFileBytes(config + "user-dirs.dirs");
    } catch (const std::system_error&) {
        return {};
    }
    if (!text) {
        return {};
    }
    const std::string prefix = "XDG_DOCUMENTS_DIR=";
    // Lines that do not fit are skipped and the search goes on, so the first usable entry wins. A
    // commented-out entry does not match, because its first character after blanks is "#".
    size_t start = 0;
    while (start < text->size()) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos) {
            end = text->size();
        }
        std::string line = text->substr(start, end - start);
        start = end + 1;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, prefix.size(), prefix) != 0) {
            continue;
        }
        std::string raw = line.substr(first + prefix.size());
        while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r')) {
            raw.pop_back();
        }
        // The size test keeps a lone quote from passing as both the opening and the closing one.
        if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') {
            continue;
        }
        std::string value;
        for (size_t i = 1; i + 1 < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 2 < raw.size()) {
                ++i;
            }
            value += raw[i];
        }
        if (value.rfind("$HOME", 0) == 0) {
            const std::string home = HomeFolder();
            if (home.empty()) {
                return {};
            }
            // HomeFolder already ends in a slash, so leading ones are removed: $HOME/Documents
            // leaves Documents to append, and $HOME alone gives the home folder itself.
            std::string rest = value.substr(5);
            while (!rest.empty() && rest.front() == '/') {
                rest.erase(0, 1);
            }
            return WithSlash(home + rest);
        }
        if (!value.empty() && value.front() == '/') {
            return WithSlash(value);
        }
    }
    return {};
}

} // namespace

std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (home.empty()) {
        // getpwuid_r stores the strings of the entry in this buffer, so pw_dir is copied into home
        // while the buffer still exists.
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        // A return of 0 with found still null means that the user has no entry, which is not
        // reported as an error.
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
            found != nullptr && found->pw_dir != nullptr) {
            home = found->pw_dir;
        }
    }
    return WithSlash(home);
}

std::string XdgDataHome() {
    return XdgFolder("XDG_DATA_HOME", ".local/share/");
}

std::string XdgConfigHome() {
    return XdgFolder("XDG_CONFIG_HOME", ".config/");
}

std::optional<std::string> VendorConfigFolder(bool create) {
    const std::string config = XdgConfigHome();
    if (config.empty()) {
        return std::nullopt;
    }
    const std::string folder = config + "Brackwater/";
    if (create && !IsFolder(folder)) {
        std::error_code ec;
        // mkdir makes a single level, so the parents come first. An error here is left to show up
        // in mkdir.
        std::filesystem::create_directories(config, ec);
        // The mode is given at creation, so the folder is never open to others in between. EEXIST
        // is accepted because another process may have made it since the check; IsFolder then
        // confirms that it is a folder.
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            return std::nullopt;
        }
        if (!IsFolder(folder)) {
            return std::nullopt;
        }
    }
    return folder;
}

std::optional<std::string> ApplicationDataFolder(bool create) {
    return Ensure(XdgDataHome(), create);
}

std::optional<std::string> DocumentsFolder(bool create) {
    std::string folder = ConfiguredDocumentsFolder();
    if (folder.empty()) {
        const std::string home = HomeFolder();
        if (home.empty()) {
            return std::nullopt;
        }
        // A missing ~/Documents is not created: the home folder is used instead, so create matters
        // mainly for a configured folder.
        folder = IsFolder(home + "Documents") ? home + "Documents/" : home;
    }
    return Ensure(folder, create);
}

} // namespace platform
