#pragma once

namespace platform {

// Hands the heap's free pages back to the system. Memory a thread frees stays
// with its allocator arena, where other threads cannot use it: after a huge
// document the process would keep its size for the rest of the run. Costs a
// walk over the free lists, so it is for after large releases only.
void ReturnFreeMemory();

} // namespace platform
