#pragma once

#include "bench/sitegen/GeneratedSite.h"

#include <string>

namespace sitegen {

// A tree of real files (a documentation folder, say) read into memory to be
// served like the generated site: every regular file under Folder, symbolic
// links followed (a packaged tree links to scripts shared with others), by
// its path from Folder beginning with "/"; its type taken from its name's
// extension. Raises std::runtime_error when Folder cannot be read.
GeneratedSite LoadFolderSite(const std::string& Folder);

} // namespace sitegen
