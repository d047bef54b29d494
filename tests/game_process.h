// Starts the real game (or any program) as a child process, the way the crash, file and
// argument tests need it: output sent to a descriptor or a file, a file-size limit as a full
// disk gives, an address-space limit as a starved machine gives, a limit on open descriptors,
// the user "nobody" when the tests run as root, an alarm against a hang.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

inline constexpr uid_t kNobody = 65534;

struct Child {
    std::vector<std::string> argv;        // the program first
    int outputFd = -1;                    // standard output and error go here, when given
    std::string errorFile;                // else standard error goes to this file, when given
    bool quietOutput = false;             // standard output to /dev/null
    std::optional<rlim_t> fileSizeLimit;  // writes past it fail with EFBIG
    std::optional<rlim_t> memoryLimit;    // address space in bytes; allocations past it fail
    // Descriptors the child may hold; those the test process left open above standard error are
    // closed first, so the child starts with three.
    std::optional<rlim_t> openFileLimit;
    bool asNobodyWhenRoot = false;
    unsigned alarmSeconds = 0;             // the child is killed by SIGALRM after so long
    std::vector<std::string> environment;  // "NAME=value" set in the child besides the rest
};

// Returns the child's pid, or -1 when it could not be forked.
inline pid_t start(const Child& c) {
    std::vector<char*> argv;
    for (const auto& a : c.argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    if (c.outputFd >= 0) {
        ::dup2(c.outputFd, 1);
        ::dup2(c.outputFd, 2);
    }
    if (!c.errorFile.empty() && !std::freopen(c.errorFile.c_str(), "w", stderr))
        ::_exit(126);
    if (c.quietOutput && !std::freopen("/dev/null", "w", stdout))
        ::_exit(126);
    if (c.fileSizeLimit) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit r{*c.fileSizeLimit, *c.fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    if (c.memoryLimit) {
        rlimit r{*c.memoryLimit, *c.memoryLimit};
        ::setrlimit(RLIMIT_AS, &r);
    }
    if (c.openFileLimit) {
        for (int fd = 3; fd < 1024; ++fd)
            ::close(fd);
        rlimit r{*c.openFileLimit, *c.openFileLimit};
        ::setrlimit(RLIMIT_NOFILE, &r);
    }
    if (c.asNobodyWhenRoot && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
        ::_exit(126);
    for (const auto& setting : c.environment)
        ::putenv(const_cast<char*>(setting.c_str()));
    if (c.alarmSeconds)
        ::alarm(c.alarmSeconds);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// Waits for the child; gives its wait status.
inline int wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return status;
}

}  // namespace testsupport
