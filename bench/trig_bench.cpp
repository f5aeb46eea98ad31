// The tool's sine, cosine and arc tangent against the C library's: one
// argument at a time and eight at a time (the lanes of the lockstep path),
// each form of the lanes, at the tangent angles of a run (0 to 20, and
// within pi/4), in [-pi, pi], over all binades, at large arguments (the
// reduction by the bits of 2/pi) and for atan2 of random vectors; sin and
// cos alone too.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "geometry/trig.h"
#include "geometry/trig_lanes.h"

namespace {

std::vector<double> arguments(double lo, double hi)
{
    std::mt19937_64 g(19);
    std::uniform_real_distribution<double> u(lo, hi);
    std::vector<double> v(4096);
    for (double& x : v) {
        x = u(g);
    }
    return v;
}

// A double of every binade alike, of either sign: an exponent uniform
// from -1022 to 1023 (about half below 2^-27, where sin x = x, and half
// beyond 2^20, where the reduction takes the bits of 2/pi).
std::vector<double> binades()
{
    std::mt19937_64 g(19);
    std::vector<double> v(4096);
    for (double& x : v) {
        const double m = 1.0 + static_cast<double>(g() >> 12) * 0x1p-52;
        x = std::ldexp((g() & 1) != 0 ? -m : m, static_cast<int>(g() % 2046) - 1022);
    }
    return v;
}

const std::vector<double> angles = arguments(0.0, 20.0);
const std::vector<double> turn = arguments(-3.141592653589793, 3.141592653589793);
const std::vector<double> every = binades();
const std::vector<double> large = arguments(1e6, 1e300);
// Within pi/4, where the reduction is left out (the easy run's angles).
const std::vector<double> quarter = arguments(0.0, 0.5);

void trig_sincos(benchmark::State& state, const std::vector<double>& xs)
{
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(trig::sincos(xs[i]));
        i = (i + 1) % xs.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void libm_sincos(benchmark::State& state, const std::vector<double>& xs)
{
    std::size_t i = 0;
    for (auto _ : state) {
        // g++ fuses the two into one call of sincos.
        const double x = xs[i];
        benchmark::DoNotOptimize(std::sin(x));
        benchmark::DoNotOptimize(std::cos(x));
        i = (i + 1) % xs.size();
    }
    state.SetItemsProcessed(state.iterations());
}

template <typename F>
void one(benchmark::State& state, const std::vector<double>& xs, F f)
{
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(xs[i]));
        i = (i + 1) % xs.size();
    }
    state.SetItemsProcessed(state.iterations());
}

double trig_sin(double x) { return trig::sin(x); }
double trig_cos(double x) { return trig::cos(x); }
double libm_sin(double x) { return std::sin(x); }
double libm_cos(double x) { return std::cos(x); }

using lane_form = void (*)(const double*, double*, double*, int);

void trig_lanes(benchmark::State& state, const std::vector<double>& xs, lane_form form)
{
    if (form == trig::lane_forms::wide && !trig::lane_forms::wide_there()) {
        state.SkipWithError("no AVX2 and FMA on this processor");
        return;
    }
    if (form == trig::lane_forms::widest && !trig::lane_forms::widest_there()) {
        state.SkipWithError("no AVX-512F and DQ on this processor and system");
        return;
    }
    std::size_t i = 0;
    double s[trig::lanes];
    double c[trig::lanes];
    for (auto _ : state) {
        form(&xs[i], s, c, trig::lanes);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
        i = (i + trig::lanes) % xs.size();
    }
    state.SetItemsProcessed(state.iterations() * trig::lanes);
}

void libm_lanes(benchmark::State& state, const std::vector<double>& xs)
{
    std::size_t i = 0;
    double s[trig::lanes];
    double c[trig::lanes];
    for (auto _ : state) {
        for (int j = 0; j < trig::lanes; ++j) {
            s[j] = std::sin(xs[i + j]);
            c[j] = std::cos(xs[i + j]);
        }
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
        i = (i + trig::lanes) % xs.size();
    }
    state.SetItemsProcessed(state.iterations() * trig::lanes);
}

void trig_atan2(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(trig::atan2(angles[i] - 10.0, angles[i + 1] - 10.0));
        i = (i + 2) % angles.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void libm_atan2(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::atan2(angles[i] - 10.0, angles[i + 1] - 10.0));
        i = (i + 2) % angles.size();
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK_CAPTURE(trig_sincos, angles, angles);
BENCHMARK_CAPTURE(libm_sincos, angles, angles);
BENCHMARK_CAPTURE(trig_sincos, pi, turn);
BENCHMARK_CAPTURE(libm_sincos, pi, turn);
BENCHMARK_CAPTURE(trig_sincos, binades, every);
BENCHMARK_CAPTURE(libm_sincos, binades, every);
BENCHMARK_CAPTURE(one, trig_sin_pi, turn, trig_sin);
BENCHMARK_CAPTURE(one, libm_sin_pi, turn, libm_sin);
BENCHMARK_CAPTURE(one, trig_cos_pi, turn, trig_cos);
BENCHMARK_CAPTURE(one, libm_cos_pi, turn, libm_cos);
BENCHMARK_CAPTURE(one, trig_sin_binades, every, trig_sin);
BENCHMARK_CAPTURE(one, libm_sin_binades, every, libm_sin);
BENCHMARK_CAPTURE(one, trig_cos_binades, every, trig_cos);
BENCHMARK_CAPTURE(one, libm_cos_binades, every, libm_cos);
BENCHMARK_CAPTURE(trig_lanes, angles, angles, trig::sincos_lanes);
BENCHMARK_CAPTURE(trig_lanes, angles_narrow, angles, trig::lane_forms::narrow);
BENCHMARK_CAPTURE(trig_lanes, angles_wide, angles, trig::lane_forms::wide);
BENCHMARK_CAPTURE(trig_lanes, quarter_narrow, quarter, trig::lane_forms::narrow);
BENCHMARK_CAPTURE(trig_lanes, quarter_wide, quarter, trig::lane_forms::wide);
BENCHMARK_CAPTURE(trig_lanes, angles_widest, angles, trig::lane_forms::widest);
BENCHMARK_CAPTURE(trig_lanes, quarter_widest, quarter, trig::lane_forms::widest);
BENCHMARK_CAPTURE(libm_lanes, angles, angles);
BENCHMARK_CAPTURE(trig_sincos, large, large);
BENCHMARK_CAPTURE(libm_sincos, large, large);
BENCHMARK(trig_atan2);
BENCHMARK(libm_atan2);
