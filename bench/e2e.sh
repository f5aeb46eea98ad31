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
#   bench/e2e.sh [BUILD_DIR] [RUNS]      (defaults: build-release, 5)
#
# Needs bash, cmake, ninja, GNU time at /usr/bin/time and awk.
set -eu

src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-release}
runs=${2:-5}
series=200
case $build in /*) ;; *) build=$src/$build ;; esac

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLOTHOID_TESTS=OFF >/dev/null
cmake --build "$build" --target clothoid >/dev/null
tool=$build/clothoid

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'hp1 1000 2000\nhp2 1000 3000\n' >ref.txt

now() { date +%s%N; }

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
            start=$(now)
            "$tool" ref.txt 100 0 100 "$pitch" 1
            end=$(now)
            awk -v ns=$((end - start)) 'BEGIN { printf "%.6f\n", ns / 1e9 }' >>times
        done
    fi
    rss=$(peak "$tool" ref.txt 100 0 100 "$pitch" 1)
    points=$(wc -l <temp.txt)
    sort -n times | awk -v points="$points" -v rss="$rss" '
        { t[NR] = $1 }
        END {
            median = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
            printf "%-10d %10.4f %10.4f %14.0f %9d\n", points, t[1], median, points / median, rss
        }'
done
"$tool" ref.txt 100 0 100 12 1
echo "start-up, mean of $series runs: 10 points $(mean "$tool" ref.txt 100 0 100 12 1) s," \
    "clothoid --version $(mean "$tool" --version) s"
