#!/bin/bash
# End-to-end timing of the tool: builds it in Release, then runs A = 100,
# L1 = 0, L2 = 100, width 1 with the pitches that give 10, 1,000,001 and
# 10,000,001 points in a scratch directory, the temp.txt of the run before
# in place, as when the tool is started again and again (one untimed run
# first, so that it is the temp.txt of the same case).  Prints for each
# the best and the median wall time, the points per second at the median
# and the peak resident set; the 10-point run is timed as the mean of a
# series of runs, next to the mean of as many "clothoid --version".
#
# Then the floor: in one alternated run (RUNS rounds of each program in
# turn) the easy run (A = 100, L 0 to 100, pitch 0.0001) and the hard one
# (A = 10, L 0 to 63.245, pitch 0.000063245, tangent angles up to 20),
# each by the tool, by the tool built with CLOTHOID_THREADS=OFF (one
# thread) and by bench/write_floor.cpp, which only writes as many bytes in
# pieces of 1 MiB; prints the medians and the ratios to the floor.
#
#   bench/e2e.sh [BUILD_DIR] [RUNS]      (defaults: build-release, 5)
#
# Needs bash, cmake, ninja, a C++ compiler (c++ or $CXX), GNU time at
# /usr/bin/time and awk.
set -eu

src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-release}
runs=${2:-5}
series=200
case $build in /*) ;; *) build=$src/$build ;; esac

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLOTHOID_TESTS=OFF >/dev/null
cmake --build "$build" --target clothoid >/dev/null
tool=$build/clothoid
cmake -S "$src" -B "$build-one-thread" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLOTHOID_TESTS=OFF \
    -DCLOTHOID_THREADS=OFF >/dev/null
cmake --build "$build-one-thread" --target clothoid >/dev/null
one=$build-one-thread/clothoid
${CXX:-c++} -O2 -std=c++17 -o "$build/write_floor" "$src/bench/write_floor.cpp"
floor=$build/write_floor

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'hp1 1000 2000\nhp2 1000 3000\n' >ref.txt

now() { date +%s%N; }

# Wall time in seconds of one run of the command.
timed() {
    local start end
    start=$(now)
    "$@" >/dev/null
    end=$(now)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.6f\n", ns / 1e9 }'
}

median() { sort -n "$1" | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }

# Mean wall time in seconds of $series runs of the command.
mean() {
    local start end
    start=$(now)
    for ((i = 0; i < series; ++i)); do "$@" >/dev/null; done
    end=$(now)
    awk -v ns=$((end - start)) -v n=$series 'BEGIN { printf "%.6f", ns / n / 1e9 }'
}

peak() {
    /usr/bin/time -f %M -o "$work/rss" "$@"
    cat "$work/rss"
}

printf '%-10s %10s %10s %14s %9s\n' points best_s median_s points_per_s peak_KiB
for pitch in 12 0.0001 0.00001; do
    : >times
    "$tool" ref.txt 100 0 100 "$pitch" 1
    if [ "$pitch" = 12 ]; then
        m=$(mean "$tool" ref.txt 100 0 100 "$pitch" 1)
        echo "$m" >times
    else
        for ((r = 0; r < runs; ++r)); do
            timed "$tool" ref.txt 100 0 100 "$pitch" 1 >>times
        done
    fi
    rss=$(peak "$tool" ref.txt 100 0 100 "$pitch" 1)
    awk -v points="$(wc -l <temp.txt)" -v best="$(sort -n times | head -n 1)" -v median="$(median times)" -v rss="$rss" \
        'BEGIN { printf "%-10d %10.4f %10.4f %14.0f %9d\n", points, best, median, points / median, rss }'
done
"$tool" ref.txt 100 0 100 12 1
echo "start-up, mean of $series runs: 10 points $(mean "$tool" ref.txt 100 0 100 12 1) s," \
    "clothoid --version $(mean "$tool" --version) s"

# The floor, alternated: tool, one thread, write floor, for each run in turn.
cases=("easy 100 0 100 0.0001" "hard 10 0 63.245 0.000063245")
for c in "${cases[@]}"; do
    set -- $c
    "$tool" ref.txt "$2" "$3" "$4" "$5" 1
    wc -c <temp.txt >"$work/bytes.$1"
    : >"$work/t.$1.tool"
    : >"$work/t.$1.one"
    : >"$work/t.$1.floor"
done
for ((r = 0; r < runs; ++r)); do
    for c in "${cases[@]}"; do
        set -- $c
        timed "$tool" ref.txt "$2" "$3" "$4" "$5" 1 >>"$work/t.$1.tool"
        timed "$one" ref.txt "$2" "$3" "$4" "$5" 1 >>"$work/t.$1.one"
        timed "$floor" "$(cat "$work/bytes.$1")" >>"$work/t.$1.floor"
    done
done
echo
echo "against the write floor, medians of $runs alternated runs, $(nproc 2>/dev/null || echo '?') cores:"
printf '%-5s %10s %12s %10s %8s %12s\n' run tool_s one_thread_s floor_s ratio ratio_1_thr
for c in "${cases[@]}"; do
    set -- $c
    awk -v name="$1" -v t="$(median "$work/t.$1.tool")" -v o="$(median "$work/t.$1.one")" \
        -v f="$(median "$work/t.$1.floor")" \
        'BEGIN { printf "%-5s %10.4f %12.4f %10.4f %8.2f %12.2f\n", name, t, o, f, t / f, o / f }'
done
