#pragma once

// The foundation and everything above it use the ASCII case folding of the
// platform layer under their plain names.
#include "platform/AsciiCase.h"

using platform::AsciiFindText;
using platform::AsciiLower;
using platform::AsciiLowerCase;
using platform::AsciiSameText;
using platform::AsciiUpper;
using platform::AsciiUpperCase;
