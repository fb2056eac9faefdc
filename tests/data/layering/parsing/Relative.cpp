#include "../sites/FileList.h"
#include "Local.h"
