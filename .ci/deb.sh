#!/usr/bin/env bash
# The Debian package: cpack -G DEB in the build folder, then the package's
# metadata, its files, and the tool run from the unpacked package on the
# worked example, its temp.txt compared byte for byte.
#
#   .ci/deb.sh [BUILD_DIR]
#
# BUILD_DIR defaults to build (the README's build).  Needs dpkg-deb,
# dpkg-shlibdeps (dpkg-dev) and man (man-db).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")

(cd "$build" && rm -f clothoid_*.deb && cpack -G DEB >cpack-deb.log 2>&1) || { cat "$build/cpack-deb.log"; exit 1; }
deb=$(ls "$build"/clothoid_*.deb)
echo "package: $(basename "$deb")"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/clothoid-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=$((failed + 1))
}

# The metadata a Debian user expects.
info=$(dpkg-deb -f "$deb")
echo "$info" | sed 's/^/  /'
for field in Package Version Architecture Maintainer Description Section Depends; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field field"
done
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "Depends does not name libc6 (dpkg-shlibdeps)"

# Its files: the programs, the compressed manual pages, the README and the
# example; nothing of the library.
dpkg-deb -x "$deb" "$scratch/root"
for f in usr/bin/clothoid usr/bin/clothoid-svg usr/bin/clothoid-dxf usr/share/man/man1/clothoid.1.gz \
  usr/share/man/man1/clothoid-dxf.1.gz \
  usr/share/doc/clothoid/README.md usr/share/doc/clothoid/examples/ref.txt; do
  [ -f "$scratch/root/$f" ] || fail "$f is not in the package"
done
extra=$(cd "$scratch/root" && find . -type f | grep -v -e '^./usr/bin/' -e '^./usr/share/man/' -e '^./usr/share/doc/' || true)
[ -z "$extra" ] || fail "unexpected files: $extra"

# man clothoid finds the page where dpkg -i puts it.
page=$(MANPATH="$scratch/root/usr/share/man" MANWIDTH=80 man clothoid 2>&1 | col -b) || fail "man clothoid: $page"
echo "$page" | grep -q 'clothoid REFFILE A L1 L2 PITCH WIDTH' || fail "man clothoid does not show the synopsis"

# The worked example, run by the packaged tool.
printf 'pt %s\r\n' "2.000000e+003 2.000000e+003" "2.016654e+003 1.199498e+004" "2.133130e+003 2.197920e+004" \
  "2.448923e+003 3.194894e+004" "3.062981e+003 4.189449e+004" "4.073207e+003 5.179726e+004" >"$scratch/want.txt"
mkdir "$scratch/run"
cp "$scratch/root/usr/share/doc/clothoid/examples/ref.txt" "$scratch/run/"
if (cd "$scratch/run" && "$scratch/root/usr/bin/clothoid" ref.txt 100 0 50 10 1) &&
  cmp -s "$scratch/run/temp.txt" "$scratch/want.txt"; then
  echo "same     worked example from the package, $(wc -c <"$scratch/want.txt") bytes"
else
  fail "the packaged clothoid does not write the worked example's temp.txt"
fi
"$scratch/root/usr/bin/clothoid-svg" -o "$scratch/run/w.svg" "$scratch/run/ref.txt" "$scratch/run/temp.txt" ||
  fail "the packaged clothoid-svg does not draw the worked example"
"$scratch/root/usr/bin/clothoid-dxf" -o "$scratch/run/w.dxf" "$scratch/run/ref.txt" "$scratch/run/temp.txt" &&
  grep -qx $'4073.207\r' "$scratch/run/w.dxf" || fail "the packaged clothoid-dxf does not write the worked example"

[ "$failed" -eq 0 ] && echo "deb: passed"
[ "$failed" -eq 0 ]
