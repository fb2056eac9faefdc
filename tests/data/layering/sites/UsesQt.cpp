#include "parsing/ParseIterator.h"
#include "foundation/StringUtil.h"

#include <QString>
#include <qglobal.h>
