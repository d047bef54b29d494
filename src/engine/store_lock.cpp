#include "engine/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

void makePrivateFolders(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::filesystem::path sofar;
    for (const auto& part : parent) {
        sofar /= part;
        struct stat st {};
        if (::lstat(sofar.c_str(), &st) != 0) {
            ::mkdir(sofar.c_str(), 0700);
        }
    }
}

StoreLock::~StoreLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

StoreLock::Result StoreLock::acquire(const std::string& storePath, std::string& error) {
    if (fd_ >= 0) {
        return Result::Held;
    }
    makePrivateFolders(storePath);
    const std::string path = lockPath(storePath);
    // Never through a link: the lock file is only ever this file, private.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK) {
            return Result::InUse;
        }
        error = path + ": " + std::strerror(code);
        return Result::Unavailable;
    }
    fd_ = fd;
    return Result::Held;
}

}  // namespace engine
