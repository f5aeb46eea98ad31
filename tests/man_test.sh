#!/usr/bin/env bash
# The manual page renders without warnings, has the usual sections, and
# names every argument of the usage text and every exit status of the tool;
# the tool prints the usage text of driver/usage.txt as it stands, and the
# README's argument table has a row for each of its arguments.
#
#   man_test.sh PAGE CLOTHOID RUN_H REFFILE
#
# PAGE is man/clothoid.1 of the source tree (driver/usage.txt and README.md
# are found beside man/), CLOTHOID the built tool, RUN_H the header that
# defines the exit statuses, REFFILE the worked example's reference-point file.
set -uo pipefail
page=$(realpath "$1") tool=$(realpath "$2") run_h=$(realpath "$3") ref=$(realpath "$4")
root=$(dirname "$(dirname "$page")")
usage_txt=$root/driver/usage.txt readme=$root/README.md

# shellcheck source=man_lib.sh
source "$(dirname "$0")/man_lib.sh"

for s in NAME SYNOPSIS DESCRIPTION ARGUMENTS FILES "EXIT STATUS" EXAMPLES ACCURACY; do
  grep -qx "$s" <<<"$text" || fail "no section $s"
done

# The tool prints driver/usage.txt byte for byte: for --help on standard
# output, after too few arguments on standard error below the message.
tr -d '\r' <"$usage_txt" >"$scratch/usage"
"$tool" --help >"$scratch/help" || fail "clothoid --help ends with status $?"
cmp -s "$scratch/usage" "$scratch/help" || fail "clothoid --help differs from $usage_txt: $(diff "$scratch/usage" "$scratch/help")"
"$tool" a b 2>"$scratch/short" >/dev/null
tail -n +2 "$scratch/short" | cmp -s "$scratch/usage" - ||
  fail "the usage text after too few arguments differs from $usage_txt: $(tail -n +2 "$scratch/short" | diff "$scratch/usage" -)"

# Every argument of the usage text is a term of ARGUMENTS and the first cell
# of a row of the README's argument table: the upper-case words and the
# options of the usage lines (the options have no row in the table).
usage=$(sed -n '/^usage:/,/^$/p' "$scratch/usage")
args=$(grep -oE -- '--[a-z]+|\b[A-Z][A-Z0-9]*\b' <<<"$usage" | sort -u)
[ -n "$args" ] || fail "no arguments found in the usage text"
arguments=$(section ARGUMENTS)
for a in $args; do
  grep -qE -- "^ {7}([^ ].*[ ,])?$a(,|\$| )" <<<"$arguments" || fail "argument $a is not a term of ARGUMENTS"
  case $a in
    --*) ;;
    *) grep -qF -- "| \`$a\` |" "$readme" || fail "argument $a has no row in the argument table of README.md" ;;
  esac
done

# Every exit status the tool defines is a term of EXIT STATUS.
statuses=$(sed -nE 's/.*status_[a-z_]+ = ([0-9]+);.*/\1/p' "$run_h" | sort -u)
[ -n "$statuses" ] || fail "no exit statuses found in $run_h"
exits=$(section "EXIT STATUS")
for n in $statuses; do
  grep -qE "^ {7}$n( |\$)" <<<"$exits" || fail "exit status $n is not a term of EXIT STATUS"
done

# Both file formats are terms of FILES.
files=$(section FILES)
for f in REFFILE temp.txt; do
  grep -qE "^ {7}$f\$" <<<"$files" || fail "$f is not a term of FILES"
done

# The version in the footer is the tool's.
version=$("$tool" --version)
tail -n 1 <<<"$text" | grep -qF "$version" || fail "the footer does not name $version"

# The worked example of EXAMPLES is what the tool writes.
(cd "$scratch" && cp "$ref" ref.txt && "$tool" ref.txt 100 0 50 10 1) || fail "the worked example does not run"
examples=$(section EXAMPLES)
while IFS= read -r line; do
  line=${line%$'\r'}
  grep -qF -- "$line" <<<"$examples" || fail "EXAMPLES lacks the line: $line"
done <"$scratch/temp.txt"

if [ "$fails" -gt 0 ]; then
  echo "$fails check(s) failed"
  exit 1
fi
echo "the manual page names: $(echo $args) and exit statuses $(echo $statuses)"
