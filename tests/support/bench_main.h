#pragma once
// The main of a benchmark program: an isolated home and temporary directory
// and the main loop with the audio library bound to the main thread, as the
// test programs have them.
#include "base/main_loop.h"
#include "tests/support/environment.h"

#include <benchmark/benchmark.h>

namespace vyr::test {

inline int run_benchmarks(int argc, char** argv)
{
    scoped_environment environment;
    platform::main_loop loop;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vyr::test
