// Preloaded into the game to stand for a file system that refuses flock (NFS without its lock
// service): every flock fails with ENOLCK.
#include <cerrno>

extern "C" int flock(int, int) {
    errno = ENOLCK;
    return -1;
}
