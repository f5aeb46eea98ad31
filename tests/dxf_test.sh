#!/usr/bin/env bash
# clothoid-dxf's drawings as real readers take them: ezdxf's strict reader
# and its auditor find no error in any of them and read the lists' numbers
# exactly, on the layers named; GDAL's ogrinfo reads the layer names whole;
# LibreCAD prints them with the line where the points are and tells layer
# names beyond ASCII apart;
# a million points take no more memory than a few; refusals and failed
# writes get their messages and statuses and keep an old drawing.
#
#   dxf_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(realpath "$1") src=$(realpath "$2")
tool=$build/clothoid dxf=$build/clothoid-dxf
python=/usr/bin/python3  # Debian's, with python3-ezdxf
check=$src/tests/dxf_check.py

if ! "$python" -c 'import ezdxf' 2>/dev/null; then
  echo "SKIPPED: ezdxf is not installed (apt-get install python3-ezdxf)"
  exit 77
fi

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$scratch" || exit 1
drawing() {
  "$python" "$check" drawing "$@" || fail "ezdxf does not read $1 as drawn"
}

cp "$src/examples/ref.txt" .
for a in 100 -100; do
  for w in 1 0; do
    "$tool" ref.txt "$a" 0 50 10 "$w" && mv temp.txt "a${a}w$w.txt"
  done
done
"$tool" ref.txt 100 20 50 10 0 && mv temp.txt l20.txt  # 5 lines: start point, 4 stations

# Three lists, labelled by -l, by LIST=LABEL and by the file name, one
# beyond ASCII; a point at each vertex; the unit metres.
"$dxf" -o three.dxf --points --units m ref.txt -l "Ωμέγα 道路" a100w1.txt "a-100w1.txt=A -100" l20.txt || fail "clothoid-dxf failed"
drawing three.dxf ref.txt --points --units 6 "Ωμέγα 道路" a100w1.txt "A -100" a-100w1.txt l20.txt l20.txt
# CR LF line ends, the names in UTF-8 as they are (release 2007), which
# GDAL reads whole too (an escape \U+XXXX of release 12 ezdxf's readfile
# refused, GDAL showed as it stood).
[ "$(LC_ALL=C grep -c $'\r$' three.dxf)" = "$(wc -l <three.dxf)" ] || fail "a line of three.dxf does not end in CR LF"
grep -qxF $'Ωμέγα 道路\r' three.dxf || fail "the layer Ωμέγα 道路 is not in three.dxf as it is"
grep -qF '\U+' three.dxf && fail "three.dxf holds an escape \\U+"
gdal() {
  if command -v ogrinfo >/dev/null; then
    "$python" "$check" gdal "$@" || fail "GDAL does not read the layers of $1 whole"
  fi
}
command -v ogrinfo >/dev/null || echo "note: no ogrinfo (apt-get install gdal-bin): no drawing read by GDAL"
gdal three.dxf "Ωμέγα 道路" "A -100" l20.txt
# Without -o the same bytes go to standard output.
"$dxf" --points --units m ref.txt -l "Ωμέγα 道路" a100w1.txt "a-100w1.txt=A -100" l20.txt >stdout.dxf &&
  cmp -s three.dxf stdout.dxf || fail "standard output differs from -o"

# Layer names: the characters a layer name may not hold become _, an empty
# label is layer 0, names that differ only in the case of letters share a
# layer, bytes that are not UTF-8 become U+FFFD; a file whose whole name
# holds = is a list of that name, -- ends the options.
cp a100w0.txt a=b.txt
cp a100w0.txt -- -w.txt
"$dxf" -o names.dxf ref.txt -l 'a<b>c/d\e"f:g;h?i*j|k=l`m' a100w0.txt a=b.txt a=b.txt=mine "l20.txt=" \
  -l Mine a100w1.txt -l $'caf\xe9' l20.txt -- -w.txt || fail "clothoid-dxf with awkward names failed"
drawing names.dxf ref.txt 'a_b_c_d_e_f_g_h_i_j_k_l_m' a100w0.txt a_b.txt a=b.txt mine a=b.txt 0 l20.txt \
  Mine a100w1.txt "caf�" l20.txt -w.txt -w.txt
