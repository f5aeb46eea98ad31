#!/usr/bin/env bash
# clothoid-dxf's manual page renders without warnings, has the usual
# sections and names every option, argument and unit of the usage text and
# both exit statuses; the program prints the usage text of dxf/usage.txt as
# it stands; the README's section on it names only options it has.
#
#   dxf_man_test.sh PAGE CLOTHOID_DXF
#
# PAGE is man/clothoid-dxf.1 of the source tree (dxf/usage.txt and
# README.md are found beside man/), CLOTHOID_DXF the built program.
set -uo pipefail
page=$(realpath "$1") dxf=$(realpath "$2")
root=$(dirname "$(dirname "$page")")
usage_txt=$root/dxf/usage.txt readme=$root/README.md

# shellcheck source=man_lib.sh
source "$(dirname "$0")/man_lib.sh"

for s in NAME SYNOPSIS DESCRIPTION ARGUMENTS OPTIONS "EXIT STATUS" EXAMPLES; do
  grep -qx "$s" <<<"$text" || fail "no section $s"
done

# The program prints dxf/usage.txt byte for byte: for --help on standard
# output, after a fault of the command line on standard error below the
# message.
tr -d '\r' <"$usage_txt" >"$scratch/usage"
"$dxf" --help >"$scratch/help" || fail "clothoid-dxf --help ends with status $?"
cmp -s "$scratch/usage" "$scratch/help" || fail "clothoid-dxf --help differs from $usage_txt: $(diff "$scratch/usage" "$scratch/help")"
"$dxf" 2>"$scratch/fault" >/dev/null
tail -n +2 "$scratch/fault" | cmp -s "$scratch/usage" - ||
  fail "the usage text after a fault differs from $usage_txt: $(tail -n +2 "$scratch/fault" | diff "$scratch/usage" -)"

# Every option of the usage text is a term of OPTIONS, every upper-case
# argument a word of a term of ARGUMENTS or OPTIONS.
usage=$(sed -n '/^usage:/,/^$/p' "$scratch/usage")
options=$(grep -oE -- '(^| |\[)--?[a-z]*' <<<"$usage" | tr -d ' [' | sort -u)
args=$(grep -oE '\b[A-Z][A-Z0-9]*\b' <<<"$usage" | sort -u)
terms=$( (section ARGUMENTS; section OPTIONS) | grep -E '^ {7}[^ ]')
for o in $options; do
  grep -qE -- "^ {7}([^ ].*[ ,])?$o(,|\$| )" <<<"$(section OPTIONS)" || fail "option $o is not a term of OPTIONS"
done
for a in $args; do
  grep -qw -- "$a" <<<"$terms" || fail "argument $a is not in a term of ARGUMENTS or OPTIONS"
done
# Every unit the usage text names, and the two exit statuses.
units=$(sed -n '/--units UNIT/,/^  -/p' "$scratch/usage" | grep -oE '\b(mm|cm|dm|m|km|in|ft|us-ft|yd|mi)\b' | sort -u)
[ "$(wc -w <<<"$units")" = 10 ] || fail "the usage text does not name the ten units: $units"
for u in $units; do
  grep -qE -- "(^| )$u \([0-9]+" <<<"$(section OPTIONS)" || fail "unit $u is not named with its code in OPTIONS"
done
for n in 0 1; do
  grep -qE "^ {7}$n( |\$)" <<<"$(section "EXIT STATUS")" || fail "exit status $n is not a term of EXIT STATUS"
done

# The axes are said where a user who finds the curve mirrored looks.
grep -qE 'first number of a line \(y\) becomes DXF X' <<<"$(section DESCRIPTION | tr -s ' \n' ' ')" ||
  fail "DESCRIPTION does not say that the first number becomes DXF X"

# The version in the footer is the program's.
version=$("$dxf" --version | cut -d' ' -f2)
tail -n 1 <<<"$text" | grep -qF "clothoid $version" || fail "the footer does not name clothoid $version"

# The README's section names only options the program has.
readme_section=$(awk '/^## / { on = ($0 == "## Into any CAD program"); next } on' "$readme")
[ -n "$readme_section" ] || fail "README.md has no section \"Into any CAD program\""
for o in $(grep -oE -- '(^|[ `(])--?[a-z]+' <<<"$readme_section" | tr -d ' `(' | sort -u); do
  grep -qxF -- "$o" <<<"$options" || fail "README.md's section names $o, which the usage text has not"
done

if [ "$fails" -gt 0 ]; then
  echo "$fails check(s) failed"
  exit 1
fi
echo "the manual page of clothoid-dxf names: $(echo $options) $(echo $args), the units and exit statuses 0 and 1"
