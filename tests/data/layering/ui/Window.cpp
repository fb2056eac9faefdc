#include "engine/Timer.h"
#include <QWidget>
