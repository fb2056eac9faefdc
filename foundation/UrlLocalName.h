#pragma once

#include <string>
#include <string_view>

// The local file name that a downloaded address gets below a site folder.
//
// When `URL` begins with `BaseURL` (ignoring case) the name is `LocalRoot`
// followed by the rest of the address; otherwise it is `LocalRoot` followed
// by what comes after "://", so an address on another host keeps its host
// name as the first folder ("http://other/x" gives LocalRoot + "other/x").
// Backslashes in the address count as "/", and the dot segments of its path
// are removed (RFC 3986) before the name is formed. The query stays in the
// name.
//
// The result is empty, and the address must stay remote, when it cannot be
// stored safely: when it is not an http or https address (nothing else is
// ever downloaded), when `LocalRoot` is empty, or when the name would lie
// outside `LocalRoot` (see foundation/PathContainment.h).
std::string URLToLocalFileName(std::string_view URL, std::string_view LocalRoot,
                               std::string_view BaseURL);
