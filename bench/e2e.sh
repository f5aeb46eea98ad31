#!/bin/bash
# End-to-end timing of the tool against the write floor, as ratios of
# alternated pairs: these machines are shared and noisy, so each figure is
# the median of the ratios of pairs run one right after the other, never a
# ratio of two medians, and the load average stands beside it.
#
# For the easy run (A = 100, L 0 to 100, pitch 0.0001: 1,000,001 points) and
# the hard one (A = 10, L 0 to 63.245, pitch 0.000063245, tangent angles up
# to 20), three series of PAIRS pairs: the tool against bench/write_floor.cpp
# (a program that only writes as many bytes to temp.txt in pieces of 1 MiB,
# replacing the old file as the tool does), the tool built with
# CLOTHOID_THREADS=OFF (one thread) against the floor, and the tool against
# the one-thread build for their CPU (user + sys, all threads).  Within a
# series the two programs take turns, so each run finds the temp.txt that
# the other has just written, as when the tool is started again and again:
# how the file before was written (fast, or slowly by the one thread, whose
# blocks the system may then be writing out) changes what its replacing
# costs, so a series never mixes in a third program.  Prints for each run
# the median wall times, the medians of the ratios tool / floor and one
# thread / floor with their range, and the median ratio of the threads' CPU
# to the one thread's.  Then the 10-point run against "clothoid --version"
# (process creation), also in pairs, and the peak resident set.
#
#   bench/e2e.sh [--stress] [--tool PATH] [--one PATH] [BUILD_DIR] [PAIRS]
#
# BUILD_DIR defaults to build-release (the one-thread build goes to
# BUILD_DIR-one-thread), PAIRS to 21.  --tool and --one time given binaries
# instead of building (a build of another commit, for a before and after).
# --stress runs stress-ng --cpu on half the cores during the series.
#
# Needs bash 5, cmake, ninja, a C++ compiler (c++ or $CXX), GNU time at
# /usr/bin/time, awk, and stress-ng for --stress.
set -eu

src=$(cd "$(dirname "$0")/.." && pwd)
stress=0
tool=
one=
while [ $# -gt 0 ]; do
    case $1 in
    --stress) stress=1; shift ;;
    --tool) tool=$(realpath "$2"); shift 2 ;;
    --one) one=$(realpath "$2"); shift 2 ;;
    *) break ;;
    esac
