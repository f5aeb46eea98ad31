// The number form of the point list: format_e (one scaling in double
// arithmetic, the exact path near a rounding boundary), format_e_exact (the
// exact path alone), format_pair (both numbers of a line) against format_e
// twice and, for comparison, the same digits from snprintf.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "io/format.h"
#include "points/place.h"
#include "tests/reference/format.h"

namespace {

// The coordinates of the run A = 100, L1 = 0, L2 = 100, width 1 from the
// reference points (2000, 1000), x axis: what the point list holds; 4096 of
// them.
std::vector<double> run_values()
{
    const points::frame f = {100.0, 1.0, 1000.0, 2000.0, 1000.0, 0.0};
    const points::placer placing(f);
    std::vector<double> v;
    for (int i = 0; i < 2048; ++i) {
        const points::point p = placing.at(100.0 * i / 2048.0);
        v.push_back(p.y);
        v.push_back(p.x);
    }
    return v;
}

// 4096 magnitudes spread evenly over 1e-20 to 1e30, of both signs.
std::vector<double> spread_values()
{
    std::mt19937_64 gen(1);
    std::uniform_real_distribution<double> decade(-20.0, 30.0);
    std::vector<double> v;
    for (int i = 0; i < 4096; ++i) {
        v.push_back((i % 2 == 0 ? 1.0 : -1.0) * std::pow(10.0, decade(gen)));
    }
    return v;
}

template <std::size_t (*format)(double, char*)>
void run(benchmark::State& state, const std::vector<double>& values)
{
    char out[io::format_max + 1];
    const std::size_t mask = values.size() - 1;  // the sizes are powers of two
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(format(values[i], out));
        benchmark::ClobberMemory();
        i = (i + 1) & mask;
    }
    state.SetItemsProcessed(state.iterations());
}

// Both numbers of a line by format_e, as the line was written before
// format_pair.
std::size_t format_e_twice(double a, double b, char* out)
{
    const std::size_t n = io::format_e(a, out);
    out[n] = ' ';
    return n + 1 + io::format_e(b, out + n + 1);
}

// Both numbers of a line at a time (time per pair).
template <std::size_t (*format)(double, double, char*)>
void run_pairs(benchmark::State& state)
{
    const std::vector<double> values = run_values();
    char out[io::pair_max];
    const std::size_t mask = values.size() - 1;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(format(values[i], values[i + 1], out));
        benchmark::ClobberMemory();
        i = (i + 2) & mask;
    }
    state.SetItemsProcessed(state.iterations());
}

void pair_run(benchmark::State& state) { run_pairs<io::format_pair>(state); }
void pair_by_format_e_run(benchmark::State& state) { run_pairs<format_e_twice>(state); }

void format_e_run(benchmark::State& state) { run<io::format_e>(state, run_values()); }
void format_e_spread(benchmark::State& state) { run<io::format_e>(state, spread_values()); }
void format_e_exact_run(benchmark::State& state) { run<io::format_e_exact>(state, run_values()); }
void snprintf_e_run(benchmark::State& state) { run<reference::printf_e>(state, run_values()); }

BENCHMARK(pair_run);
BENCHMARK(pair_by_format_e_run);
BENCHMARK(format_e_run);
BENCHMARK(format_e_spread);
BENCHMARK(format_e_exact_run);
BENCHMARK(snprintf_e_run);

}  // namespace
