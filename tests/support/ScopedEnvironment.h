#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

// Sets an environment variable (or removes it, for nullopt) for its lifetime
// and puts the previous value back afterwards, also when a test fails early.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value)
        : FName(std::move(name)) {
        if (const char* old = std::getenv(FName.c_str())) {
            FOld = old;
        }
        Set(value);
    }
    ~ScopedEnvironment() { Set(FOld); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            setenv(FName.c_str(), value->c_str(), 1);
        } else {
            unsetenv(FName.c_str());
        }
    }

    std::string FName;
    std::optional<std::string> FOld;
};

} // namespace testsupport
