/*
 * Trims glibc's malloc heap on request.
 */
#include "platform/FreeMemory.h"

#include <malloc.h>

namespace platform {

void ReturnFreeMemory() {
    // Zero padding keeps no spare space at the heap's top.
    malloc_trim(0);
}

} // namespace platform
