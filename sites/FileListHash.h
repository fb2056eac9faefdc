#pragma once

#include <cstdint>
#include <string_view>

// The hash of the per-site indexes (file list and link list): the ELF hash of
// the System V object-file format over the key's bytes exactly as given. The
// callers lower-case their keys first, so unlike ELFHash it folds no case;
// it must stay as it is, since the order in which the link list is written
// follows the slots it picks. An empty key hashes to 0.
int32_t FileListHash(std::string_view Key);

// The hash of the file list's request and destination indexes over the key's
// bytes, taken eight at a time and finished by a 64-bit mixer. The ELF hash above keeps 28 bits,
// and a byte more than seven places from the end of the key reaches only four of them, so the
// addresses and local names of a large site (long common beginnings and endings, numbers in
// between) fall on few hash values in runs of neighbouring slots, and a linearly probed table
// spends quadratic time on them. The file list's indexes are never walked or written, so the order
// of their slots is free to change.
int32_t FileIndexHash(std::string_view Key);

// `FileIndexHash` of a request key (the address and the post data, lower-cased,
// joined by ":") worked out from its parts, so that a look-up makes no key.
int32_t RequestIndexHash(std::string_view URL, std::string_view PostData);
