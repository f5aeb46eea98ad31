#!/usr/bin/env bash
# The Windows build: cross-compiles clothoid.exe with mingw-w64 as a static
# executable, with the unit and end-to-end tests, which ctest runs under
# wine; runs the worked examples with it under wine and with the Linux build
# natively, and compares the bytes of their temp.txt, their exit statuses
# and what they print on standard output, and the bytes of what
# clothoid-svg and clothoid-dxf draw; checks that a file that another
# program holds open without sharing it is waited for as a lock is; makes
# the ZIP package, checks its files and runs the worked example from it,
# and makes it a second time in another folder: the same bytes; unpacks it
# where the README installs it and runs the README's batch files under
# wine's cmd.
#
#   .ci/windows.sh [LINUX_CLOTHOID]
#
# LINUX_CLOTHOID defaults to build/clothoid (the README's build).  Needs
# x86_64-w64-mingw32-g++-posix (g++-mingw-w64-x86-64-posix), wine64, cmake,
# ninja, GoogleTest's sources (googletest), cmark-gfm (or pandoc), mandoc
# and unzip.  Every Windows program is started by .ci/wine.sh, within a
# time limit; one wine server, started once the scratch prefix is complete,
# serves them all and is ended on exit (docs/windows.md says why).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

linux=${1:-build/clothoid}
linux=$(realpath "$linux")
[ -x "$linux" ] || { echo "windows.sh: no Linux build at $linux" >&2; exit 1; }

# --- wine -------------------------------------------------------------------
wine=
for w in wine64 /usr/lib/wine/wine64 wine; do
  if command -v "$w" >/dev/null; then wine=$(command -v "$w"); break; fi
done
[ -n "$wine" ] || { echo "windows.sh: wine64 is not installed" >&2; exit 1; }
wineserver=
for w in wineserver /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver; do
  if command -v "$w" >/dev/null; then wineserver=$(command -v "$w"); break; fi
done
[ -n "$wineserver" ] || { echo "windows.sh: wineserver is not installed (wine64)" >&2; exit 1; }
# Every Windows program below, and the tests' programs that the build and
# ctest start, run through this, which starts a program once more when wine
# ended before it ran (and says so).
winerun=$root/.ci/wine.sh
export CLOTHOID_WINE=$wine

scratch=$(mktemp -d "${TMPDIR:-/tmp}/clothoid-windows.XXXXXX")
export HOME=${HOME:-$scratch}  # wine keeps nothing there, but wants one
export WINEPREFIX=$scratch/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer
unset DISPLAY
export CLOTHOID_WINE_LOG=$scratch/wine-starts.log
cleanup() {
  timeout 30 "$wineserver" -k >/dev/null 2>&1 || true
  # Debian's wine keeps the server's socket in a folder of TMPDIR, which the
  # prefix's file "wineserver" names.
  local sockets
  sockets=$(cat "$WINEPREFIX/wineserver" 2>/dev/null) || true
  case $sockets in wine-??????) rm -rf "${TMPDIR:-/tmp}/$sockets" ;; esac
  if [ -s "$CLOTHOID_WINE_LOG" ]; then
    echo "windows: wine ended $(grep -c 'run once more' "$CLOTHOID_WINE_LOG") program(s) at start-up, which were run once more:"
    sed 's/^/    /' "$CLOTHOID_WINE_LOG"
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The prefix is made whole before any program of ours starts: wineboot's
# helpers go on after it returns, and only once their wine server has ended
# are they done.  Then one wine server is kept for the whole part (-p, with
# no time to end after its last program), so that no program starts while
# a server of the one before is shutting down.
echo "setting up a wine prefix in $WINEPREFIX"
timeout 300 "$wine" wineboot --init >/dev/null 2>&1 || true
timeout 120 "$wineserver" -w >/dev/null 2>&1 ||
  { echo "windows.sh: the wine server of wineboot did not end within 120 s" >&2; exit 1; }
[ -f "$WINEPREFIX/system.reg" ] || { echo "windows.sh: wineboot made no prefix in $WINEPREFIX" >&2; exit 1; }
"$wineserver" -p || { echo "windows.sh: $wineserver -p did not start a wine server for $WINEPREFIX" >&2; exit 1; }
# wine's services (which the first program of a server starts and
# waits for) started here, with no output of ours for them to hold open.
timeout 300 "$wine" wineboot --init </dev/null >/dev/null 2>&1 ||
  { echo "windows.sh: wineboot did not start wine's services" >&2; exit 1; }

# --- the cross build --------------------------------------------------------
# With the unit and end-to-end tests, GoogleTest built from its sources in
# /usr/src/googletest; ctest (and the listing of the tests at build time)
# runs them under wine, each call bounded.
# The programs are built as the ZIP ships them (CLOTHOID_PACKAGE_BUILD:
# no folder names and no link time in them), and the ZIP's files get the
# time of the commit: a second build in another folder, at the end, must
# give the same ZIP.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) ||
    SOURCE_DATE_EPOCH=$(date -u -d "$(sed -nE 's/^## \[[0-9][^]]*\] - ([0-9-]+)$/\1/p' CHANGELOG.md | head -n 1)" +%s)
