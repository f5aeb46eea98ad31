#!/usr/bin/env bash
# The README's example in Python, as it stands but for its two paths (the
# drawing's folder and the tool), run against the built tool: the points
# of temp.txt come back, and a refused run raises its error with the
# tool's message.  It once built the list's name as folder + r"\temp.txt",
# which is no name of a file outside Windows.
#
#   readme_test.sh SOURCE_DIR CLOTHOID
set -uo pipefail
src=$(realpath "$1") tool=$(realpath "$2")

if ! command -v python3 >/dev/null; then
  echo "SKIPPED: python3 is not installed (apt-get install python3)"
  exit 77
fi

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

example=$(awk '/^```python$/ { on = 1; next } /^```$/ { on = 0 } on' "$src/README.md")
[ -n "$example" ] || fail "README.md has no example in Python"
folder='C:\Drawings\Road 7' exe='C:\Program Files\clothoid\clothoid.exe'
for path in "$folder" "$exe"; do
  grep -qF "r\"$path\"" <<<"$example" || fail "the Python example of README.md no longer names r\"$path\""
done

# The drawing's folder, its name with a space as in the README.
mkdir -p "$scratch/Drawings/Road 7"
cp "$src/examples/ref.txt" "$scratch/Drawings/Road 7/reference points.txt"
# The two paths as Python string literals of this system.
local_folder=$(python3 -c 'import sys; print(repr(sys.argv[1]))' "$scratch/Drawings/Road 7")
local_exe=$(python3 -c 'import sys; print(repr(sys.argv[1]))' "$tool")
script=$(F="r\"$folder\"" E="r\"$exe\"" LF="$local_folder" LE="$local_exe" python3 -c '
import os, sys
print(sys.stdin.read().replace(os.environ["F"], os.environ["LF"]).replace(os.environ["E"], os.environ["LE"]))' <<<"$example")

# The points it reads are those of temp.txt, every digit.
printf '%s\n%s\n' "$script" 'print("\n".join(f"{y:.17g} {x:.17g}" for y, x in points))' >"$scratch/example.py"
(cd "$scratch" && python3 example.py >got.txt 2>err.txt) || fail "the Python example fails: $(cat "$scratch/err.txt")"
awk '{ printf "%.17g %.17g\n", $2, $3 }' "$scratch/Drawings/Road 7/temp.txt" >"$scratch/want.txt"
[ "$(wc -l <"$scratch/want.txt")" = 6 ] || fail "the example's temp.txt has not 6 lines: $(cat "$scratch/Drawings/Road 7/temp.txt")"
cmp -s "$scratch/got.txt" "$scratch/want.txt" || fail "the Python example read other points: $(diff "$scratch/want.txt" "$scratch/got.txt")"

# Without the reference-point file: status 1, and the tool's line in the
# error raised.
rm "$scratch/Drawings/Road 7/reference points.txt"
if (cd "$scratch" && python3 example.py >/dev/null 2>err.txt); then
  fail "the Python example without its reference-point file raises no error"
fi
grep -qF 'RuntimeError: clothoid: status 1: cannot open : reference points.txt' "$scratch/err.txt" ||
  fail "the Python example's error without the reference-point file: $(tail -n 3 "$scratch/err.txt")"

finish "the README's Python example read the $(wc -l <"$scratch/want.txt") points of temp.txt"
