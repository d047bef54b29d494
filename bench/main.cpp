// The benchmarks' entry point: Google Benchmark's, and the game ended before the process is.
#include <benchmark/benchmark.h>

#include "game_rig.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    bench::currentGame().reset();
    benchmark::Shutdown();
    return 0;
}
