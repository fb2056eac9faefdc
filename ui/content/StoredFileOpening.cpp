/*
 * Decides what is opened for a stored file: nothing when it lies outside the site's folder, its
 * folder when the desktop might start it as a program, otherwise the file itself.
 */
#include "ui/content/StoredFileOpening.h"

#include "foundation/PathContainment.h"

#include <filesystem>

namespace {

// Suffix must be in lower case, as only the characters of Text are folded.
bool EndsWithNoCase(const std::string& Text, std::string_view Suffix) {
    if (Text.size() < Suffix.size()) {
        return false;
    }
    for (std::size_t I = 0; I < Suffix.size(); ++I) {
        char C = Text[Text.size() - Suffix.size() + I];
        if (C >= 'A' && C <= 'Z') {
            C = static_cast<char>(C - 'A' + 'a');
        }
        if (C != Suffix[I]) {
            return false;
        }
    }
    return true;
}

bool IsExecutable(const std::string& Path) {
    namespace fs = std::filesystem;
    std::error_code Error;
    // Follows symbolic links, so a link to a program counts as one. A file that cannot be examined
    // counts as not executable.
    const fs::file_status Status = fs::status(Path, Error);
    if (Error || !fs::is_regular_file(Status)) {
        return false;
    }
    const fs::perms Execute =
        fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    return (Status.permissions() & Execute) != fs::perms::none;
}

} // namespace

std::string StoredFileTarget(const std::string& Path, const std::string& SiteFolder,
                             bool ShownInside) {
    // Comes first, so the folder returned below belongs to a path already found inside SiteFolder.
    if (!IsPathInsideFolder(Path, SiteFolder)) {
        return std::string();
    }
    if (!ShownInside && (EndsWithNoCase(Path, ".desktop") || IsExecutable(Path))) {
        return std::filesystem::path(Path).parent_path().string() + "/";
    }
    return Path;
}