fi
export SOURCE_DATE_EPOCH
cmake -S . -B build-mingw -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCLOTHOID_TESTS=ON -DCLOTHOID_PACKAGE_BUILD=ON \
  "-DCMAKE_CROSSCOMPILING_EMULATOR=$winerun;-t;600"
cmake --build build-mingw
exe=$root/build-mingw/clothoid.exe
svg_exe=$root/build-mingw/clothoid-svg.exe

# Static: the only DLLs it loads are those of Windows itself.
if command -v x86_64-w64-mingw32-objdump >/dev/null; then
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
  echo "clothoid.exe imports: $dlls"
  for d in $dlls; do
    case $d in
      kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*) ;;
      *) echo "windows.sh: clothoid.exe needs $d: not a static build" >&2; exit 1 ;;
    esac
  done
fi

version=$("$winerun" -t 120 "$exe" --version 2>/dev/null | tr -d '\r') || {
  echo "windows.sh: clothoid.exe does not run under $wine" >&2
  exit 1
}
echo "under wine: $version"

# --- the unit and end-to-end tests under wine --------------------------------
echo "== the unit and end-to-end tests of the Windows build, under wine"
ctest --test-dir build-mingw --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 600

# --- the cases --------------------------------------------------------------
printf 'hp1 1000 2000\nhp2 1000 3000\n' >"$scratch/ref.txt"
printf '* comment line\r\nhp2 300 150 extra\r\nxx 1 2\r\n\r\nhp1 200.25 100.5\r\n' >"$scratch/crlf.txt"
printf 'hp1 5 5\nhp2 5 5\n' >"$scratch/same.txt"
printf 'hp1 0 0\nhp2 0 -10\n' >"$scratch/west.txt"
# The start point at the origin, the tangent along each axis: the first
# line holds the rounding residue of cos(pi/2) or sin(pi), 0 in exact
# arithmetic, whose digits are those of the sine and cosine.
printf 'hp1 0 0\nhp2 0 1000\n' >"$scratch/axis+x.txt"
printf 'hp1 0 0\nhp2 0 -1000\n' >"$scratch/axis-x.txt"
printf 'hp1 0 0\nhp2 1000 0\n' >"$scratch/axis+y.txt"
printf 'hp1 0 0\nhp2 -1000 0\n' >"$scratch/axis-y.txt"
# A folder and a file named in three scripts, beyond any ANSI code page.
far='données 道路 Ωμέγα'
mkdir -p "$scratch/$far"
cp "$scratch/ref.txt" "$scratch/$far/réf 道.txt"

# name | reference file | arguments after it
cases=(
  "worked A=100|ref.txt|100 0 50 10 1"
  "worked A=-100|ref.txt|-100 0 50 10 1"
  "width 0|ref.txt|100 0 50 10 0"
  "L1 not 0|ref.txt|100 20 50 10 1"
  "negative stations|ref.txt|100 -50 -20 10 1"
  "L1 -20 to L2 0|ref.txt|100 -20 0 10 1"
  "CR LF, comments, width -3.5|crlf.txt|60 10 40 15 -3.5"
  "coincident reference points|same.txt|100 10 30 10 0"
  "direction pi|west.txt|-80 0 40 20 1"
  "origin, tangent +x|axis+x.txt|100 0 50 10 1"
  "origin, tangent -x|axis-x.txt|100 0 50 10 1"
  "origin, tangent +y|axis+y.txt|100 0 50 10 1"
  "origin, tangent -y|axis-y.txt|100 0 50 10 1"
  "origin, tangent +x, A=-100|axis+x.txt|-100 0 50 10 -1"
  "origin, tangent -y, A=-100|axis-y.txt|-100 0 50 10 -1"
  "tangent angles to 5e13|ref.txt|1 0 10000000 1000000 1"
  "tangent angles to 1e300|ref.txt|1 1e10 1.4e150 1e149 1"
  "tangent angles to 1e300, along -y|axis-y.txt|1 1e100 1.4e150 3e148 -2.5"
  "tangent angles to 20, fine|ref.txt|10 0 63.245 0.01 1"
  "pitch 0.1 accumulated|ref.txt|100 0 1 0.1 0"
  "pitch 0|ref.txt|100 0 3 0 0"
  "pitch -5|ref.txt|100 0 2.5 -5 0"
  "L2 not a multiple of the pitch|ref.txt|100 0 25 10 1"
  "number forms 12.5m, abc|ref.txt|1.2d2 0 12.5m abc 1"
  "temp.txt as the reference file|temp.txt|100 0 50 10 1"
  "rejected: L1 -10, L2 10|ref.txt|100 -10 10 10 1"
  "rejected: A abc|ref.txt|abc 0 50 10 1"
  "missing reference file|missing.txt|100 0 50 10 1"
  "path in three scripts|$far/réf 道.txt|100 0 50 10 1"
  "missing, in three scripts|$far/absent 道.txt|100 0 50 10 1"
)

