// Opening a file the player named for the program to write (a report, a trace, a recording, a
// picture): made or emptied when it is a regular file, written in place when it is not (a
// device, a pipe), and never waited on (a pipe with no reader is an error, not a hang).
#pragma once

#include <cstdio>
#include <string>

struct SDL_Surface;

namespace engine {

// The file at path opened for writing, or null with `error` saying why ("a pipe with no
// reader", or the system's word).
std::FILE* openOutputFile(const std::string& path, std::string& error);

// The surface as a PNG file at path, opened as openOutputFile does.
bool savePngTo(SDL_Surface* surface, const std::string& path, std::string& error);

}  // namespace engine
