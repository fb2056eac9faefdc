#include "platform/Fine.h"

#include <QFile>
