#!/usr/bin/env bash
# Runs a Windows program under wine: the emulator of the cross build
# (CMAKE_CROSSCOMPILING_EMULATOR, so the listing of the tests at build time
# and ctest) and the starter of every Windows program in .ci/windows.sh.
#
#   .ci/wine.sh [-t SECONDS] PROGRAM [ARGUMENT...]
#
# Runs PROGRAM under wine64 (CLOTHOID_WINE names another) with this
# script's standard input, and ends it after SECONDS (600 by default) with
# status 124, as timeout does.  Exits with the program's status, having
# passed on what it wrote to standard output and standard error (each held
# in a scratch file until the program ends).
#
# A run that failed (a status other than 0 that is no time-out or signal),
# having written nothing, and in which wine had not yet loaded the
# program's run-time library for it, never reached the program: wine ended
# while starting it.  Such a run is started once more, and a line on
# standard error says so, also appended to the file CLOTHOID_WINE_LOG when
# that is set.  A run that wrote anything, or that reached the program, is
# the program's own, and is never run again: the tool's refusal of an
# argument, status 1 with no message, is not taken for wine's.  Wine's
# loader tells what it loaded (WINEDEBUG's channel loaddll, added to what
# WINEDEBUG asks for); those lines are taken out of the standard error
# passed on.  docs/windows.md says why wine can end at start-up.
set -u

limit=600
if [ "${1:-}" = -t ] && [ $# -ge 2 ]; then
  limit=$2
  shift 2
fi
if [ $# -lt 1 ]; then
  echo "usage: wine.sh [-t SECONDS] PROGRAM [ARGUMENT...]" >&2
  exit 2
fi

wine=${CLOTHOID_WINE:-}
if [ -z "$wine" ]; then
  for w in wine64 /usr/lib/wine/wine64 wine; do
    if command -v "$w" >/dev/null; then wine=$(command -v "$w"); break; fi
  done
fi
[ -n "$wine" ] || { echo "wine.sh: wine64 is not installed" >&2; exit 127; }
export WINEDEBUG=${WINEDEBUG:--all},+loaddll
program=${1##*/}

held=$(mktemp -d "${TMPDIR:-/tmp}/clothoid-wine.XXXXXX") || exit 125
child=
trap 'rm -rf "$held"' EXIT
# A signal to this script (a time limit of ctest or of a caller) ends the
# program too, rather than leaving it to run on.
trap 'if [ -n "$child" ]; then kill -TERM "$child" 2>/dev/null; fi; exit 143' TERM
trap 'if [ -n "$child" ]; then kill -INT "$child" 2>/dev/null; fi; exit 130' INT
# The program's standard input, which a job in the background would not get
# (none, when this script has none).
{ exec 3<&0; } 2>/dev/null || exec 3</dev/null

# One run of the program: its status in rc, its output in the scratch files.
run() {
  local start=$EPOCHREALTIME
  timeout "$limit" "$wine" "$@" <&3 >"$held/out" 2>"$held/raw" &
  child=$!
  rc=0
  wait "$child" || rc=$?
  child=
  took=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
  split_err
}

# How far wine got in the last run: its time and the modules it loaded.
progress() {
  local last
  last=$(tail -n 1 "$held/loaded" | sed -n 's/.*Loaded L"\([^"]*\)".*/\1/p')
  echo "after ${took} s, wine loaded $(grep -c 'build_module Loaded' "$held/loaded") module(s)${last:+, the last $last}"
}

# Splits the last run's standard error into the loader's lines (held/loaded)
# and the program's own (held/err).  Each of the loader's lines is written
# whole, "TID:trace:loaddll:...\n"; one that came amid a line of the
# program's is left in what is passed on rather than taking any of the
# program's bytes with it.
split_err() {
  grep -aE '^[0-9a-f]{4,}:trace:loaddll:' "$held/raw" >"$held/loaded" || true
  perl -0777 -pe 's/^[0-9a-f]{4,}:trace:loaddll:[^\n]*\n//mg' "$held/raw" >"$held/err"
}

# Whether the last run ended at start-up: a failure that printed nothing,
# was neither timed out (124) nor ended by a signal (above 128), and in
# which the thread that loaded the program (named with or without .exe)
# never loaded msvcrt.dll or ucrtbase.dll, the run-time library that every
# program here imports (its imports are loaded just before it starts).
at_start_up() {
  [ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] && [ "$rc" -le 128 ] && [ ! -s "$held/out" ] && [ ! -s "$held/err" ] || return 1
  local tid
  tid=$(grep -iF -e "\\$program\" at " -e "\\$program.exe\" at " "$held/loaded" | head -n 1 | cut -d: -f1)
  [ -z "$tid" ] && return 0
  ! grep -qiE "^$tid:trace:loaddll:build_module Loaded L\"[^\"]*\\\\(msvcrt|ucrtbase)\.dll\"" "$held/loaded"
}

# Says what happened, on standard error and in CLOTHOID_WINE_LOG.
note() {
  echo "wine.sh: $*" >&2
  if [ -n "${CLOTHOID_WINE_LOG:-}" ]; then echo "$*" >>"$CLOTHOID_WINE_LOG"; fi
}

run "$@"
if at_start_up; then
  note "$program ended at start-up (status $rc $(progress), nothing written): run once more [${*:2}]"
  run "$@"
  if at_start_up; then
    note "$program ended at start-up again (status $rc $(progress)): not run a third time"
  fi
fi
cat "$held/out"
cat "$held/err" >&2
exit "$rc"
