#!/usr/bin/env bash
# clothoid-svg draws well-formed SVG with one line per point list, in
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

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$scratch" || exit 1
xpath() {
  xmllint --xpath "$1" "$2" 2>/dev/null
}

# Every number of every coordinate attribute is a finite decimal.
numbers_finite() {
  local bad
  bad=$(xpath '//@x|//@y|//@x1|//@y1|//@x2|//@y2|//@cx|//@cy|//@r|//@width|//@height|//@viewBox|//@points|//@d|//@transform' "$1" |
    sed 's/^ *[a-zA-Z0-9]*="\(.*\)"$/\1/; s/translate\|rotate//g; s/[MLAz(),%]/ /g' | tr -s ' ' '\n' |
    grep -Ev '^(-?[0-9]+(\.[0-9]+)?)?$')
  [ -z "$bad" ] || { echo "  not finite: $(head -3 <<<"$bad" | tr '\n' ' ')"; return 1; }
}

# The tick labels of each axis are distinct round numbers in steps of one
# round number (1, 2 or 5 times a power of ten), growing across and upwards.
# Each axis counts: the across axis's fault was once lost behind the
# upwards axis's status.
ticks_distinct() {
  local axis dir
  for axis in across upwards; do
    dir=1
    [ $axis = upwards ] && dir=-1
    xpath "//*[@class='ticks-$axis']/*/text()" "$1" | awk -v dir=$dir -v axis=$axis '
      { v[NR] = $1 + 0; t[NR] = $1 }
      END {
        if (NR < 1) { print "  no " axis " ticks"; exit 1 }
        for (i = 2; i <= NR; i++) {
          if (t[i] == t[i - 1]) { print "  " axis " labels repeat: " t[i]; exit 1 }
          d = (v[i] - v[i - 1]) * dir
          if (!(d > 0)) { print "  " axis " labels out of order: " t[i - 1] " " t[i]; exit 1 }
          if (i == 2) { step = d }
          # (within the rounding of the labels read as doubles, 1e-16 of them)
          tol = step * 1e-6 + (v[i] < 0 ? -v[i] : v[i]) * 1e-15
          if ((d - step) > tol || (step - d) > tol) { print "  " axis " steps differ: " step " " d; exit 1 }
        }
        if (NR > 1) {
          e = log(step) / log(10) + 1e-9; e = (e >= 0 || e == int(e)) ? int(e) : int(e) - 1
          m = step / 10 ^ e
          if (!(m > 0.999 && m < 1.001 || m > 1.999 && m < 2.001 || m > 4.999 && m < 5.001)) {
            print "  " axis " step " step " is not 1, 2 or 5 times a power of ten"; exit 1
          }
        }
      }' || return 1
  done
}

# A picture drawn with status 0 that is well-formed, finite and labelled
# with distinct ticks.
# and, with DejaVu Sans' widths at hand (fonts-dejavu-core, read by
# python3-fonttools), whose tick labels stand whole inside the picture.
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
if [ -f $font ] && /usr/bin/python3 -c 'import fontTools' 2>/dev/null; then
  labels_whole() { /usr/bin/python3 "$src/tests/labels.py" "$1" $font >labels.txt || { cat labels.txt; return 1; }; }
else
  echo "note: no DejaVu Sans or no python3-fonttools: the labels are not measured against the picture's edges"
  labels_whole() { :; }
