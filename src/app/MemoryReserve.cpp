#include "app/MemoryReserve.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace app {
namespace {

// Enough for the frames of unwinding and the destructors that allocate on the way.
constexpr std::size_t kReserveBytes = 4 << 20;

void* reserve = nullptr;
std::atomic<bool> ranOut{false};

void onAllocationFailure() {
    if (reserve) {
        std::free(reserve);
        reserve = nullptr;
        ranOut = true;
        return;  // the allocation is tried again
    }
    // Spent, and still short: an exception now could meet a destructor that allocates and
    // abort. Every write that returned is already in the store's file, so ending here keeps it.
    std::fputs("underrun: out of memory\n", stderr);
    std::_Exit(1);
}

}  // namespace

void keepMemoryReserve() {
    if (!reserve) {
        reserve = std::malloc(kReserveBytes);
    }
    std::set_new_handler(onAllocationFailure);
}

bool memoryRanOut() {
    return ranOut;
}

void endIfMemoryRanOut() {
    if (ranOut) {
        throw std::bad_alloc();
    }
}

}  // namespace app
