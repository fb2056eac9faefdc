#pragma once

#include "platform/ReadFile.h"

#include <string>