# Runs one case in directory $1 with the command $2...: leaves temp.txt,
# stdout (carriage returns dropped: standard output is a text stream on
# Windows) and the exit status in $1.
run_case() {
  local dir=$1 ref=$2 args=$3
  shift 3
  rm -rf "$dir"
  mkdir -p "$dir"
  cp -r "$scratch/ref.txt" "$scratch/crlf.txt" "$scratch/same.txt" "$scratch/west.txt" "$scratch"/axis*.txt "$scratch/$far" "$dir/"
  cp "$scratch/ref.txt" "$dir/temp.txt"  # the file a run that writes nothing must leave alone
  local rc=0
  # shellcheck disable=SC2086
  (cd "$dir" && timeout 120 "$@" "$ref" $args >stdout.raw 2>stderr.txt) || rc=$?
  tr -d '\r' <"$dir/stdout.raw" >"$dir/stdout.txt"
  echo "$rc" >"$dir/status"
}

# The line of a check named $1 from the faults its steps put in what: same,
# with the text $2, where there are none; else DIFFERS with them, counted in
# failed.
report() {
  if [ ${#what[@]} -eq 0 ]; then
    printf 'same     %-34s %s\n' "$1" "$2"
  else
    failed=$((failed + 1))
    printf 'DIFFERS  %-34s %s\n' "$1" "$(IFS=,; echo "${what[*]}")"
  fi
}

# Prints the lines of two point lists that differ.
show_diff() {
  diff <(tr -d '\r' <"$1") <(tr -d '\r' <"$2") | sed -n 's/^[<>]/    &/p' | head -20 || true
}

failed=0
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r name ref args <<<"$c"
  n=$((n + 1))
  lin=$scratch/case$n/linux
  win=$scratch/case$n/windows
  run_case "$lin" "$ref" "$args" "$linux"
  run_case "$win" "$ref" "$args" "$winerun" "$exe"
  what=()
  cmp -s "$lin/status" "$win/status" || what+=("status $(cat "$lin/status") / $(cat "$win/status")")
  cmp -s "$lin/stdout.txt" "$win/stdout.txt" || what+=("standard output")
  if [ "$(cat "$win/status")" = 124 ]; then what+=("timed out under wine"); fi
  # The same bytes, every digit: no tolerance.
  cmp -s "$lin/temp.txt" "$win/temp.txt" || what+=("temp.txt")
  report "$name" "status $(cat "$lin/status"), temp.txt $(wc -c <"$lin/temp.txt") bytes"
  [ ${#what[@]} -eq 0 ] || show_diff "$lin/temp.txt" "$win/temp.txt"
done

# The picture of the worked example, drawn by both builds from the same
# point lists (written with -o: standard output is a text stream on Windows),
# its files named in three scripts.
n=$((n + 1))
pic=$scratch/picture
mkdir -p "$pic/$far"
cp "$scratch/ref.txt" "$pic/$far/réf 道.txt"
# The list whose whole name holds an = is taken as a file, not as
# LIST=LABEL: on Windows its name was once looked up in the ANSI code page,
# so that it was split at the = and "cannot open w".
svg_args=(-t "A = 100, Ωμέγα" "$far/réf 道.txt" "$far/w1 道.txt=width 1" "w0.txt=width 0" "w=0 é道.txt")
ok=true
(cd "$pic" && "$linux" "$far/réf 道.txt" 100 0 50 10 1 &&
  mv temp.txt "$far/w1 道.txt" && "$linux" "$far/réf 道.txt" 100 0 50 10 0 && cp temp.txt "w=0 é道.txt" &&
  mv temp.txt w0.txt) || ok=false
(cd "$pic" && "$(dirname "$linux")/clothoid-svg" -o "$far/linux 道.svg" "${svg_args[@]}") || ok=false
(cd "$pic" && "$winerun" -t 120 "$svg_exe" -o "$far/windows 道.svg" "${svg_args[@]}" 2>/dev/null) || ok=false
if $ok && cmp -s "$pic/$far/linux 道.svg" "$pic/$far/windows 道.svg"; then
  printf 'same     %-34s %s bytes\n' "clothoid-svg picture" "$(wc -c <"$pic/$far/linux 道.svg")"
else
  failed=$((failed + 1))
  printf 'DIFFERS  %-34s\n' "clothoid-svg picture"
fi

# The drawing of the same lists, by both builds: a point at every vertex
# (on Windows by way of a scratch file of GetTempPath), a layer named beyond
# any code page.
n=$((n + 1))
dxf_args=(--points --units m "$far/réf 道.txt" "$far/w1 道.txt=Ωμέγα 道路" "w0.txt=width 0" "w=0 é道.txt")
ok=true
(cd "$pic" && "$(dirname "$linux")/clothoid-dxf" -o "$far/linux 道.dxf" "${dxf_args[@]}") || ok=false
(cd "$pic" && "$winerun" -t 120 "$root/build-mingw/clothoid-dxf.exe" -o "$far/windows 道.dxf" "${dxf_args[@]}" 2>/dev/null) ||
  ok=false
if $ok && cmp -s "$pic/$far/linux 道.dxf" "$pic/$far/windows 道.dxf"; then
  printf 'same     %-34s %s bytes\n' "clothoid-dxf drawing" "$(wc -c <"$pic/$far/linux 道.dxf")"
else
  failed=$((failed + 1))
  printf 'DIFFERS  %-34s\n' "clothoid-dxf drawing"
fi

# --- a file that another program holds open -----------------------------------
# A program that has a file open without sharing it, as a CAD program may
# keep temp.txt (FILE_SHARE_READ alone) or a point list (no sharing), is
# waited for as a lock is: the note after a second, and the run complete
# once the holder lets go; a holder that keeps temp.txt past 20 s gets the
# refusal, temp.txt as it was.  Such a file was once refused at once with
# "Permission denied".  The holder, tests/hold_open.c, built here, has the
# file for 6 s from the moment it says so, or until the check lets it go
# (6 s, so that a program that wine is slow to start still meets the hold
# for more than the second before the note); the 20 s refusal, the same
# code for every file, is waited for once.
n=$((n + 1))
what=()
hold=$scratch/hold
mkdir -p "$hold"
hold_exe=$hold/hold_open.exe
x86_64-w64-mingw32-gcc -std=c99 -Wall -Wextra -Werror tests/hold_open.c -o "$hold_exe" 2>"$hold/cc.log" ||
  what+=("tests/hold_open.c does not build: $(head -n 3 "$hold/cc.log")")
# Runs the command $4... in the folder $1 while hold_open has the file $2
# there, shared as $3 says, for at most $4 ms; leaves the status, standard
# output and error (carriage returns dropped) there.
held_run() {
  local dir=$1 file=$2 share=$3 ms=$4
  shift 4
  rm -f "$dir/ready" "$dir/release"
  (cd "$dir" && "$winerun" -t 120 "$hold_exe" "$file" "$share" ready "$ms" release >hold.txt 2>&1) &
  local holder=$! i rc=0
  for ((i = 0; i < 600; i++)); do
    [ ! -e "$dir/ready" ] || break
    sleep 0.1
  done
  [ -e "$dir/ready" ] || what+=("hold_open did not get ${dir##*/}/$file: $(tr '\n' ' ' <"$dir/hold.txt")")
  (cd "$dir" && "$@" >stdout.raw 2>stderr.raw) || rc=$?
  touch "$dir/release"
  wait "$holder" || what+=("hold_open on ${dir##*/}/$file ended with status $?")
  tr -d '\r' <"$dir/stdout.raw" >"$dir/stdout.txt"
  tr -d '\r' <"$dir/stderr.raw" >"$dir/stderr.txt"
  echo "$rc" >"$dir/status"
}
# What each case must give, from the Linux build.
mkdir -p "$hold/want" "$hold/temp" "$hold/list" "$hold/never"
cp "$scratch/ref.txt" "$hold/want/"
(cd "$hold/want" && "$linux" ref.txt 100 0 50 10 1 && cp temp.txt w1.txt &&
  "$(dirname "$linux")/clothoid-svg" -o picture.svg ref.txt w1.txt) || what+=("the Linux build's list and picture")
for d in temp list never; do cp "$scratch/ref.txt" "$hold/$d/"; done
# temp.txt, shared with readers only, let go after 6 s.
cp "$scratch/ref.txt" "$hold/temp/temp.txt"
held_run "$hold/temp" temp.txt read 6000 "$winerun" -t 120 "$exe" ref.txt 100 0 50 10 1
[ "$(cat "$hold/temp/status")" = 0 ] && [ ! -s "$hold/temp/stdout.txt" ] &&
  [ "$(cat "$hold/temp/stderr.txt")" = "clothoid: waiting for temp.txt, which another run or program holds" ] &&
  cmp -s "$hold/temp/temp.txt" "$hold/want/temp.txt" ||
  what+=("temp.txt held for 6 s: status $(cat "$hold/temp/status"), $(tr '\n' ' ' <"$hold/temp/stderr.txt")")
# A point list of clothoid-svg.exe, shared with no one, let go after 6 s.
cp "$hold/want/w1.txt" "$hold/list/"
held_run "$hold/list" w1.txt none 6000 "$winerun" -t 120 "$svg_exe" -o picture.svg ref.txt w1.txt
[ "$(cat "$hold/list/status")" = 0 ] &&
  [ "$(cat "$hold/list/stderr.txt")" = "clothoid-svg: waiting for w1.txt, which another run or program holds" ] &&
  cmp -s "$hold/list/picture.svg" "$hold/want/picture.svg" ||
  what+=("a list held for 6 s: status $(cat "$hold/list/status"), $(tr '\n' ' ' <"$hold/list/stderr.txt")")
# temp.txt held past the run's 20 s.
cp "$scratch/ref.txt" "$hold/never/temp.txt"
held_run "$hold/never" temp.txt read 60000 "$winerun" -t 120 "$exe" ref.txt 100 0 50 10 1
[ "$(cat "$hold/never/status")" = 1 ] && [ "$(cat "$hold/never/stdout.txt")" = "cannot open : temp.txt" ] &&
  [ "$(cat "$hold/never/stderr.txt")" = "clothoid: waiting for temp.txt, which another run or program holds
clothoid: cannot open temp.txt: another run or program has held it for 20 s" ] &&
  cmp -s "$hold/never/temp.txt" "$scratch/ref.txt" ||
  what+=("temp.txt held for good: status $(cat "$hold/never/status"), $(tr '\n' ' ' <"$hold/never/stderr.txt")")
report "a file held open" "temp.txt and a list waited for, temp.txt given up after 20 s"

# --- the output names of Windows ----------------------------------------------
# The output names that Windows has of its own, for both drawing programs:
# the reserved device names (NUL, nul.svg, Nul.dxf in a folder, and CON,
# the console, which wine gives a program on a terminal: script) are
# written as devices, status 0, no file made (they once failed with
# "Permission denied" and "Invalid handle"); the file that standard output
# writes into, named by -o, gets the output after what it held, as >>
# appends (it was once refused, the file being open), and one that
# standard output has open at its start is replaced or, where the handle
# forbids that, refused and left as it was; standard output gets
# the bytes that Linux writes (it was a text stream, whose CR LF made the
# DXF's CR LF a CR CR LF); and a name with an unpaired surrogate, which
# NTFS allows, is written or refused with "cannot write" (wine's file
# system cannot hold it), never an abort (it once ended in one, status 3).
# The launcher passes what a Unix command line cannot: the surrogate, and
# a standard output opened by a Windows program, as cmd opens it.
n=$((n + 1))
what=()
names=$scratch/names
mkdir -p "$names/dir"
cp "$scratch/ref.txt" "$names/ref.txt"
cp "$pic/w0.txt" "$names/w0.txt"
launch=$names/launch.exe
x86_64-w64-mingw32-gcc -std=c99 -Wall -Wextra -Werror -municode "$root/tests/launch.c" -o "$launch" 2>"$names/cc.log" ||
  what+=("tests/launch.c does not build: $(head -n 3 "$names/cc.log")")
winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }
for prog in svg dxf; do
  prog_exe=$root/build-mingw/clothoid-$prog.exe
  (cd "$names" && "$(dirname "$linux")/clothoid-$prog" ref.txt w0.txt >linux.$prog) || what+=("clothoid-$prog on Linux failed")
  [ "$prog" = svg ] && shows='<svg' || shows=SECTION
  for out in NUL nul.$prog dir/Nul.$prog; do
    rc=0
    (cd "$names" && "$winerun" -t 120 "$prog_exe" -o "$out" ref.txt w0.txt >stdout.txt 2>stderr.txt) || rc=$?
    [ "$rc" = 0 ] && [ ! -s "$names/stdout.txt" ] && ! ls "$names" "$names/dir" | grep -qi '^nul' ||
      what+=("clothoid-$prog -o $out: status $rc, $(tr -d '\r' <"$names/stderr.txt") $(ls "$names/dir")")
  done
  if command -v script >/dev/null; then
    # Started by wine itself: wine.sh holds standard output in a file, and
    # the console of a program whose output is no terminal shows nothing.
    rc=0
    con=$(printf '%q ' timeout --foreground 120 "$wine" "$prog_exe" -o CON ref.txt w0.txt)
    (cd "$names" && timeout 180 script -qec "$con" /dev/null >typescript.txt 2>&1) || rc=$?
    [ "$rc" = 0 ] && grep -qaF "$shows" "$names/typescript.txt" && ! ls "$names" | grep -qi '^con' ||
      what+=("clothoid-$prog -o CON: status $rc, $(tr -d '\r' <"$names/typescript.txt" | grep -a 'cannot' | head -n 2 || true)")
  else
    echo "note: no script (bsdutils) here: -o CON, which needs a console, not tried"
  fi
  rc=0
  (cd "$names" && "$winerun" -t 120 "$prog_exe" ref.txt w0.txt >stdout.$prog 2>stderr.txt) || rc=$?
  [ "$rc" = 0 ] && cmp -s "$names/linux.$prog" "$names/stdout.$prog" ||
    what+=("clothoid-$prog onto standard output: status $rc, not the bytes of Linux")
  printf 'precious\n' >"$names/log.txt"
  rc=0
  (cd "$names" && "$winerun" -t 120 "$launch" --append log.txt "$(winpath "$prog_exe")" -o log.txt ref.txt w0.txt \
    2>stderr.txt) || rc=$?
  [ "$rc" = 0 ] && { printf 'precious\n'; cat "$names/linux.$prog"; } | cmp -s - "$names/log.txt" ||
    what+=("clothoid-$prog -o log.txt >>log.txt: status $rc, $(tr -d '\r' <"$names/stderr.txt")")
  # Standard output open at the start of a longer file: not written over
  # from its start (the old tail once stayed after the output, status 0).
  # The file is replaced, or, where the open handle lets no one rename over
  # it (Windows, a handle without FILE_SHARE_DELETE), refused with the
  # system's reason and left as it was.
  head -c 20000 /dev/zero | tr '\0' x >"$names/long.txt"
  cp "$names/long.txt" "$names/long.old"
  rc=0
  (cd "$names" && "$winerun" -t 120 "$launch" --at-start long.txt "$(winpath "$prog_exe")" -o long.txt ref.txt w0.txt \
    2>stderr.txt) || rc=$?
  { [ "$rc" = 0 ] && cmp -s "$names/linux.$prog" "$names/long.txt"; } ||
    { [ "$rc" = 1 ] && grep -q "^clothoid-$prog: cannot write long.txt: ." "$names/stderr.txt" &&
      cmp -s "$names/long.old" "$names/long.txt"; } ||
    what+=("clothoid-$prog -o long.txt with standard output at its start: status $rc, $(tr -d '\r' <"$names/stderr.txt")")
  rc=0
  (cd "$names" && "$winerun" -t 120 "$launch" "$(winpath "$prog_exe")" -o "a{D800}b.$prog" ref.txt w0.txt \
    >stdout.txt 2>stderr.txt) || rc=$?
  tr -d '\r' <"$names/stderr.txt" >"$names/stderr.lf"
  case $rc in
    0) [ ! -s "$names/stderr.lf" ] || what+=("clothoid-$prog -o a<U+D800>b.$prog: status 0, $(cat "$names/stderr.lf")") ;;
    1) [ "$(wc -l <"$names/stderr.lf")" = 1 ] && LC_ALL=C grep -qa "^clothoid-$prog: cannot write a.*b\.$prog: ." "$names/stderr.lf" ||
      what+=("clothoid-$prog -o a<U+D800>b.$prog: $(cat "$names/stderr.lf")") ;;
    *) what+=("clothoid-$prog -o a<U+D800>b.$prog: status $rc, $(head -n 2 "$names/stderr.lf")") ;;
  esac
done
report "output names" "NUL, nul.EXT, CON, standard output's own file, a lone surrogate"

# --- the ZIP package ----------------------------------------------------------
# cpack -G ZIP, unpacked into a folder of its own named in three scripts:
# the programs with their version resources, the licence, the README and
# the changelog as HTML, the manual pages as HTML linked to each other;
# its clothoid.exe, run under wine from there, writes the worked example
# from the package's reference file, also named in three scripts, as the
# Linux build does.
n=$((n + 1))
(cd build-mingw && rm -f clothoid-*-win64.zip && cpack -G ZIP >cpack-zip.log 2>&1) || { cat build-mingw/cpack-zip.log; exit 1; }
zip=$(ls "$root"/build-mingw/clothoid-*-win64.zip)
unpacked="$scratch/zip $far"  # unpacked where a user keeps downloads: C:\Users\José\...
mkdir -p "$unpacked"
(cd "$unpacked" && unzip -q "$zip")
top=$unpacked  # no folder around the files
what=()
for f in clothoid.exe clothoid-svg.exe clothoid-dxf.exe LICENSE.txt README.md README.html CHANGELOG.html clothoid.html \
  clothoid-svg.html clothoid-dxf.html examples/ref.txt docs/conventions-a100.svg docs/conventions-a-100.svg; do
  [ -f "$top/$f" ] || what+=("no $f")
done
cmp -s "$top/LICENSE.txt" LICENSE || what+=("LICENSE.txt is not LICENSE")
dev=$(cd "$top" && find . -name '*.md' ! -name README.md)
[ -z "$dev" ] || what+=("developers' pages $dev")
# The README's tables are kept; its links to the manual pages and the
# licence point at the files of the ZIP.
[ "$(grep -c '<table>' "$top/README.html" 2>/dev/null)" -ge 2 ] || what+=("README.html has lost its tables")
for page in clothoid clothoid-svg clothoid-dxf; do
  grep -q "<title>${page^^}(1)</title>" "$top/$page.html" 2>/dev/null || what+=("$page.html is no rendered manual page")
done
# Every relative link of the README and the HTML pages names a file of the
# ZIP.
links=$(bash tests/package_test.sh --unpacked "$top") || what+=("links: $(grep FAIL <<<"$links" | tr '\n' ' ')")
grep -q 'href="clothoid-svg.html"' "$top/clothoid.html" && grep -q 'href="README.html"' "$top/clothoid.html" ||
  what+=("the SEE ALSO of clothoid.html does not link clothoid-svg.html and README.html")
grep -q 'href="clothoid.html"' "$top/clothoid-dxf.html" && grep -q 'href="README.html"' "$top/clothoid-dxf.html" ||
  what+=("the SEE ALSO of clothoid-dxf.html does not link clothoid.html and README.html")
# The version resource of the programs, which Explorer shows: read back
# with windres and found with strings (UTF-16).
want_version=$("$linux" --version | sed -n '1s/^clothoid //p')
for exe in clothoid clothoid-svg clothoid-dxf; do
  rc=$(x86_64-w64-mingw32-windres -i "$top/$exe.exe" -O rc 2>/dev/null) || what+=("$exe.exe has no resources")
  for value in "FileVersion\", \"$want_version\"" "ProductVersion\", \"$want_version\"" \
    "LegalCopyright\", \"$(grep -m1 '^Copyright' LICENSE); released under the MIT License.\""; do
    grep -qF "VALUE \"$value" <<<"$rc" || what+=("$exe.exe: no $value in its version resource")
  done
  # The listing held in a variable: grep -q ends a pipe early, and with
  # pipefail the SIGPIPE of strings would fail the check at random.
  texts=$(strings -e l "$top/$exe.exe")
  grep -qx FileVersion <<<"$texts" && grep -qx "$want_version" <<<"$texts" ||
    what+=("strings finds no FileVersion $want_version in $exe.exe")
done
shown=$("$winerun" -t 120 "$top/clothoid.exe" --version 2>/dev/null | tr -d '\r' | head -n 2 | tr '\n' '|')
[ "$shown" = "clothoid $want_version|$(grep -m1 '^Copyright' LICENSE); released under the MIT License.|" ] ||
  what+=("clothoid.exe --version under wine says $shown")
want=$scratch/zip-want
mkdir -p "$want" "$unpacked/run/$far"
(cd "$want" && "$linux" "$root/examples/ref.txt" 100 0 50 10 1)
cp "$top/examples/ref.txt" "$unpacked/run/$far/réf 道.txt"
for ref in "$top/examples/ref.txt" "$far/réf 道.txt"; do
  rm -f "$unpacked/run/temp.txt"
  rc=0
  (cd "$unpacked/run" && "$winerun" -t 120 "$top/clothoid.exe" "$ref" 100 0 50 10 1 >/dev/null 2>&1) || rc=$?
  [ "$rc" = 0 ] && cmp -s "$unpacked/run/temp.txt" "$want/temp.txt" || what+=("the worked example from ${ref##*/} (status $rc)")
done
# The Python module: the folder clothoid, whose _where.py names the ZIP's
# clothoid.dll, and the FreeCAD macro.  (No Windows Python here to import
# it under wine.)
for f in clothoid/__init__.py clothoid/_where.py examples/clothoid.FCMacro; do
  [ -f "$top/$f" ] || what+=("no $f")
done
where=$(sed -n 's/^library = "\(.*\)"$/\1/p' "$top/clothoid/_where.py" 2>/dev/null || true)
[ -n "$where" ] && [ -f "$top/clothoid/$where" ] || what+=("clothoid/_where.py names ${where:-no file}, which the ZIP lacks")
cmp -s "$top/clothoid/__init__.py" python/clothoid/__init__.py || what+=("clothoid/__init__.py is not python/clothoid/__init__.py")
report "ZIP package" "$(basename "$zip"), worked example $(wc -c <"$want/temp.txt") bytes"

# --- the C interface from the ZIP ---------------------------------------------
# The ZIP's clothoid.dll, its header and import libraries: a C program
# (tests/consumer/points.c) built with mingw-w64 against the header and
# each import library (libclothoid.dll.a, and clothoid.lib, the one made for
# Visual Studio), run under wine beside the DLL, writes with the line
# function the bytes that clothoid.exe writes, case by case.
n=$((n + 1))
what=()
for f in clothoid.dll include/clothoid_c.h lib/libclothoid.dll.a lib/clothoid.lib lib/clothoid.def; do
  [ -f "$top/$f" ] || what+=("no $f")
done
capi_cases=("ref.txt|100 0 50 10 1" "ref.txt|-100 20 50 10 -2.5" "crlf.txt|60 10 40 15 -3.5" "west.txt|-80 0 40 20 1"
  "ref.txt|1 1e10 1.4e150 1e149 1" "ref.txt|10 0 63.245 0.01 1" "ref.txt|100 0 1 0.1 0")
capi_dir=$scratch/capi
mkdir -p "$capi_dir"
for lib in libclothoid.dll.a clothoid.lib; do
  exe_c=$capi_dir/points-${lib%%.*}.exe
  if ! x86_64-w64-mingw32-gcc -std=c99 -Wall -Werror -I"$top/include" "$root/tests/consumer/points.c" "$top/lib/$lib" \
    -o "$exe_c" 2>"$capi_dir/cc.log"; then
    what+=("points.c does not build against $lib: $(head -n 3 "$capi_dir/cc.log")")
    continue
  fi
  cp "$top/clothoid.dll" "$capi_dir/"
  for c in "${capi_cases[@]}"; do
    IFS='|' read -r ref args <<<"$c"
    rm -rf "$capi_dir/tool" "$capi_dir/lib" && mkdir -p "$capi_dir/tool" "$capi_dir/lib"
    cp "$scratch/$ref" "$capi_dir/tool/" && cp "$scratch/$ref" "$capi_dir/lib/"
    # shellcheck disable=SC2086
    (cd "$capi_dir/tool" && "$winerun" -t 120 "$top/clothoid.exe" "$ref" $args >/dev/null 2>&1) ||
      what+=("clothoid.exe fails on $args")
    # shellcheck disable=SC2086
    (cd "$capi_dir/lib" && "$winerun" -t 120 "$exe_c" "$ref" $args temp.txt >/dev/null 2>&1) ||
      what+=("points.exe ($lib) fails on $args")
    cmp -s "$capi_dir/tool/temp.txt" "$capi_dir/lib/temp.txt" ||
      what+=("points.exe ($lib) does not write clothoid.exe's temp.txt for $args")
  done
done
report "C interface, clothoid.dll" "${#capi_cases[@]} cases, through libclothoid.dll.a and clothoid.lib"
# --- end of the C interface from the ZIP ----------------------------------------

# Reproducible: the ZIP of a second build, in a folder of another name and
# depth and without the tests, is the same bytes.
n=$((n + 1))
second="$scratch/second build/of the ZIP"
if { cmake -S . -B "$second" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCLOTHOID_TESTS=OFF -DCLOTHOID_PACKAGE_BUILD=ON &&
  cmake --build "$second" && (cd "$second" && cpack -G ZIP); } >"$scratch/second.log" 2>&1 &&
  cmp -s "$zip" "$second/$(basename "$zip")"; then
  printf 'same     %-34s %s bytes\n' "ZIP of a second build" "$(wc -c <"$zip")"
elif [ -f "$second/$(basename "$zip")" ]; then
  failed=$((failed + 1))
  mkdir -p "$scratch/zip-one" "$scratch/zip-two"
  (cd "$scratch/zip-one" && unzip -q "$zip") && (cd "$scratch/zip-two" && unzip -q "$second/$(basename "$zip")")
  printf 'DIFFERS  %-34s %s\n' "ZIP of a second build" \
    "$(diff -rq "$scratch/zip-one" "$scratch/zip-two" | sed "s|$scratch/||g" | tr '\n' ' ')(or the times of its files)"
else
  failed=$((failed + 1))
  printf 'DIFFERS  %-34s %s\n' "ZIP of a second build" "the second build failed: $(tail -n 5 "$scratch/second.log")"
fi

# --- The README's commands on Windows ----------------------------------------
# The ZIP unpacked where the README puts it, C:\Program Files\clothoid of
# the wine prefix, and the README's two batch files (its blocks in bat) run
# as they stand under wine's cmd: the quick start, which copies the worked
# example into a folder of the user's and runs it there; and the one a CAD
# program starts, with clothoid.exe in place (status 0, the list of the
# Linux build) and without it (its own message, not "temp.txt is
# incomplete", which cmd's status 9009 for a program it cannot find once
# gave).  cmd's status reaches Linux as its low 8 bits.
n=$((n + 1))
what=()
drive=$WINEPREFIX/drive_c
install="$drive/Program Files/clothoid"
mkdir -p "$install"
(cd "$install" && unzip -q -o "$zip")
[ -f "$install/clothoid.exe" ] || what+=("the ZIP unpacked into C:\Program Files\clothoid has no clothoid.exe there")
bat_block() {
  awk -v k="$1" '/^```bat$/ { i++; on = (i == k); next } /^```$/ { on = 0 } on' README.md | sed 's/$/\r/'
}
bat_block 1 >"$drive/quick start.bat"
bat_block 2 >"$drive/cad.bat"
mkdir -p "$scratch/readme-want"
(cd "$scratch/readme-want" && "$linux" "$root/examples/ref.txt" 100 0 50 10 1 && mv temp.txt w1.txt &&
  "$linux" "$root/examples/ref.txt" 100 0 50 10 1.75)
rc=0
shown=$("$winerun" -t 120 cmd /c 'C:\quick start.bat' 2>&1 | tr -d '\r') || rc=$?
copied=$(find "$drive/users" -path '*/clothoid-example/temp.txt' | head -n 1)
[ "$rc" = 0 ] && [ -n "$copied" ] && cmp -s "$copied" "$scratch/readme-want/w1.txt" &&
  [ "$(tail -n 6 <<<"$shown")" = "$(tr -d '\r' <"$scratch/readme-want/w1.txt")" ] ||
  what+=("the quick start: status $rc, $(tr '\n' ' ' <<<"$shown")")
road=$drive/Drawings/Road\ 7
mkdir -p "$road"
cp examples/ref.txt "$road/reference points.txt"
rc=0
shown=$("$winerun" -t 120 cmd /c 'C:\cad.bat' 2>&1 | tr -d '\r') || rc=$?
[ "$rc" = 0 ] && cmp -s "$road/temp.txt" "$scratch/readme-want/temp.txt" ||
  what+=("the CAD program's batch file: status $rc, $(tr '\n' ' ' <<<"$shown")")
rm "$road/temp.txt"
mv "$install/clothoid.exe" "$install/clothoid.exe.away"
rc=0
shown=$("$winerun" -t 120 cmd /c 'C:\cad.bat' 2>&1 | tr -d '\r') || rc=$?
mv "$install/clothoid.exe.away" "$install/clothoid.exe"
[ "$rc" = $((9009 % 256)) ] && grep -qx 'clothoid.exe did not run: status 9009 *' <<<"$shown" && ! grep -q incomplete <<<"$shown" &&
  [ ! -e "$road/temp.txt" ] || what+=("the batch file without clothoid.exe: status $rc, $(tr '\n' ' ' <<<"$shown")")
report "README's batch files" "quick start, and the CAD program's with and without clothoid.exe"

echo "windows: $((n - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
