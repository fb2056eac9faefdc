#pragma once

// The program's supplement to the standard string, date and file routines.
#include "foundation/DateUtil.h"
#include "foundation/FileUtil.h"
#include "foundation/StringUtil.h"
