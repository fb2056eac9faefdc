#pragma once

#include <exception>
#include <functional>
#include <string>

namespace testsupport {

// The message of the exception Action raises, or "(no error)" when it raises
// none, so that tests can compare error texts in tables.
inline std::string ErrorMessage(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace testsupport
