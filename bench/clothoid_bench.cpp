// One evaluation of the clothoid, by tangent angle: up to 20 the series,
// whose number of terms, and so the time, grows with the angle; beyond it
// the continued fraction.  Then the same by evaluate(), which leaves out
// the centre of curvature, and by evaluate_lockstep() for lockstep
// neighbouring stations at once (time per station).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "clothoid/clothoid.h"

namespace {

const double tangents[] = {0.01, 0.1, 0.5, 1.0, 2.0, 5.0, 10.0, 19.99, 25.0, 50.0, 1000.0};

void clothoid_at(benchmark::State& state)
{
    const double t = tangents[state.range(0)];
    const double a = 100.0;
    double l = a * std::sqrt(2.0 * t);  // t = l^2 / (2 a^2)
    for (auto _ : state) {
        benchmark::DoNotOptimize(l);
        clothoid::clothoid(a, l);
        benchmark::DoNotOptimize(clothoid::cloth);
    }
    state.SetLabel("t = " + std::to_string(t));
    state.SetItemsProcessed(state.iterations());
}

void evaluate_at(benchmark::State& state)
{
    const double t = tangents[state.range(0)];
    const double a = 100.0;
    double l = a * std::sqrt(2.0 * t);
    for (auto _ : state) {
        benchmark::DoNotOptimize(l);
        benchmark::DoNotOptimize(clothoid::evaluate(a, l));
    }
    state.SetLabel("t = " + std::to_string(t));
    state.SetItemsProcessed(state.iterations());
}

void lockstep_at(benchmark::State& state)
{
    const double t = tangents[state.range(0)];
    const double a = 100.0;
    double l[clothoid::lockstep];
    for (int i = 0; i < clothoid::lockstep; ++i) {
        l[i] = a * std::sqrt(2.0 * t) + 0.0001 * i;  // stations a pitch of 0.0001 apart
    }
    clothoid::cloth_point out[clothoid::lockstep];
    for (auto _ : state) {
        benchmark::DoNotOptimize(l);
        clothoid::evaluate_lockstep(a, l, out, clothoid::lockstep);
        benchmark::DoNotOptimize(out);
    }
    state.SetLabel("t = " + std::to_string(t));
    state.SetItemsProcessed(state.iterations() * clothoid::lockstep);
}

constexpr int last = sizeof tangents / sizeof tangents[0] - 1;
BENCHMARK(clothoid_at)->DenseRange(0, last);
BENCHMARK(evaluate_at)->DenseRange(0, last);
BENCHMARK(lockstep_at)->DenseRange(0, last);

}  // namespace
