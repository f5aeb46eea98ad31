# What the shell tests share, sourced after their skips:
#
#   . "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
#
# a scratch folder $scratch, removed when the test exits however it ends;
# fail, which reports a failed check and counts it, the test going on; and
# finish, which ends the test: status 1 when a check failed, else the
# summary line given.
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
