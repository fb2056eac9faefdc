#pragma once

#include "platform/http/HttpClient.h"
#include <QtCore/QTimer>
