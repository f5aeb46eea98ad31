#!/bin/bash
# The C interface's cursor against the tool's one-thread run (bench/
# capi_bench.cpp), for the easy and the hard run: REPS repetitions of each
# benchmark, interleaved at random, and for each run the median of the
# ratios cursor / tool of the repetitions taken in turn (the k-th of one
# with the k-th of the other), their range, and the load average before and
# after.
#
#   bench/capi.sh [BUILD_DIR] [REPS]
#
# BUILD_DIR defaults to build-release (configured with CLOTHOID_BENCH=ON),
# REPS to 21.  Needs cmake, ninja, Google Benchmark and python3.
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-release}
reps=${2:-21}
case $build in /*) ;; *) build=$src/$build ;; esac
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLOTHOID_TESTS=OFF -DCLOTHOID_BENCH=ON >/dev/null
cmake --build "$build" --target capi_bench >/dev/null
before=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo "?")
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$build/bench/capi_bench" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.3 --benchmark_report_aggregates_only=false --benchmark_format=json >"$json" 2>/dev/null
after=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo "?")
python3 - "$json" "$before" "$after" <<'PY'
import json, statistics, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
times = {}
for b in runs:
    times.setdefault(b["run_name"], []).append(b["real_time"])
for name in ("easy", "hard"):
    c = times["cursor/%s/real_time" % name]
    t = times["tool_one_thread/%s/real_time" % name]
    ratios = [x / y for x, y in zip(c, t)]
    print("%s: cursor %.1f ms, tool one thread %.1f ms (medians); cursor / tool %.3f (median of %d, %.3f to %.3f)"
          % (name, statistics.median(c), statistics.median(t), statistics.median(ratios), len(ratios),
             min(ratios), max(ratios)))
print("load average before %s, after %s" % (sys.argv[2], sys.argv[3]))
PY
