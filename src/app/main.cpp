#include <cstdio>
#include <new>

#include "app/MemoryReserve.h"
#include "app/app.h"

int main(int argc, char** argv) {
    app::keepMemoryReserve();
    try {
        return app::runGame(argc, argv);
    } catch (const std::bad_alloc&) {
        // Unwinding has closed the store; every write that returned is in it. The message is
        // written without allocating.
        std::fputs("underrun: out of memory\n", stderr);
        return 1;
    }
}
