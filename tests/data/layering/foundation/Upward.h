#pragma once

#include "platform/Fine.h"
#include "platform/http/HttpClient.h"

#include <queue>
#include "parsing/FastHTMLReader.h"
