#pragma once

// URL and HTML-text helpers: percent-encoding and XML escaping, address
// arithmetic, local names of downloaded addresses, and the table of HTML
// character entities.
#include "foundation/EscapeList.h"
#include "foundation/UrlAddress.h"
#include "foundation/UrlEscape.h"
#include "foundation/UrlLocalName.h"
