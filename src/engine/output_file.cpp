#include "engine/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include <cerrno>
#include <cstring>

namespace engine {

std::FILE* openOutputFile(const std::string& path, std::string& error) {
    // O_NONBLOCK so that opening a pipe never waits for a reader; taken off once open.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno == ENXIO ? "a pipe with no reader" : std::strerror(errno);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
        // A reader that goes away makes the next write fail (EPIPE) rather than end the game.
        ::signal(SIGPIPE, SIG_IGN);
    }
    std::FILE* file = ::fdopen(fd, "w");
    if (!file) {
        error = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

bool savePngTo(SDL_Surface* surface, const std::string& path, std::string& error) {
    std::string why;
    std::FILE* file = openOutputFile(path, why);
    if (!file) {
        error = fmt::format("cannot save {}: {}", path, why);
        return false;
    }
    SDL_RWops* out = SDL_RWFromFP(file, SDL_TRUE);
    if (!out) {
        std::fclose(file);
        error = fmt::format("cannot save {}: {}", path, SDL_GetError());
        return false;
    }
    if (IMG_SavePNG_RW(surface, out, 1) != 0) {
        error = fmt::format("cannot save {}: {}", path, IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
