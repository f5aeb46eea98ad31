#!/usr/bin/env bash
# clothoid-svg draws well-formed SVG with one polyline per point list, in
# the orientation of the CAD drawing, and the committed figures of the
# README are what it draws now.
#
#   svg_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(realpath "$1") src=$(realpath "$2")
tool=$build/clothoid svg=$build/clothoid-svg

if ! command -v xmllint >/dev/null; then
  echo "SKIPPED: xmllint is not installed (apt-get install libxml2-utils)"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
fails=0
fail() {
  echo "FAIL: $*"
  fails=$((fails + 1))
}
xpath() {
  xmllint --xpath "$1" "$2" 2>/dev/null
}

cp "$src/examples/ref.txt" .
for w in 1 0 -1; do
  "$tool" ref.txt 100 0 50 10 "$w" && mv temp.txt "w$w.txt"
done
"$tool" ref.txt 100 20 50 10 0 && mv temp.txt l20.txt  # 5 lines: start point, 4 stations

# One picture with four point lists of different lengths.
"$svg" -t "A & B <test>" ref.txt "w1.txt=width 1" w0.txt "w-1.txt=width -1" l20.txt >four.svg || fail "clothoid-svg failed"
xmllint --noout four.svg || fail "four.svg is not well-formed XML"
[ "$(xpath "local-name(/*)" four.svg)" = svg ] || fail "the root element is not svg"
lists=(w1.txt w0.txt w-1.txt l20.txt)
[ "$(xpath "count(//*[local-name()='polyline'])" four.svg)" = ${#lists[@]} ] ||
  fail "not one polyline per point list"
for i in "${!lists[@]}"; do
  pts=$(xpath "string((//*[local-name()='polyline'])[$((i + 1))]/@points)" four.svg)
  n=$(wc -w <<<"$pts")
  lines=$(wc -l <"${lists[$i]}")
  [ "$n" = "$lines" ] || fail "polyline $((i + 1)) has $n points, ${lists[$i]} has $lines lines"
done

# Orientation: the first number across (to the right), the second upwards
# (smaller SVG y).  The width 1 list starts at y = 2000, x = 2000, to the
# right of hp1 (y = 1000) at the same height; its last point (x = 51797)
# lies above its first; the curve bends towards +y, to the right.
first_point() { xpath "string((//*[local-name()='polyline'])[$1]/@points)" four.svg | awk '{ print $1 }'; }
last_point() { xpath "string((//*[local-name()='polyline'])[$1]/@points)" four.svg | awk '{ print $NF }'; }
cx=$(xpath "string(//*[@class='start']/@cx)" four.svg)
cy=$(xpath "string(//*[@class='start']/@cy)" four.svg)
IFS=, read -r w1x w1y <<<"$(first_point 1)"
IFS=, read -r e1x e1y <<<"$(last_point 1)"
IFS=, read -r c0x c0y <<<"$(first_point 2)"
IFS=, read -r e0x _ <<<"$(last_point 2)"
awk -v a="$w1x" -v b="$cx" 'BEGIN { exit !(a > b) }' || fail "width 1 does not start to the right of hp1"
awk -v a="$w1y" -v b="$cy" 'BEGIN { exit !(a == b) }' || fail "width 1 does not start at the height of hp1"
awk -v a="$e1y" -v b="$w1y" 'BEGIN { exit !(a < b) }' || fail "the curve does not run upwards"
awk -v a="$c0x" -v b="$cx" -v c="$c0y" -v d="$cy" 'BEGIN { exit !(a == b && c == d) }' ||
  fail "width 0 does not start at hp1"
awk -v a="$e0x" -v b="$c0x" 'BEGIN { exit !(a > b) }' || fail "A = 100 does not bend to the right"

# The initial tangent runs from hp1 upwards here (hp2 lies at greater x).
tx1=$(xpath "string(//*[@class='tangent']/@x1)" four.svg)
tx2=$(xpath "string(//*[@class='tangent']/@x2)" four.svg)
ty1=$(xpath "string(//*[@class='tangent']/@y1)" four.svg)
ty2=$(xpath "string(//*[@class='tangent']/@y2)" four.svg)
awk -v a="$tx1" -v b="$tx2" -v c="$ty1" -v d="$ty2" -v x="$cx" -v y="$cy" \
  'BEGIN { exit !(a == x && c == y && a == b && d < c) }' || fail "the tangent arrow does not point from hp1 upwards"

# Labels are escaped, and the widening of a narrow picture is stated.
grep -q 'A &amp; B &lt;test&gt;' four.svg || fail "the title is not escaped"
[ -n "$(xpath "//*[@class='stretch']" four.svg)" ] || fail "the widened picture does not say so"
"$svg" --equal ref.txt w0.txt >equal.svg && xmllint --noout equal.svg || fail "--equal does not draw"
[ -z "$(xpath "//*[@class='stretch']" equal.svg)" ] || fail "--equal still widens"

# Faults are reported, with status 1 and no picture.  far.txt: points whose
# spread overflows a double, which once gave a scale of 0 and NaN coordinates.
printf 'pt 1e308 0\r\npt -1e308 1\r\n' >far.txt
for bad in "ref.txt" "missing.txt w0.txt" "ref.txt missing.txt" "w0.txt w0.txt" "--bogus ref.txt w0.txt" "ref.txt far.txt"; do
  # shellcheck disable=SC2086
  if "$svg" $bad >bad.svg 2>err.txt || [ -s bad.svg ] || [ ! -s err.txt ]; then
    fail "clothoid-svg $bad: no error"
  fi
done

# The README figures are up to date.
bash "$src/docs/figures.sh" "$build" "$scratch/figures" || fail "docs/figures.sh failed"
for f in conventions-a100.svg conventions-a-100.svg; do
  cmp -s "$scratch/figures/$f" "$src/docs/$f" || fail "docs/$f differs from what docs/figures.sh draws now"
done

if [ "$fails" -gt 0 ]; then
  echo "$fails check(s) failed"
  exit 1
fi
echo "clothoid-svg: well-formed, one polyline per list, CAD orientation; the README figures are current"
