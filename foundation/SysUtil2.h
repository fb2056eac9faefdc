#pragma once

// The program's supplement to the standard string, date and file routines.
#include "foundation/StringUtil.h"
