// One game per store: a lock file beside the store ("<store>.lock"), held with flock for the
// life of the process. The kernel lets go of it when the process ends however it ends, so a lock
// left by a killed game never blocks the next launch. A command that only reads the store takes
// no lock.
#pragma once

#include <string>

namespace engine {

class StoreLock {
public:
    enum class Result {
        Held,         // this process holds the lock
        InUse,        // another running process holds it
        Unavailable,  // no lock file can be made there (a read-only folder): played without one
    };

    StoreLock() = default;
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Takes the lock for the store at storePath, making the missing folders above it (private to
    // the user). `error` says what went wrong when the result is Unavailable.
    Result acquire(const std::string& storePath, std::string& error);

    static std::string lockPath(const std::string& storePath) { return storePath + ".lock"; }

private:
    int fd_ = -1;
};

// Makes the missing folders above path, private to the user.
void makePrivateFolders(const std::string& path);

}  // namespace engine
