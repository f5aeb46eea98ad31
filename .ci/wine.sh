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
# A run that ends with a status other than 0 that is no time-out or signal,
# having written nothing at all, never reached the program: wine ended
# while starting it (every program run here writes something whenever it
# fails: the tests their names, the tools their messages).  Such a run is
# started once more, and a line on standard error says so, also appended to
# the file CLOTHOID_WINE_LOG when that is set.  A run that wrote anything is
# the program's own and is never run again.  docs/windows.md says why wine
# can end at start-up.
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

held=$(mktemp -d "${TMPDIR:-/tmp}/clothoid-wine.XXXXXX") || exit 125
child=
trap 'rm -rf "$held"' EXIT
# A signal to this script (a time limit of ctest or of a caller) ends the
# program too, rather than leaving it to run on.
trap 'if [ -n "$child" ]; then kill -TERM "$child" 2>/dev/null; fi; exit 143' TERM
trap 'if [ -n "$child" ]; then kill -INT "$child" 2>/dev/null; fi; exit 130' INT
# The program's standard input, which a job in the background would not get.
exec 3<&0

# One run of the program: its status in rc, its output in the scratch files.
run() {
  timeout "$limit" "$wine" "$@" <&3 >"$held/out" 2>"$held/err" &
  child=$!
  rc=0
  wait "$child" || rc=$?
  child=
}

# Whether the last run ended at start-up: a failure that printed nothing
# and was neither timed out (124) nor ended by a signal (above 128).
at_start_up() {
  [ "$rc" -ne 0 ] && [ "$rc" -ne 124 ] && [ "$rc" -le 128 ] && [ ! -s "$held/out" ] && [ ! -s "$held/err" ]
}

# Says what happened, on standard error and in CLOTHOID_WINE_LOG.
note() {
  echo "wine.sh: $*" >&2
  if [ -n "${CLOTHOID_WINE_LOG:-}" ]; then echo "$*" >>"$CLOTHOID_WINE_LOG"; fi
}

run "$@"
if at_start_up; then
  note "${1##*/} ended at start-up (status $rc, nothing written): run once more [${*:2}]"
  run "$@"
  if at_start_up; then
    note "${1##*/} ended at start-up again (status $rc, nothing written): not run a third time"
  fi
fi
cat "$held/out"
cat "$held/err" >&2
exit "$rc"
