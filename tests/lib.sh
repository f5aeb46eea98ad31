# What the shell tests share, sourced after their skips:
#
#   . "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
#
# a scratch folder $scratch, removed when the test exits however it ends;
# fail, which reports a failed check and counts it, the test going on; and
# finish, which ends the test: status 1 when a check failed, else the
# summary line given; and full_device_kept and standard_output_fails, the
# failed writes that the drawing programs report.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fails=0
fail() {
  echo "FAIL: $*"
  fails=$((fails + 1))
}
finish() {
  if [ "$fails" -gt 0 ]; then
    echo "$fails check(s) failed"
    exit 1
  fi
  echo "$@"
}

# full_device_kept NAME PROGRAM ARGS...: PROGRAM -o OUT ARGS, with OUT a full
# device made in the current folder (the numbers of Linux's /dev/full) and a
# link to it, ends with status 1 and "NAME: cannot write OUT: No space left
# on device", and leaves the device and the link as they were.  Tried only
# where such a device can be made (root, and a mount that allows devices).
full_device_kept() {
  local name=$1 out rc
  shift
  if mknod full c 1 7 2>/dev/null && [ -c full ] &&
    [[ "$( { printf x >full; } 2>&1)" == *"No space left on device"* ]]; then
    ln -s full full-link
    for out in full full-link; do
      "$1" -o $out "${@:2}" 2>err.txt
      rc=$?
      [ $rc = 1 ] && grep -qxF "$name: cannot write $out: No space left on device" err.txt ||
        fail "-o $out (a full device): status $rc, $(cat err.txt)"
    done
    [ -c full ] && [ -L full-link ] || fail "a failed write to a device removed the device or the link"
  else
    echo "note: no device node can be made here (mknod needs root and a file system that allows devices): -o DEVICE not tried"
  fi
}

# standard_output_fails NAME PROGRAM ARGS...: PROGRAM ARGS onto a full
# standard output (/dev/full, where it is a character device) and onto a
# closed one ends with status 1 and "NAME: cannot write standard output: "
# and the system's reason.
standard_output_fails() {
  local name=$1 rc
  shift
  if [ -c /dev/full ]; then
    "$@" >/dev/full 2>err.txt
    rc=$?
    [ $rc = 1 ] && grep -qxF "$name: cannot write standard output: No space left on device" err.txt ||
      fail "a full standard output: status $rc, $(cat err.txt)"
  else
    echo "note: /dev/full is no character device here: a full standard output not tried"
  fi
  "$@" >&- 2>err.txt
  rc=$?
  [ $rc = 1 ] && grep -qF "$name: cannot write standard output: " err.txt ||
    fail "a closed standard output: status $rc, $(cat err.txt)"
}
