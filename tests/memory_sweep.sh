#!/usr/bin/env bash
# clothoid-svg and clothoid-dxf under a limit of the address space
# (ulimit -v), in steps, from below the least limit at which each starts up
# to a top limit: every run ends with status 0 or 1, never in an abort or
# a signal; an old output file of -o stays as it was unless the run ends
# with 0; no NAME.new is left.
#
#   memory_sweep.sh BUILD_DIR SOURCE_DIR [STEP_KB [TOP_KB [POINTS [FROM_KB [PROGRAMS]]]]]
#
# The full sweep: steps of 64 KiB up to 64 MB on a list of 1,000,001
# points (the defaults; about an hour of one core here, a slice of it from
# FROM_KB, and of PROGRAMS "svg" or "dxf" only, can run beside the
# others).  The test suite runs a lighter one (tests/CMakeLists.txt).  Prints one line per program and
# options: the least limit at which a run starts, the first that ends 0,
# and the count of runs by status.
set -uo pipefail
build=$(realpath "$1") src=$(realpath "$2")
step=${3:-64} top=${4:-65536} points=${5:-1000001} from=${6:-0} programs=${7:-svg dxf}
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$scratch" || exit 1
cp "$src/examples/ref.txt" .
# A pitch that gives the points asked for: L from 0 to 100.
"$build/clothoid" ref.txt 100 0 100 "$(awk "BEGIN { printf \"%.17g\", 100 / ($points - 1) }")" 1 ||
  { echo "FAIL: the list"; exit 1; }
mv temp.txt list.txt
printf 'old output\n' >old.txt

# The least limit at which a program gets as far as its own main: below
# it the system refuses to load it (status 127 or a signal, before any
# code of ours runs); found by halving between 0 and top.
least() {
  local lo=0 hi=$top mid
  while [ $((hi - lo)) -gt 16 ]; do
    mid=$(((lo + hi) / 2))
    if (ulimit -v $mid && exec "$@" --version >/dev/null 2>&1); then hi=$mid; else lo=$mid; fi
  done
  echo "$hi"
}

sweep() {
  local name=$1 out=$2 start first_ok="" limit rc n0=0 n1=0
  shift 2
  start=$(least "$@")
  # From a little below the start: the runs there must end 0 or 1 too,
  # or fail to load at all (the loader's 127, before any of our code).
  limit=$((start - step))
  [ "$from" -gt $limit ] && limit=$from
  for ((; limit <= top; limit += step)); do
    cp old.txt "$out"
    (ulimit -v $limit && exec "$@" -o "$out" ref.txt list.txt) >/dev/null 2>err.txt
    rc=$?
    case $rc in
      0) n0=$((n0 + 1)); [ -n "$first_ok" ] || first_ok=$limit ;;
      1) n1=$((n1 + 1)); cmp -s old.txt "$out" || fail "$name at $limit KiB: status 1 and $out changed" ;;
      127) [ $limit -lt "$start" ] || fail "$name at $limit KiB: status 127 above the start, $(head -1 err.txt)" ;;
      *) fail "$name at $limit KiB: status $rc, $(head -1 err.txt)" ;;
    esac
    [ $rc = 0 ] && [ -n "$first_ok" ] && cmp -s old.txt "$out" && fail "$name at $limit KiB: status 0 and $out is the old file"
    ls "$out".new* >/dev/null 2>&1 && { fail "$name at $limit KiB: $(ls "$out".new*) left"; rm -f "$out".new*; }
  done
  echo "$name: starts at $start KiB, first complete at ${first_ok:-none} KiB; $n0 runs ended 0, $n1 ended 1 (steps of $step KiB to $top KiB, $points points)"
}

if [[ " $programs " == *" svg "* ]]; then
  sweep "clothoid-svg" pic.svg "$build/clothoid-svg"
  sweep "clothoid-svg --every-point" pic.svg "$build/clothoid-svg" --every-point
fi
if [[ " $programs " == *" dxf "* ]]; then
  sweep "clothoid-dxf" drawing.dxf "$build/clothoid-dxf"
  sweep "clothoid-dxf --points" drawing.dxf "$build/clothoid-dxf" --points
fi
finish "every run under a memory limit ended 0 or 1, an old output kept, no NAME.new left"
