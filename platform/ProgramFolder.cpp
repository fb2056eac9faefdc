/*
 * Asks Linux for the running executable through /proc/self/exe and cuts its path after the last
 * slash, so /opt/a/run gives /opt/a/.
 */
#include "platform/ProgramFolder.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string ProgramPath() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

std::string ProgramFolder() {
    const std::string path = ProgramPath();
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace platform