[ "$(grep -c '^LAYER' names.dxf)" = 8 ] || fail "names.dxf has not 8 layers (0, hp1-hp2, six names, mine and Mine as one)"
gdal names.dxf 'a_b_c_d_e_f_g_h_i_j_k_l_m' a_b.txt mine 0 Mine "caf�" -w.txt

# The longest layer name DXF readers take whole: 255 bytes in UTF-8 (85
# Chinese characters); one byte more is refused before anything is written
# (GDAL cut such a name after 256 bytes, within a character).
long=$(printf '道%.0s' $(seq 85))
"$dxf" -o long.dxf ref.txt -l "$long" l20.txt || fail "clothoid-dxf with a layer name of 255 bytes failed"
drawing long.dxf ref.txt "$long" l20.txt
gdal long.dxf "$long"
"$dxf" -o toolong.dxf ref.txt -l "${long}x" l20.txt 2>err.txt
rc=$?
[ $rc = 1 ] && [ ! -e toolong.dxf ] && grep -qF "is too long for a layer name: 256 bytes in UTF-8, DXF readers take at most 255" err.txt ||
  fail "a layer name of 256 bytes: status $rc, $(cat err.txt)"

# The numbers exactly as read, whatever their form: the double nearest the
# text, in as many digits as read back as it.
printf 'pt 0.1 -0\npt 1d3 12.5m\npt 1e-320 -1.7976931348623157e308\npt 123456789012345678 0.30000000000000004\n' >forms.txt
"$dxf" -o forms.dxf ref.txt forms.txt || fail "clothoid-dxf forms.txt failed"
printf 'pt 0.1 -0\npt 1000 12.5\npt 1e-320 -1.7976931348623157e308\npt 123456789012345678 0.30000000000000004\n' >forms-e.txt
drawing forms.dxf ref.txt forms.txt forms-e.txt
for n in 0.1 -0 1000 12.5 1e-320 -1.7976931348623157e+308 123456789012345680 0.30000000000000004; do
  grep -qxF -e "$n"$'\r' forms.dxf || fail "forms.dxf does not hold the number $n"
done

# Reference points that coincide (the tool then takes the x axis as the
# tangent) give a tangent line of no length, which readers still take.
printf 'hp1 5 5\nhp2 5 5\n' >same.txt
"$dxf" -o same.dxf same.txt l20.txt || fail "clothoid-dxf same.txt failed"
drawing same.dxf same.txt l20.txt l20.txt

# A real CAD program draws the line where the points are: LibreCAD prints
# the worked example and A = -100, pdftoppm makes a picture of the page.
if command -v librecad >/dev/null && command -v pdftoppm >/dev/null; then
  export HOME=$scratch XDG_RUNTIME_DIR=$scratch/xdg  # LibreCAD's settings stay here
  mkdir -m 700 xdg prints
  for a in 100 -100; do
    "$dxf" -o "a$a.dxf" ref.txt "a${a}w1.txt" || fail "clothoid-dxf a$a failed"
    drawing "a$a.dxf" ref.txt "a${a}w1.txt" "a${a}w1.txt"
    # LibreCAD names the PDF after the drawing, in the folder of -t.
    QT_QPA_PLATFORM=offscreen timeout 120 librecad dxf2pdf -a -m -t prints "a$a.dxf" >librecad.log 2>&1 ||
      fail "LibreCAD does not print a$a.dxf: $(tail -1 librecad.log)"
    pdftoppm -gray -scale-to 400 "prints/a$a.pdf" "a$a" && "$python" "$check" ink "a$a-1.pgm" "a$a.dxf" ||
      fail "LibreCAD's print of a$a.dxf is not where its points are"
  done
  # Layer names beyond ASCII as LibreCAD reads them: 遁 and 遍 differ only
  # in bytes (81 and 8D) that code page 1252 lacks, so a reader that took
  # UTF-8 as that code page draws both lists on one layer, in one colour
  # (as it did with release 12); read as UTF-8, each has its layer's colour.
  "$dxf" -o script.dxf ref.txt -l 遁 a100w1.txt -l 遍 a-100w1.txt || fail "clothoid-dxf script.dxf failed"
  drawing script.dxf ref.txt 遁 a100w1.txt 遍 a-100w1.txt
  gdal script.dxf 遁 遍
  QT_QPA_PLATFORM=offscreen timeout 120 librecad dxf2pdf -a -t prints script.dxf >librecad.log 2>&1 ||
    fail "LibreCAD does not print script.dxf: $(tail -1 librecad.log)"
  pdftoppm -scale-to 400 prints/script.pdf script && "$python" "$check" colours script-1.ppm 2 ||
    fail "LibreCAD does not read the layer names of script.dxf apart"