done
build=${1:-build-release}
pairs=${2:-21}
case $build in /*) ;; *) build=$src/$build ;; esac

if [ -z "$tool" ]; then
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLOTHOID_TESTS=OFF >/dev/null
    cmake --build "$build" --target clothoid >/dev/null
    tool=$build/clothoid
fi
if [ -z "$one" ]; then
    cmake -S "$src" -B "$build-one-thread" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLOTHOID_TESTS=OFF \
        -DCLOTHOID_THREADS=OFF >/dev/null
    cmake --build "$build-one-thread" --target clothoid >/dev/null
    one=$build-one-thread/clothoid
fi
mkdir -p "$build"
${CXX:-c++} -O2 -std=c++17 -o "$build/write_floor" "$src/bench/write_floor.cpp"
floor=$build/write_floor

work=$(mktemp -d)
stress_pid=
cleanup() {
    if [ -n "$stress_pid" ]; then kill "$stress_pid" 2>/dev/null || true; wait "$stress_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
printf 'hp1 1000 2000\nhp2 1000 3000\n' >ref.txt

load() { cut -d' ' -f1 /proc/loadavg; }

# One run of the command: appends "wall_s cpu_s" (cpu = user + sys of the
# process and its threads) to the file $1.
TIMEFORMAT='%3U %3S'
timed() {
    local out=$1 t0 t1 cpu
    shift
    t0=$EPOCHREALTIME
    cpu=$({ time "$@" >/dev/null 2>&1; } 2>&1)
    t1=$EPOCHREALTIME
    awk -v a="$t0" -v b="$t1" -v c="$cpu" 'BEGIN { split(c, u, " "); printf "%.6f %.3f\n", b - a, u[1] + u[2] }' >>"$out"
}

# Median of column $2 of file $1, or of the ratios column $2 of $1 over
# column $4 of $3, line by line (the pairs); "median min max".
ratios() {
    paste -d' ' "$1" "$3" | awk -v a="$2" -v b="$(($4 + $(head -n 1 "$1" | wc -w)))" '{ print $a / $b }' | stats
}
column() { awk -v a="$2" '{ print $a }' "$1" | stats; }
stats() { sort -g | awk '{ t[NR] = $1 } END { m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.4f %.4f %.4f\n", m, t[1], t[NR] }'; }
first() { cut -d' ' -f1; }

if [ "$stress" = 1 ]; then
    half=$(($(nproc) / 2))
    stress-ng --cpu "$half" --timeout 3600 >/dev/null 2>&1 &
    stress_pid=$!
    sleep 2
    echo "stress-ng --cpu $half running during the series"
fi

echo "$(nproc) cores, series of $pairs pairs, the two programs of a series taking turns"
printf '%-5s %6s %9s %9s %9s  %-22s %-22s %-18s %6s\n' run load tool_s floor_s one_s 'tool/floor (range)' \
    'one/floor (range)' 'cpu tool/one' load

# A series of $pairs pairs of the commands $1 and $2 (each the name of an
# array of words), their times written to the files t.$3 and t.$4.
series() {
    local -n a=$1 b=$2
    : >"t.$3"
    : >"t.$4"
    for ((r = 0; r < pairs; ++r)); do
        timed "t.$3" "${a[@]}"
        timed "t.$4" "${b[@]}"
    done
}

cases=("easy 100 0 100 0.0001" "hard 10 0 63.245 0.000063245")
for c in "${cases[@]}"; do
    set -- $c
    name=$1
    shift
    "$tool" ref.txt "$@" 1
    bytes=$(wc -c <temp.txt)
    run_tool=("$tool" ref.txt "$@" 1)
    run_one=("$one" ref.txt "$@" 1)
    run_floor=("$floor" "$bytes")
    l0=$(load)
    series run_tool run_floor tool floor
    series run_one run_floor one floor.one
    series run_tool run_one tool.cpu one.cpu
    read -r tf tf_lo tf_hi < <(ratios t.tool 1 t.floor 1)
    read -r of of_lo of_hi < <(ratios t.one 1 t.floor.one 1)
    read -r cpu _ _ < <(ratios t.tool.cpu 2 t.one.cpu 2)
    printf '%-5s %6s %9.4f %9.4f %9.4f  %-22s %-22s %-18s %6s\n' "$name" "$l0" "$(column t.tool 1 | first)" \
        "$(column t.floor 1 | first)" "$(column t.one 1 | first)" "$tf ($tf_lo-$tf_hi)" "$of ($of_lo-$of_hi)" \
        "$cpu ($(column t.tool.cpu 2 | first)/$(column t.one.cpu 2 | first) s)" "$(load)"
done

# The 10-point run against process creation, in pairs.
: >t.short
: >t.version
l0=$(load)
for ((r = 0; r < 10 * pairs; ++r)); do
    timed t.short "$tool" ref.txt 100 0 100 12 1
    timed t.version "$tool" --version
done
read -r sv sv_lo sv_hi < <(ratios t.short 1 t.version 1)
echo "10 points: $(column t.short 1 | first) s, clothoid --version $(column t.version 1 | first) s," \
    "ratio $sv ($sv_lo-$sv_hi), $((10 * pairs)) pairs, load $l0 to $(load)"

for pitch in 0.0001 0.00001; do
    /usr/bin/time -f %M -o rss "$tool" ref.txt 100 0 100 "$pitch" 1
    echo "peak resident set, $(wc -l <temp.txt) points: $(cat rss) KiB"
done
