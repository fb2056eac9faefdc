#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

// One fuzz input for the Set-Cookie reader: the bytes are stored as a header
// answered by each of a few addresses (web hosts, IP addresses, a local
// path), twice, and what the list then holds and sends is checked against
// the rules no header may break. Returns the first rule broken, empty when
// none was. Shared by the libFuzzer entry point and the replay tests.
std::string RunSetCookieInput(const uint8_t* Data, std::size_t Size);

} // namespace testsupport