else
  echo "note: no librecad or pdftoppm (apt-get install librecad poppler-utils): no print checked"
fi

# A million points: written as they are read, in the memory of a few (at
# most 8 MB more than five points take, also in the sanitizer builds).
"$tool" ref.txt 100 0 100 0.0001 1 && mv temp.txt million.txt
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f %M -o mem.txt "$dxf" --points -o few.dxf ref.txt l20.txt || fail "clothoid-dxf l20.txt failed"
  few_kb=$(tail -1 mem.txt)
  drawing few.dxf ref.txt --points l20.txt l20.txt
  echo "five points: $few_kb KB"
  for points in "" --points; do
    /usr/bin/time -f %M -o mem.txt "$dxf" $points -o "million$points.dxf" ref.txt million.txt ||
      fail "clothoid-dxf $points million.txt failed"
    [ "$(tail -1 mem.txt)" -lt $((few_kb + 8192)) ] || fail "a million points $points take $(tail -1 mem.txt) KB"
    echo "a million points $points: $(tail -1 mem.txt) KB, $(wc -c <"million$points.dxf") bytes"
  done
  rm million--points.dxf
else
  echo "note: no /usr/bin/time, memory not measured"
  "$dxf" -o million.dxf ref.txt million.txt || fail "clothoid-dxf million.txt failed"
fi
# (The drawing with --points, twice the size, is not read: ezdxf takes
# a minute and some 930 MB for the one without.)
drawing million.dxf ref.txt --every 997 million.txt million.txt
rm million.dxf

# Refusals, each with its message, status 1 and nothing on standard output.
mkdir -p adir
printf 'pt 1 2\npt 3\n' >short.txt
while IFS='|' read -r args message; do
  # shellcheck disable=SC2086
  if "$dxf" $args >out.dxf 2>err.txt || [ -s out.dxf ] || ! grep -qF -- "$message" err.txt; then
    fail "clothoid-dxf $args: not status 1 with \"$message\" ($(head -1 err.txt))"
  fi
done <<'EOF_CASES'
ref.txt|a reference-point file and at least one point list are needed
ref.txt a100w1.txt -o|option -o needs a value
--units|option --units needs a value
--units furlong ref.txt a100w1.txt|unknown unit furlong (one of mm, cm, dm, m, km, in, ft, us-ft, yd, mi)
--bogus ref.txt a100w1.txt|unknown option --bogus
ref.txt a100w1.txt -l lost|-l lost is not followed by a point list
missing.txt a100w1.txt|cannot open missing.txt: No such file or directory
adir a100w1.txt|cannot open adir: Is a directory
a100w1.txt a100w1.txt|a100w1.txt: no usable "hp1 Y X" line
EOF_CASES

# A list that fails after the drawing has begun: the message, status 1,
# an old drawing of -o as it was and no other file left; on standard
# output the drawing is cut off before its end (no EOF).
printf 'old drawing\r\n' >old.dxf
for list in missing.txt adir short.txt; do
  ls >before.txt
  "$dxf" -o old.dxf ref.txt a100w1.txt "$list" 2>err.txt
  rc=$?
  [ $rc = 1 ] && [ -s err.txt ] || fail "a list $list: status $rc, $(cat err.txt)"
  [ "$(cat old.dxf)" = $'old drawing\r' ] || fail "a list $list changed old.dxf"
  ls | cmp -s before.txt - || fail "a list $list left files: $(ls | diff before.txt -)"
