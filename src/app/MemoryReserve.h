// A reserve of memory set aside at start. When an allocation first fails, the reserve is handed
// back and the allocation succeeds after all, so that code which cannot take a failure (a
// destructor that allocates while an exception unwinds) finishes; the game then ends at the next
// safe point with its "out of memory" line. A failure after that says the line and ends the
// process at once (exit code 1).
#pragma once

namespace app {

void keepMemoryReserve();
// True once the reserve has been spent: throw std::bad_alloc from a point that unwinds cleanly.
bool memoryRanOut();
// Throws std::bad_alloc when memoryRanOut().
void endIfMemoryRanOut();

}  // namespace app
