// One game per store, however the store is reached: the lock is taken on the store's file itself
// (flock on it, held for the life of the process), so a symbolic link, a hard link or another
// spelling of the path meets the same lock, and the kernel lets go of it however the process
// ends. A file system that refuses flock (NFS without locking) gets a lock file instead,
// "<store>.lock" beside the store's real path, made exclusively and holding the owner's process
// id: it is taken over only once that process is gone. A command that only reads takes no lock.
#pragma once

#include <sys/types.h>
#include <string>

namespace engine {

class StoreLock {
public:
    enum class Result {
        Held,         // this process holds the lock
        InUse,        // another running process holds it
        Unavailable,  // no lock can be had at all: the session must not write the store
    };

    StoreLock() = default;
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Takes the lock for the store at storePath, making the missing folders above it (private to
    // the user) and the store's file when there is none (empty, private; never through a link).
    // `error` says why when the result is Unavailable.
    Result acquire(const std::string& storePath, std::string& error);
    // The file at storePath is no longer the one locked (moved aside, deleted or replaced and
    // made anew): takes the lock on the file there now instead, as acquire does. The one held
    // until then is let go only once the new one is held.
    Result follow(const std::string& storePath, std::string& error);
    // Whether the lock held is on the file now at storePath (always, for a lock file).
    bool covers(const std::string& storePath) const;
    bool held() const { return fd_ >= 0 || !lockFile_.empty(); }
    // Whether the lock is still this process's: a lock file removed or overwritten while the game
    // runs is not (another launch may have taken the store since). A flock always is.
    bool stillHeld() const;

    // The lock file of a file system without flock.
    static std::string lockFilePath(const std::string& storePath);

private:
    Result takeLockFile(const std::string& storePath, std::string& error);
    void release();

    int fd_ = -1;  // the store's file, flocked
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    std::string lockFile_;  // the lock file held, when flock is refused
    std::string owner_;     // what this process wrote into it
};

// Makes the missing folders above path, private to the user.
void makePrivateFolders(const std::string& path);

// Whether the process with this id is gone (never true of a running one, even another user's).
bool processGone(long pid);

}  // namespace engine
