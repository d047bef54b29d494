#include "engine/store_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

std::string readSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    char c;
    while (text.size() < 512 && in.get(c))
        text += c;
    return text;
}

// When the process started, in clock ticks since boot (field 22 of /proc/PID/stat): with the id,
// it tells a process apart from a later one given the same id. Empty where there is no /proc.
std::string startTime(long pid) {
    const std::string stat = readSmallFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t name = stat.rfind(')');
    if (name == std::string::npos)
        return "";
    std::istringstream fields(stat.substr(name + 1));
    std::string field;
    // Field 3 (the state) is the first after the name.
    for (int n = 3; n <= 22 && fields >> field; ++n) {
        if (n == 22)
            return field;
    }
    return "";
}

std::string hostName() {
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        return "-";
    return host[0] ? host : "-";
}

// "PID START HOST": the owner a lock file names.
std::string ownerLine() {
    const long pid = ::getpid();
    const std::string start = startTime(pid);
    return std::to_string(pid) + " " + (start.empty() ? "-" : start) + " " + hostName() + "\n";
}

// Whether the owner a lock file names may still be running. A file that names no owner (cut
// short, or left by something else) has none; one from another machine cannot be told, so it
// counts as running.
bool ownerRunning(const std::string& text) {
    std::istringstream in(text);
    long pid = 0;
    std::string start, host;
    if (!(in >> pid >> start >> host) || pid <= 0)
        return false;
    if (host != hostName())
        return true;
    if (processGone(pid))
        return false;
    const std::string now = startTime(pid);
    return start == "-" || now.empty() || now == start;
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool isRegular(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void makePrivateFolders(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::filesystem::path sofar;
    for (const auto& part : parent) {
        sofar /= part;
        struct stat st {};
        // A failed mkdir goes unreported here; acquire() meets it when open fails.
        if (::lstat(sofar.c_str(), &st) != 0) {
            ::mkdir(sofar.c_str(), 0700);
        }
    }
}

bool processGone(long pid) {
    return pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

StoreLock::~StoreLock() {
    release();
}

void StoreLock::release() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // Only a lock file that is still ours goes: one taken over meanwhile is another's.
    if (!lockFile_.empty() && readSmallFile(lockFile_) == owner_) {
        ::unlink(lockFile_.c_str());
    }
    lockFile_.clear();
}

bool StoreLock::stillHeld() const {
    return fd_ >= 0 || (!lockFile_.empty() && readSmallFile(lockFile_) == owner_);
}

std::string StoreLock::lockFilePath(const std::string& storePath) {
    std::error_code ec;
    std::filesystem::path real = std::filesystem::weakly_canonical(storePath, ec);
    if (ec || real.empty()) {
        real = storePath;
    }
    return real.string() + ".lock";
}

bool StoreLock::covers(const std::string& storePath) const {
    if (!lockFile_.empty()) {
        return true;
    }
    struct stat st {};
    return fd_ >= 0 && ::stat(storePath.c_str(), &st) == 0 && st.st_dev == dev_ &&
           st.st_ino == ino_;
}

StoreLock::Result StoreLock::acquire(const std::string& storePath, std::string& error) {
    if (held()) {
        return Result::Held;
    }
    // The store's own file: followed through links (the lock is on what they lead to), made
    // here when there is none, but never through a link that leads nowhere (nor a lock file
    // beside where it leads).
    std::error_code ec;
    if (std::filesystem::is_symlink(storePath, ec) && !std::filesystem::exists(storePath, ec)) {
        error = storePath + ": a symbolic link to nothing";
        return Result::Unavailable;
    }
    makePrivateFolders(storePath);
    int fd = ::open(storePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(storePath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) {
            fd = ::open(storePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        }
    }
    if (fd >= 0) {
        int rc;
        while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (rc == 0) {
            struct stat st {};
            ::fstat(fd, &st);
            fd_ = fd;
            dev_ = st.st_dev;
            ino_ = st.st_ino;
            return Result::Held;
        }
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK) {
            return Result::InUse;
        }
    }
    // No flock on this file (a file system without it, a file this user may not read): a lock
    // file instead.
    return takeLockFile(storePath, error);
}

StoreLock::Result StoreLock::follow(const std::string& storePath, std::string& error) {
    if (covers(storePath)) {
        return Result::Held;
    }
    const int kept = fd_;
    const dev_t keptDev = dev_;
    const ino_t keptIno = ino_;
    fd_ = -1;
    const Result result = acquire(storePath, error);
    if (result == Result::Held) {
        if (kept >= 0) {
            ::close(kept);
        }
    } else {
        fd_ = kept;
        dev_ = keptDev;
        ino_ = keptIno;
    }
    return result;
}

StoreLock::Result StoreLock::takeLockFile(const std::string& storePath, std::string& error) {
    const std::string lock = lockFilePath(storePath);
    const std::string owner = ownerLine();
    const std::string pid = std::to_string(::getpid());
    // Made whole beside it, then linked into place: a lock file is never seen half-written.
    const std::string temp = lock + ".tmp-" + pid;
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = lock + ": " + std::strerror(errno);
        return Result::Unavailable;
    }
    const bool written = writeAll(fd, owner);
    ::close(fd);
    if (!written) {
        error = lock + ": " + std::strerror(errno ? errno : EIO);
        ::unlink(temp.c_str());
        return Result::Unavailable;
    }
    auto done = [&](Result r, int code = 0) {
        ::unlink(temp.c_str());
        if (r == Result::Held) {
            lockFile_ = lock;
            owner_ = owner;
        } else if (r == Result::Unavailable) {
            error = lock + ": " + std::strerror(code);
        }
        return r;
    };
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (::link(temp.c_str(), lock.c_str()) == 0) {
            return done(Result::Held);
        }
        const int code = errno;
        if (code != EEXIST) {
            return done(Result::Unavailable, code);
        }
        // A lock file that is a folder, a link or a device is no lock of ours to judge.
        if (!isRegular(lock)) {
            error = lock + ": not a regular file";
            ::unlink(temp.c_str());
            return Result::Unavailable;
        }
        const std::string found = readSmallFile(lock);
        if (ownerRunning(found)) {
            return done(Result::InUse);
        }
        // Its owner is gone: moved away under a name of this process, then looked at again, in
        // case another launch took it over in between (it is put back then).
        const std::string stale = lock + ".stale-" + pid;
        if (::rename(lock.c_str(), stale.c_str()) == 0) {
            const std::string moved = readSmallFile(stale);
            if (moved != found && ownerRunning(moved)) {
                (void)::link(stale.c_str(), lock.c_str());
                ::unlink(stale.c_str());
                return done(Result::InUse);
            }
            ::unlink(stale.c_str());
        }
    }
    return done(Result::InUse);
}

}  // namespace engine
