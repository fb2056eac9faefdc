#pragma once

#include <string>
#include <system_error>

namespace platform {

// Moves a file or a folder (with everything in it) to the user's trash by the
// freedesktop.org Trash standard, in place of the Windows recycle bin, so
// that file managers list it and can put it back. An item on the same file
// system as the home trash ($XDG_DATA_HOME/Trash) goes there; an item on
// another file system goes to the trash at the top of its mount
// ($topdir/.Trash/$uid when that shared folder is set up as that standard
// demands, else $topdir/.Trash-$uid), as nothing is copied between file
// systems. A name already in the trash gets a number ("a.txt" -> "a.2.txt").
//
// Returns the item's new path inside the trash's files/ folder, or empty with
// error set when it could not be trashed; the item then stays where it was.
//
// With asPath given, the item is entered in the trash as if it were asPath
// (its name there and the place it is restored to), for an item gathered
// from elsewhere on the same file system under a name of its own.
std::string MoveToTrash(const std::string& path, std::error_code& error,
                        const std::string& asPath = {});

} // namespace platform