fi
check_picture() {
  xmllint --noout "$1" || { fail "$1 is not well-formed XML"; return; }
  numbers_finite "$1" || fail "$1 has numbers that are not finite"
  ticks_distinct "$1" || fail "$1 has ticks that repeat or are out of step"
  labels_whole "$1" || fail "$1 has labels cut by its edges or run into each other"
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

check_picture four.svg
check_picture equal.svg

# Awkward points and text still draw truthful, well-formed pictures.
#   tiny:  a spread no scale can show once gave width="inf" and -nan points;
#   ulp:   a spread of one last-bit step gave forty identical tick labels;
#   near:  ticks near 654321 once read 654324 654324 654323 ...;
#   texts: bytes that are not UTF-8 and control characters once went into
#          a file that declared UTF-8 and was not well-formed.
printf 'hp1 0 0\nhp2 0 0\n' >zero.txt
printf 'pt 0 0\npt 1e-306 1e-306\n' >tiny.txt
printf 'hp1 1e300 0\nhp2 1e300 1\n' >r300.txt
printf 'pt 1e300 0\npt 1.0000000000000001e300 0\n' >ulp.txt
printf 'hp1 123456 654321\nhp2 123456 664321\n' >near.txt
(mkdir -p nearrun && cd nearrun && "$tool" ../near.txt 100 0 0.003 0.0005 0.0002 && mv temp.txt ../nearlist.txt) ||
  fail "clothoid near.txt failed"
latin1=$'caf\xe9.txt'
cp w0.txt "$latin1"
draw() {
  local name=$1
  shift
  "$svg" "$@" >"$name.svg" 2>"$name.err" || { fail "$name: status $? ($(cat "$name.err"))"; return; }
  check_picture "$name.svg"
}
draw tiny zero.txt tiny.txt
draw ulp r300.txt ulp.txt
draw near near.txt nearlist.txt
draw bytes -t $'\xff\xfe' ref.txt "w0.txt="$'\xc3\x28' "$latin1"
draw control -t $'a\x01b' ref.txt w0.txt
[ "$(grep -o $'\xef\xbf\xbd' bytes.svg | wc -l)" -ge 5 ] || fail "bytes that are not UTF-8 are not replaced by U+FFFD"
grep -q "a"$'\xef\xbf\xbd'"b" control.svg || fail "a control character is not replaced by U+FFFD"
[ "$(xpath "string(//*[local-name()='polyline']/@points)" tiny.svg | tr ' ' '\n' | sort -u | wc -l)" = 1 ] ||
  fail "a spread no scale can show is not drawn as a point"

# Options and list names.  a=b.txt is a file whose name holds "=".
cp w0.txt a=b.txt
cp w0.txt -- -w.txt
mkdir -p adir
label_of() { xpath "string((//*[local-name()='title'])[$1])" "$2"; }
"$svg" ref.txt a=b.txt a=b.txt=mine >names.svg || fail "a list named a=b.txt does not draw"
[ "$(label_of 1 names.svg)|$(label_of 2 names.svg)" = "a=b.txt|mine" ] ||
  fail "labels of names with = are $(label_of 1 names.svg)|$(label_of 2 names.svg)"
"$svg" ref.txt -l "x=y" a=b.txt -- -w.txt >opts.svg || fail "-l LABEL or -- does not draw"
[ "$(label_of 1 opts.svg)|$(label_of 2 opts.svg)" = "x=y|-w.txt" ] ||
  fail "-l and -- give the labels $(label_of 1 opts.svg)|$(label_of 2 opts.svg)"

# Faults are reported, with status 1 and no picture.  far.txt: points whose
# spread overflows a double, which once gave a scale of 0 and NaN coordinates.
printf 'pt 1e308 0\r\npt -1e308 1\r\n' >far.txt
for bad in "ref.txt" "missing.txt w0.txt" "ref.txt missing.txt" "w0.txt w0.txt" "--bogus ref.txt w0.txt" "ref.txt far.txt"; do
  # shellcheck disable=SC2086
  if "$svg" $bad >bad.svg 2>err.txt || [ -s bad.svg ] || [ ! -s err.txt ]; then
    fail "clothoid-svg $bad: no error"
  fi
done
# Each with the message it must give, the system's reason included: an
# option without its value once read as an unknown option, a directory as a
# list was not refused alike, and "cannot open" and "cannot write" said
# nothing of why.
while IFS='|' read -r args message; do
  # shellcheck disable=SC2086
  if "$svg" $args >bad.svg 2>err.txt || [ -s bad.svg ] || ! grep -qF -- "$message" err.txt; then
    fail "clothoid-svg $args: not status 1 with \"$message\" ($(head -1 err.txt))"
  fi
done <<'EOF_CASES'
ref.txt w0.txt -o|option -o needs a value
-t|option -t needs a value
ref.txt -l|option -l needs a value
ref.txt w0.txt -l lost|-l lost is not followed by a point list
ref.txt adir|cannot open adir: Is a directory
adir w0.txt|cannot open adir: Is a directory
ref.txt missing.txt|cannot open missing.txt: No such file or directory
-- -w.txt w0.txt|-w.txt: no usable "hp1 Y X" line
-o adir ref.txt w0.txt|cannot write adir: Is a directory
-o nodir/x.svg ref.txt w0.txt|cannot write nodir/x.svg: No such file or directory
EOF_CASES

# A read error (EIO) of either file once passed for its end: "cannot open"
# or no "pt" line.
if [ -e /proc/self/mem ]; then
  for args in "/proc/self/mem w0.txt" "ref.txt /proc/self/mem"; do
    # shellcheck disable=SC2086
    if "$svg" $args >bad.svg 2>err.txt || [ -s bad.svg ] ||
      ! grep -qxF "clothoid-svg: cannot read /proc/self/mem: Input/output error" err.txt; then
      fail "clothoid-svg $args: not status 1 with the read error ($(head -1 err.txt))"
    fi
  done
fi

# A failed write gets a message with the reason and status 1: a full
# device, a closed standard output, a file-size limit (which once ended the
# run by SIGXFSZ).
standard_output_fails clothoid-svg "$svg" ref.txt w0.txt
# With standard output closed, --every-point once made its scratch file on
# descriptor 1 and wrote the picture into it, with status 0.
standard_output_fails clothoid-svg "$svg" --every-point ref.txt w0.txt

# The output file.  A failed write once emptied the old picture and then
# removed whatever -o named: a link, and as root the device node /dev/full.
# A regular file is replaced only by a complete picture, a link stays a
# link, a device is written and left in place.
"$svg" -o old.svg ref.txt w0.txt && cp old.svg old-copy.svg || fail "old.svg is not drawn"
ln -s old.svg link.svg
(ulimit -f 1 && exec "$svg" -o link.svg ref.txt w1.txt w0.txt w-1.txt) 2>err.txt
rc=$?
[ $rc = 1 ] && grep -qF "cannot write link.svg: File too large" err.txt || fail "a file-size limit: status $rc, $(cat err.txt)"
cmp -s old.svg old-copy.svg || fail "a failed write changed the old picture"
[ -L link.svg ] || fail "a failed write removed the link"
"$svg" -o link.svg ref.txt w1.txt w0.txt w-1.txt || fail "clothoid-svg -o link.svg failed"
[ -L link.svg ] && [ "$(readlink link.svg)" = old.svg ] || fail "writing through a link replaced the link"
[ "$(xpath "count(//*[local-name()='title'])" old.svg)" = 3 ] || fail "writing through a link did not draw into old.svg"
(ulimit -f 1 && exec "$svg" -o limited.svg ref.txt w1.txt w0.txt w-1.txt) 2>err.txt
[ ! -e limited.svg ] || fail "a file-size limit leaves a cut-off limited.svg"
leftover=$(ls -- *.new* 2>/dev/null)
[ -z "$leftover" ] || fail "files left beside the pictures: $leftover"
# A pipe named through the links of /dev/stdout, which name no file.
"$svg" -o /dev/stdout ref.txt w0.txt | xmllint --noout - || fail "-o /dev/stdout into a pipe does not draw"
# Standard output by the name of its file, and a file of another user:
# written where they are, never replaced.
standard_output_named clothoid-svg "$svg" ref.txt w0.txt
others_file_kept clothoid-svg "$svg" ref.txt w0.txt
# A full device of the test's own, and a link to it.
full_device_kept clothoid-svg "$svg" ref.txt w0.txt

# Memory stays small however long a line is or however long the input
# runs: a 200 MB line once took some 800 MB, /dev/zero grew 700 MB/s.
if [ -x /usr/bin/time ]; then
  max_kb=65536
  /usr/bin/time -f %M -o mem.txt "$svg" ref.txt <(yes 'pt 1 2' | tr '\n' ' ' | head -c 200000000) >long.svg 2>err.txt ||
    fail "a 200 MB line does not draw: $(cat err.txt)"
  [ "$(tail -1 mem.txt)" -lt $max_kb ] || fail "a 200 MB line takes $(tail -1 mem.txt) KB"
  [ "$(xpath "count(//*[local-name()='circle'][not(@class)][not(@fill)])" long.svg)" = 1 ] ||
    fail "a 200 MB line does not give its one point"
  /usr/bin/time -f %M -o mem.txt timeout 3 "$svg" ref.txt /dev/zero >/dev/null 2>&1
  [ "$(tail -1 mem.txt)" -lt $max_kb ] || fail "3 s of /dev/zero take $(tail -1 mem.txt) KB"
else
  echo "note: no /usr/bin/time, memory not measured"
fi

# Long lists give small pictures that XML readers open: the million
# points of the README once gave 55 MB and a polyline whose points passed
# libxml2's 10 MB limit for an attribute, so that xmllint refused it.
(mkdir -p million && cd million && "$tool" ../ref.txt 100 0 100 0.0001 0) || fail "the million-point run failed"
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f %M -o mem.txt "$svg" -o million.svg ref.txt million/temp.txt 2>err.txt || fail "a million points: $(cat err.txt)"
  [ "$(tail -1 mem.txt)" -lt 65536 ] || fail "a million points take $(tail -1 mem.txt) KB"
else
  "$svg" -o million.svg ref.txt million/temp.txt || fail "a million points do not draw"
fi
xmllint --noout million.svg || fail "the picture of a million points is not read by xmllint"
[ "$(wc -c <million.svg)" -lt 300000 ] || fail "the picture of a million points has $(wc -c <million.svg) bytes"
check_picture million.svg
# --every-point once held every point and ended with status 134 when memory
# was short: now its points wait in a scratch file.
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f %M -o mem.txt "$svg" --every-point -o every.svg ref.txt w0.txt || fail "--every-point w0.txt failed"
  few_kb=$(tail -1 mem.txt)
  /usr/bin/time -f %M -o mem.txt "$svg" --every-point -o every.svg ref.txt million/temp.txt 2>err.txt ||
    fail "--every-point on a million points: $(cat err.txt)"
  # (A sanitizer's allocator keeps what is freed in quarantine, some 70 MB
  # of the million points' small texts: its memory is not measured.)
  sanitized "$svg" || [ "$(tail -1 mem.txt)" -lt $((few_kb + 8192)) ] ||
    fail "--every-point on a million points takes $(tail -1 mem.txt) KB"
  echo "--every-point: $few_kb KB for 5 points, $(tail -1 mem.txt) KB for a million"
  [ "$(grep -c '^<circle cx="[^"]*" cy="[^"]*" r="3.2"/>$' every.svg)" = 1000001 ] ||
    fail "--every-point on a million points does not draw a million and one dots"
  rm every.svg
fi
# Ended by a signal while it writes: no NAME.new left, the old picture kept.
signals_remove_new clothoid-svg sig.svg "$svg" --every-point ref.txt million/temp.txt
rm -rf million
output_names_refused clothoid-svg "$svg" ref.txt w0.txt
# A FIFO and a device as the reference-point file: the waiting note.
reference_fifo_noted clothoid-svg "$svg" ref.txt w0.txt
# Files that another program holds or writes: waited for, with notes.
held_files_waited clothoid-svg "$svg" ref.txt w0.txt --every-point
# Short of memory anywhere, with and without --every-point: status 1, the
# old picture kept (the full sweep: tests/memory_sweep.sh).
if sanitized "$svg"; then
  echo "note: a sanitizer's allocator needs more address space than the limits leave: memory limits not tried"
else
  "$tool" ref.txt 100 0 100 0.001 1 && mv temp.txt hundred.txt
  memory_limits_hold clothoid-svg lim.svg 32 1536 "$svg" ref.txt hundred.txt
  memory_limits_hold "clothoid-svg --every-point" lim.svg 32 1536 "$svg" --every-point ref.txt hundred.txt
fi

# Tick labels stand whole whatever the magnitude and the digits: near
# y = 1e6, x = 2e6 with a spread of 0.003 the labels upwards were cut at
# the left edge (2000000.0030 showed as 000000.0030, a minus sign as a
# sliver), labels of 10 digits ran into the axis title.  Fifty points from
# (Y, X) spread by (DY, DX).
while read -r name y x dy dx; do
  printf 'hp1 %s %s\nhp2 %s %s\n' "$y" "$x" "$y" "$x" >mag-ref.txt
  awk -v y="$y" -v x="$x" -v dy="$dy" -v dx="$dx" \
    'BEGIN { for (i = 0; i < 50; i++) printf "pt %.17g %.17g\n", y + dy * i / 49, x + dx * ((i * 7) % 50) / 49 }' >mag.txt
  "$svg" -o "mag-$name.svg" mag-ref.txt mag.txt 2>err.txt || fail "magnitude $name: $(cat err.txt)"
  [ -s err.txt ] && fail "magnitude $name: $(cat err.txt)"
  check_picture "mag-$name.svg"
  "$svg" --equal -o "mag-$name.svg" mag-ref.txt mag.txt && check_picture "mag-$name.svg"
done <<'EOF_CASES'
issue 1000000 2000000 0.003 0.003
negative -1000000 -2000000 0.003 0.003
ten_digits 1234567890 -1234567890 5 5
exponents 1e300 -1e300 1e299 1e299
tiny -1e-90 1e-90 1e-91 1e-91
mixed -1000000 1e-5 0.003 1e-9
narrow -2000000 0 0.003 1000
EOF_CASES
# A spread below what a picture can show (below 1e-100, or 1e-12 of the
# coordinates) was drawn as one point with ticks and no word: the picture
# and standard error say so, and the run is complete.
printf 'hp1 0 0\nhp2 0 1\npt 0 0\npt 1e-101 3e-101\n' >flat.txt
"$svg" -o flat.svg flat.txt flat.txt 2>err.txt || fail "a spread of 1e-101: $(cat err.txt)"
grep -qxF "clothoid-svg: the points spread by 1e-101 across, 3e-101 upwards, less than a picture can show (1e-100 across, 1e-100 upwards): they are drawn at one place" err.txt ||
  fail "a spread of 1e-101: not said on standard error: $(cat err.txt)"
[ "$(xpath "string(//*[@class='note'])" flat.svg)" = "spread too small to draw: 1e-101 across, 3e-101 upwards" ] ||
  fail "a spread of 1e-101: the picture does not say so"
check_picture flat.svg

# What is left out does not show: each list drawn as it is thinned and
# with --every-point, rendered by librsvg, gives the same pixels to within
# half a pixel (rendered twice as large, no pixel differs from the other
# picture by more than one of those pixels).  The renderings are
# compared without antialiasing, whose edges a thousand overlapping dots add
# up to a solid pixel, and without the ring and the arrow at hp1, which
# cover the lists there.  A scale taken before all points were read, or a
# line running past a point where the list turns, would move the line.
#   name|the command that writes list.txt|options
if command -v rsvg-convert >/dev/null && command -v python3 >/dev/null; then
  while IFS='|' read -r name make opts; do
    (eval "$make") >/dev/null || { fail "$name: the list is not made"; continue; }
    # shellcheck disable=SC2086
    "$svg" $opts -o "$name.svg" ref.txt list.txt && "$svg" $opts --every-point -o "$name-all.svg" ref.txt list.txt ||
      { fail "$name: does not draw"; continue; }
    check_picture "$name.svg"
    for f in "$name" "$name-all"; do
      sed -e '/stroke-opacity="0.85"\|class="tangent"\|class="start"/d' -e 's/<svg /<svg shape-rendering="crispEdges" /' \
        "$f.svg" >crisp.svg && rsvg-convert -z 2 crisp.svg >"$f.png" || fail "$name: rsvg-convert failed"
    done
    python3 "$src/tests/pixels.py" "$name.png" "$name-all.png" 1 >diff.txt ||
      fail "$name: the thinned picture differs by more than half a pixel (width height differing far: $(cat diff.txt))"
    [ "$(wc -c <"$name.svg")" -lt $(($(wc -c <"$name-all.svg") / 10 + 60000)) ] ||
      fail "$name: the thinned picture has $(wc -c <"$name.svg") bytes, every point $(wc -c <"$name-all.svg")"
  done <<'EOF_THIN'
dense|"$tool" ref.txt 100 0 50 0.001 1 && mv temp.txt list.txt|
spiral|"$tool" ref.txt 10 0 60 0.002 -1 && mv temp.txt list.txt|
sparse_then_dense|"$tool" ref.txt 100 0 30 2 0 && mv temp.txt list.txt && "$tool" ref.txt 100 30 50 0.001 0 && cat temp.txt >>list.txt|
sub_pixel_noise|awk 'BEGIN { srand(3); for (i = 0; i < 20000; i++) printf "pt %.4f %.4f\n", 1000 + i / 2 + (rand() - 0.5) / 20, 2000 + i / 2 + (rand() - 0.5) / 20 }' >list.txt|
EOF_THIN
else
  echo "note: rsvg-convert (librsvg2-bin) or python3 is missing: the thinned pictures are not rendered and compared"
fi

# The README figures are up to date.
bash "$src/docs/figures.sh" "$build" "$scratch/figures" || fail "docs/figures.sh failed"
for f in conventions-a100.svg conventions-a-100.svg; do
  cmp -s "$scratch/figures/$f" "$src/docs/$f" || fail "docs/$f differs from what docs/figures.sh draws now"
done

finish "clothoid-svg: well-formed, finite, distinct ticks, one polyline per list, CAD orientation, faults reported with reasons, old pictures, links and devices kept, memory and size bounded, thinned pictures render as every point does; the README figures are current"
