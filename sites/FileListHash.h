#pragma once

#include <cstdint>
#include <string_view>

// The hash of the per-site indexes (file list and link list): the ELF hash of
// the System V object-file format over the key's bytes exactly as given. The
// callers lower-case their keys first, so unlike ELFHash it folds no case;
// it must stay as it is, since the order in which the link list is written
// follows the slots it picks. An empty key hashes to 0.
int32_t FileListHash(std::string_view Key);
