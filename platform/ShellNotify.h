#pragma once

#include <string>

namespace platform {

// What happened to an item on disk, as the Windows shell was told about it.
enum class ShellChange { FolderCreated, FolderRemoved, ItemCreated, ItemDeleted, ItemUpdated };

// Tells the desktop that an item on disk changed. On Windows the program had
// to send this so that Explorer windows refreshed; Linux file managers watch
// the folders they show (inotify) and see every change by themselves, so there
// is nothing to send and this does nothing. It stays so that the callers (and
// the option that asks for notifications) keep their meaning.
void NotifyShellChange(ShellChange change, const std::string& path);

} // namespace platform
