#pragma once

#include <optional>
#include <string>

namespace platform {

// The per-user folders of the XDG base-directory and user-dirs conventions,
// in place of the Windows shell's special folders. Every folder returned ends
// in "/".

// The user's home folder: $HOME, else the account's home from the password
// database; empty when neither is known.
std::string HomeFolder();

// $XDG_DATA_HOME, else ~/.local/share/ (a relative value is ignored, as the
// XDG rules say). Empty when no home is known. Not created.
std::string XdgDataHome();

// $XDG_CONFIG_HOME, else ~/.config/. Empty when no home is known. Not created.
std::string XdgConfigHome();

// The folder holding the vendor's own settings files (key store, protection
// key): XdgConfigHome() + "Brackwater/", created private to the user (0700)
// when create is set. Nothing when it is unknown or cannot be created.
std::optional<std::string> VendorConfigFolder(bool create);

// The user's application-data folder (the shell's roaming application data on
// Windows): XdgDataHome(). When create is set a missing folder is created with
// its parents; nothing is returned when it is unknown or cannot be created,
// which is how the shell reported an unavailable folder.
std::optional<std::string> ApplicationDataFolder(bool create);

// The user's documents folder: XDG_DOCUMENTS_DIR from
// $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents when it exists, else the
// home folder. Created like ApplicationDataFolder.
std::optional<std::string> DocumentsFolder(bool create);

} // namespace platform
