#pragma once

#include <map>
#include <optional>
#include <string>

namespace testsupport {

// Points HOME, XDG_RUNTIME_DIR and every XDG_*_HOME folder at a fresh
// temporary folder for its lifetime, so no test reads or writes the real
// user's files. The previous values come back and the folder is removed when
// it goes out of scope.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    // The temporary home folder, ending in "/".
    const std::string& Path() const { return FPath; }

private:
    void Set(const char* name, const std::string& value);

    std::string FPath;
    TempHome* FPrevious = nullptr;
    std::map<std::string, std::optional<std::string>> FSaved;
};

// The home folder of the test that is running now (set by the shared test
// main for every test), ending in "/".
const std::string& CurrentHome();

// A fresh empty folder inside the current test's home, ending in "/".
std::string MakeTempFolder(const std::string& hint = "tmp");

} // namespace testsupport
