// Memory the allocator keeps after a burst of work, handed back to the system.
#pragma once

namespace sys {

// Returns the allocator's free memory, of every thread's arena, to the system; a no-op
// where the C library offers no such call. Takes a moment: for quiet times, not every call.
void ReturnFreeMemory();

}  // namespace sys
