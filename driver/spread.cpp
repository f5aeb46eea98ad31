#include "driver/spread.h"

#include <algorithm>
#include <thread>

namespace driver {

namespace {

// Runs with fewer stations than this take no thread (measured: below it the
// start of the threads costs more than they save).
constexpr double threaded_from = 20000;

// More workers than this no longer make the run faster: the writing of the
// file is then the bound, and a busy machine deschedules more of them (see
// docs/performance.md).
constexpr int workers_max = 12;

// Stations, and so lines, of one chunk.
constexpr int chunk_lines = 2000;

}  // namespace

spread spread_for(double n)
{
#ifdef CLOTHOID_ONE_THREAD
    const bool one_thread = true;  // built with CLOTHOID_THREADS=OFF
#else
    const bool one_thread = false;
#endif
    if (one_thread || !(n >= threaded_from)) {
        return {0, chunk_lines};
    }
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return {std::clamp(cores - 1, 0, workers_max), chunk_lines};
}

}  // namespace driver
