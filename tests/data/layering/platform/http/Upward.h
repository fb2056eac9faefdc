#pragma once

#include "platform/Fine.h"
#include "foundation/StringUtil.h"
