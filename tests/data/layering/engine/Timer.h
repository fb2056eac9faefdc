#pragma once

#include "sites/FileList.h"
#include <QTimer>
  #  include "ui/MainWindow.h"
