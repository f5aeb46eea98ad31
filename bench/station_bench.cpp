// One station of the run A = 100, L1 = 0, L2 = 100, pitch 0.0001, width 1:
// the point by the plain calls (clothoid, rec, lw_henkan twice) and by placer, and
// the whole station as the tool does it, point and line text.
#include <benchmark/benchmark.h>

#include <cstring>

#include "io/format.h"
#include "points/place.h"
#include "tests/station_reference.h"

namespace {

const points::frame f = {100.0, 1.0, 1000.0, 2000.0, 1000.0, 0.0};

// The stations 0, 0.0001, ... up to 100, then again from 0.
double next(double l)
{
    l = l + 0.0001;
    return l < 100.0 ? l : 0.0;
}

void plain_calls(benchmark::State& state)
{
    double l = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reference::plain_station(f, l));
        l = next(l);
    }
    state.SetItemsProcessed(state.iterations());
}

void placer(benchmark::State& state)
{
    const points::placer placing(f);
    double l = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(placing.at(l));
        l = next(l);
    }
    state.SetItemsProcessed(state.iterations());
}

// The point and its line "pt Y X" with CR LF, as the writer builds it.
void station(benchmark::State& state)
{
    const points::placer placing(f);
    char line[3 + io::format_max + 1 + io::format_max + 2];
    double l = 0.0;
    for (auto _ : state) {
        const points::point p = placing.at(l);
        char* q = line;
        std::memcpy(q, "pt ", 3);
        q += 3;
        q += io::format_e(p.y, q);
        *q++ = ' ';
        q += io::format_e(p.x, q);
        *q++ = '\r';
        *q++ = '\n';
        benchmark::DoNotOptimize(line);
        benchmark::ClobberMemory();
        l = next(l);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(plain_calls);
BENCHMARK(placer);
BENCHMARK(station);

}  // namespace
