// The underrun program: command line, backend, saved state, the main loop, the report.
#pragma once

namespace app {

int runGame(int argc, char** argv);

}  // namespace app