done
grep -qxF "clothoid-dxf: short.txt: line 2 has no two numbers (pt Y X)" err.txt || fail "short.txt: $(cat err.txt)"
"$dxf" ref.txt a100w1.txt short.txt >cut.dxf 2>/dev/null
[ $? = 1 ] && ! grep -q '^EOF' cut.dxf || fail "a list that fails on standard output: not status 1 with a cut-off drawing"

# Failed writes: a message with the system's reason, status 1, nothing
# removed that the program did not write.  A full standard output, a
# closed one, a file-size limit (which once ended a run by SIGXFSZ).
standard_output_fails clothoid-dxf "$dxf" ref.txt a100w1.txt
cp old.dxf limited.dxf
ls >before.txt
(ulimit -f 8 && exec "$dxf" -o limited.dxf ref.txt million.txt) 2>err.txt
rc=$?
[ $rc = 1 ] && grep -qxF "clothoid-dxf: cannot write limited.dxf: File too large" err.txt ||
  fail "a file-size limit: status $rc, $(cat err.txt)"
cmp -s old.dxf limited.dxf || fail "a file-size limit changed the old limited.dxf"
ls | cmp -s before.txt - || fail "a file-size limit left files: $(ls | diff before.txt -)"
# A link stays a link, and its target gets the drawing.
cp old.dxf target.dxf && ln -s target.dxf link.dxf
"$dxf" -o link.dxf ref.txt a100w1.txt && [ -L link.dxf ] && grep -q '^EOF' target.dxf ||
  fail "-o link.dxf did not write through the link"
# A FIFO is written as it is, and stays.
mkfifo pipe.dxf && { cat pipe.dxf >piped.dxf & } && "$dxf" -o pipe.dxf ref.txt a100w1.txt && wait
[ -p pipe.dxf ] && cmp -s piped.dxf target.dxf || fail "-o FIFO did not write the drawing into it"
drawing target.dxf ref.txt a100w1.txt a100w1.txt
# Standard output by the name of its file, and a file of another user:
# written where they are, never replaced.
standard_output_named clothoid-dxf "$dxf" ref.txt a100w1.txt
others_file_kept clothoid-dxf "$dxf" ref.txt a100w1.txt
# A full device of the test's own, and a link to it.
full_device_kept clothoid-dxf "$dxf" ref.txt a100w1.txt
# Ended by a signal while it waits for a list (a FIFO that no program
# writes yet): no NAME.new left (it once was, and the next run took
# NAME.new1), the old drawing kept.
mkfifo slow.txt
signals_remove_new clothoid-dxf sig.dxf "$dxf" ref.txt a100w1.txt slow.txt
rm slow.txt
output_names_refused clothoid-dxf "$dxf" ref.txt a100w1.txt
# A FIFO and a device as the reference-point file: the waiting note.
reference_fifo_noted clothoid-dxf "$dxf" ref.txt a100w1.txt
# Files that another program holds or writes: waited for, with notes.
held_files_waited clothoid-dxf "$dxf" ref.txt a100w1.txt --points
# Short of memory anywhere, with and without --points: status 1, the old
# drawing kept, no NAME.new left (the full sweep: tests/memory_sweep.sh).
if sanitized "$dxf"; then
  echo "note: a sanitizer's allocator needs more address space than the limits leave: memory limits not tried"
else
  "$tool" ref.txt 100 0 100 0.001 1 && mv temp.txt hundred.txt
  memory_limits_hold clothoid-dxf lim.dxf 32 1536 "$dxf" ref.txt hundred.txt
  memory_limits_hold "clothoid-dxf --points" lim.dxf 32 1536 "$dxf" --points ref.txt hundred.txt
fi

# --help, and --version onto a closed standard output (man_test.sh checks
# the text of both).
"$dxf" --help >help.txt && tr -d '\r' <"$src/dxf/usage.txt" | cmp -s - help.txt || fail "--help differs from dxf/usage.txt"
"$dxf" --version >&- 2>/dev/null && fail "--version onto a closed standard output: status 0"

finish "clothoid-dxf: ezdxf reads every drawing exactly and audits no error, LibreCAD prints the points where they are, memory bounded, faults reported"
