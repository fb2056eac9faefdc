/*
 * Walks a folder tree and picks entries by the ending of their names. The order is whatever the
 * iterator yields, and a Folder that does not exist throws.
 */
#include "tests/support/UnfinishedFiles.h"

#include <filesystem>

namespace testsupport {

std::vector<std::string> UnfinishedFiles(const std::string& Folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> Found;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder)) {
        const std::string Name = Entry.path().filename().string();
        if (Name.ends_with(".part") || Name.ends_with(".temp") || Name.ends_with(".tmp"))
            Found.push_back(fs::relative(Entry.path(), Folder).string());
    }
    return Found;
}

} // namespace testsupport
