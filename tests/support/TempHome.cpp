/*
 * Redirects the process environment to a newly made folder and later undoes it. The constructor
 * creates the folder, saves the old variables, sets the new ones and then makes the object
 * current; the destructor steps back to the previous object, restores the variables and deletes
 * the folder. Nested objects form a chain through FPrevious, so the innermost has to be destroyed
 * first. CurrentHome and MakeTempFolder work on the object that is current at the time of the
 * call.
 */
#include "tests/support/TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace testsupport {

namespace {

const char* const kVariables[] = {"HOME",           "XDG_DATA_HOME",  "XDG_CONFIG_HOME",
                                  "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"};

TempHome* gCurrent = nullptr;

// mkdtemp replaces the six X in place, so it needs a writable, zero-terminated copy of the
// pattern.
std::string MakeUniqueFolder(const std::string& parent, const std::string& hint) {
    std::string pattern = parent + hint + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder under " + parent);
    }
    return std::string(buffer.data()) + "/";
}

std::string TempRoot() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, which also keeps root.back() valid.
    std::string root = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
    if (root.back() != '/') {
        root += '/';
    }
    return root;
}

} // namespace

TempHome::TempHome() : FPath(MakeUniqueFolder(TempRoot(), "tarnwick-home")) {
    for (const char* name : kVariables) {
        const char* old = std::getenv(name);
        // nullopt records that the variable was not set, so the destructor removes it instead of
        // leaving it empty.
        FSaved[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }
    const std::string home = FPath.substr(0, FPath.size() - 1);
    Set("HOME", home);
    Set("XDG_DATA_HOME", home + "/.local/share");
    Set("XDG_CONFIG_HOME", home + "/.config");
    Set("XDG_CACHE_HOME", home + "/.cache");
    Set("XDG_STATE_HOME", home + "/.local/state");
    Set("XDG_RUNTIME_DIR", home + "/.runtime");
    for (const char* sub : {".local/share", ".config", ".cache", ".local/state"}) {
        std::filesystem::create_directories(FPath + sub);
    }
    std::filesystem::create_directories(FPath + ".runtime");
    // A runtime folder is expected to be open to its owner alone, whatever the umask gave it.
    chmod((FPath + ".runtime").c_str(), 0700);
    FPrevious = gCurrent;
    gCurrent = this;
}

TempHome::~TempHome() {
    if (gCurrent == this) {
        gCurrent = FPrevious;
    }
    for (const auto& [name, value] : FSaved) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    std::error_code ec;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(FPath, ec);
}

void TempHome::Set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

const std::string& CurrentHome() {
    if (gCurrent == nullptr) {
        throw std::logic_error("no temporary home: the test runs outside the shared test main");
    }
    return gCurrent->Path();
}

std::string MakeTempFolder(const std::string& hint) { return MakeUniqueFolder(CurrentHome(), hint); }

} // namespace testsupport
