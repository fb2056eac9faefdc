#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Starting a program when the user logs in, in place of the Windows "Run"
// key: a desktop entry in the user's autostart folder (XDG Autostart),
// $XDG_CONFIG_HOME/autostart/<name>.desktop, which the desktop session starts.

// An entry that cannot be written or removed, or a program path that a desktop
// entry cannot hold.
class AutoStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file of the entry `name`; empty when no home folder is known.
std::string AutoStartEntryPath(const std::string& name);

// One argument of an Exec line as a desktop entry file holds it: quoted when
// it has a character that the Desktop Entry rules reserve (a blank, a quote,
// "$", a backslash, ...), with "\", "\"", "`" and "$" escaped inside the
// quotes, "%" doubled, and then the file's own escapes for the backslash and
// for line breaks and tabs. Always quoted when `alwaysQuote` is set. Throws
// AutoStartError for an empty argument, text that is not UTF-8 and other
// control characters, which no entry can carry.
std::string DesktopExecArgument(std::string_view argument, bool alwaysQuote);

// Writes the entry `name` (replacing one that is there, safely: the old file
// stays until the new one is complete): an application named `displayName`
// whose Exec line is `program` in quotes followed by `arguments`. Creates the
// autostart folder. Throws AutoStartError when anything fails.
void WriteAutoStartEntry(const std::string& name, const std::string& displayName,
                         const std::string& program, const std::vector<std::string>& arguments);

// Deletes the entry `name` when there is one. Throws AutoStartError when it is
// there and cannot be deleted.
void RemoveAutoStartEntry(const std::string& name);

} // namespace platform
