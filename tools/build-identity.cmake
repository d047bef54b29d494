# The build's identity: a digest of everything that shapes play, so that a replay recorded by one
# build is not played as if it were another's. Run at every build (cmake -P):
#   cmake -DSOURCE_DIR=<checkout> [-DOUTPUT=<header>] -P tools/build-identity.cmake
# It digests the sources and headers under src/ (the rules, the engine, the replay's reading),
# the shipped block maps and fonts under assets/, and the top CMakeLists.txt (the version and
# the compile options), each by its path relative to SOURCE_DIR and its SHA-256, in path order:
# the same source gives the same identity in any folder, at any time. With OUTPUT it writes a
# header defining UNDERRUN_BUILD, touched only when the identity changed; without, it prints it.
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "build-identity: SOURCE_DIR is not set")
endif()
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h"
    "${SOURCE_DIR}/assets/blocks/*.json" "${SOURCE_DIR}/assets/fonts/*.ttf")
list(APPEND files CMakeLists.txt)
list(SORT files)
set(manifest "")
foreach(file IN LISTS files)
    file(SHA256 "${SOURCE_DIR}/${file}" digest)
    string(APPEND manifest "${file} ${digest}\n")
endforeach()
string(SHA256 identity "${manifest}")
string(SUBSTRING "${identity}" 0 16 identity)
if(NOT OUTPUT)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${identity}")
    return()
endif()
set(header "// Written by tools/build-identity.cmake at build time.\n#pragma once\n#define UNDERRUN_BUILD \"${identity}\"\n")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
    if(old STREQUAL header)
        return()
    endif()
endif()
file(WRITE "${OUTPUT}" "${header}")
