#!/usr/bin/env bash
# The Debian package: built as released (CLOTHOID_PACKAGE_BUILD=ON:
# Debian's hardening, reproducible) twice, in two build folders, which must
# give the same bytes; checked by lintian, which must find no error, no
# warning and no informational tag but those kept below; then the package's
# metadata, its files, and the programs run from the unpacked package on
# the worked example, its temp.txt compared byte for byte.
#
#   .ci/deb.sh [BUILD_DIR]
#
# BUILD_DIR defaults to build (the README's build); the package is built in
# BUILD_DIR/deb and left there.  The second build is in a scratch folder of
# another name and depth.  SOURCE_DATE_EPOCH is the date of the commit (of
# the newest entry of CHANGELOG.md outside a git checkout).  Needs cmake,
# ninja, g++, dpkg-deb, dpkg-shlibdeps (dpkg-dev), file (for cpack), lintian
# and man (man-db).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath "${1:-build}")
mkdir -p "$build"

# Informational lintian tags this package keeps, each with its reason, as
# the tag and its context exactly as lintian prints them; any other tag
# fails the check until it is mended or named here.
#   spelling-error-in-binary proces process: no word of the programs'; the
#   compiler stores " (process " of the lock's messages as 8-byte immediates,
#   and lintian reads the first of them, " (proces", as a word.
#   spelling-error-in-binary usaL usual: the same, of "no usable" in the
#   drawing programs' message for a reference file without an hp1 or hp2
#   line: the compiler stores ": no usa" as an 8-byte immediate, and the
#   byte after it in the code is an L.
#   hardening-no-fortify-functions [usr/bin/clothoid-dxf] and
#   [usr/bin/clothoid]: built with -D_FORTIFY_SOURCE=2 as clothoid-svg
#   (checked below by their compile commands), but every call of theirs
#   that the flag could check (fread into a buffer of its own size, copies
#   of known lengths) is proven safe at compile time, so the compiler emits
#   no __*_chk call for lintian to find.
kept_tags=(
  'spelling-error-in-binary proces process'
  'spelling-error-in-binary usaL usual'
  'hardening-no-fortify-functions [usr/bin/clothoid-dxf]'
  'hardening-no-fortify-functions [usr/bin/clothoid]'
)

# The programs, as CLOTHOID_PROGRAMS of CMakeLists.txt lists them.
read -ra programs <<<"$(sed -n 's/^set(CLOTHOID_PROGRAMS \(.*\))$/\1/p' CMakeLists.txt)"
[ ${#programs[@]} -gt 0 ] || { echo "deb.sh: no CLOTHOID_PROGRAMS in CMakeLists.txt" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/clothoid-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=$((failed + 1))
}

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) ||
    SOURCE_DATE_EPOCH=$(date -u -d "$(sed -nE 's/^## \[[0-9][^]]*\] - ([0-9-]+)$/\1/p' CHANGELOG.md | head -n 1)" +%s)
fi
export SOURCE_DATE_EPOCH
echo "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC'))"

# Configures and builds the package build in the folder $1 and makes the
# package there, with as many jobs as CMAKE_BUILD_PARALLEL_LEVEL says (the
# generator's default without it).
package() {
  local dir=$1
  rm -f "$dir"/clothoid_*.deb
  { cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLOTHOID_PACKAGE_BUILD=ON -DCLOTHOID_TESTS=OFF &&
    cmake --build "$dir" && (cd "$dir" && cpack -G DEB); } >"$dir.log" 2>&1 || {
    cat "$dir.log"
    echo "deb.sh: the package build in $dir failed" >&2
    exit 1
  }
}

mkdir -p "$scratch/another folder/of the second build"
first=$build/deb
second="$scratch/another folder/of the second build/b"
package "$first"
package "$second"
deb=$(ls "$first"/clothoid_*.deb)
echo "package: $deb"

# Reproducible: the same bytes from both folders.
other=$(ls "$second"/clothoid_*.deb)
if cmp -s "$deb" "$other"; then
  echo "same     two builds in two folders: $(basename "$deb"), $(wc -c <"$deb") bytes, sha256 $(sha256sum "$deb" | cut -c1-16)…"
else
  fail "two builds in two folders differ: $(cmp "$deb" "$other" || true)"
  listing() { dpkg-deb --fsys-tarfile "$1" | tar -tv --full-time; }
  diff <(listing "$deb") <(listing "$other") | head -20 || true
fi

# lintian: every tag but the pedantic ones fails, unless kept above.
if lintian --fail-on none --display-info --pedantic "$deb" >"$scratch/lintian.txt" 2>"$scratch/lintian.err"; then
  # A space after each line, so that a kept tag matches only whole, with or
  # without more context after it.
  tags=$(grep -E '^[EWI]: ' "$scratch/lintian.txt" | sed 's/$/ /' || true)
  for k in "${kept_tags[@]}"; do
    tags=$(grep -vF "clothoid: $k " <<<"$tags" || true)
  done
  pedantic=$(grep -E '^P: ' "$scratch/lintian.txt" || true)
  [ -z "$pedantic" ] || echo "lintian, pedantic (not failed on):"$'\n'"$pedantic"
  if [ -n "$tags" ]; then
    fail "lintian:"$'\n'"$tags"
  else
    echo "same     lintian: no error, warning or informational tag${kept_tags:+ (kept: ${kept_tags[*]})}"
  fi
else
  fail "lintian did not run: $(cat "$scratch/lintian.err")"
fi

# The metadata a Debian user expects.
info=$(dpkg-deb -f "$deb")
echo "$info" | sed 's/^/  /'
for field in Package Version Architecture Maintainer Description Section Depends; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field field"
done
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "Depends does not name libc6 (dpkg-shlibdeps)"
version=$(dpkg-deb -f "$deb" Version)

# Its files: the programs, their compressed manual pages, the README with
# its pictures, the copyright file, the changelog and the example; nothing
# of the library, and none of the developers' pages.
dpkg-deb -x "$deb" "$scratch/root"
doc=$scratch/root/usr/share/doc/clothoid
pages=("${programs[@]/%/.1.gz}")
for f in "${programs[@]/#/usr/bin/}" "${pages[@]/#/usr/share/man/man1/}" \
  usr/share/doc/clothoid/README.md usr/share/doc/clothoid/copyright usr/share/doc/clothoid/changelog.gz \
  usr/share/doc/clothoid/examples/ref.txt; do
  [ -f "$scratch/root/$f" ] || fail "$f is not in the package"
done
extra=$(cd "$scratch/root" && find . -type f | grep -v -e '^./usr/bin/' -e '^./usr/share/man/' -e '^./usr/share/doc/' || true)
[ -z "$extra" ] || fail "unexpected files: $extra"
dev=$(cd "$doc" && find . -name '*.md' ! -path ./README.md)
[ -z "$dev" ] || fail "developers' pages in the package: $dev"

# The copyright file in the machine-readable form, with the licence's text;
# the changelog's newest entry is the package's version.
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable form"
grep -qF "Copyright: $(sed -n 's/^Copyright (c) //p' LICENSE)" "$doc/copyright" || fail "the copyright file lacks the copyright of LICENSE"
grep -qF " $(sed -n '/^Permission/{p;q}' LICENSE)" "$doc/copyright" || fail "the copyright file lacks the text of the licence"
# A build between releases (VERSION~dev) has the changes under
# [Unreleased] of CHANGELOG.md as its newest entry, of the distribution
# UNRELEASED.
first_line=$(zcat "$doc/changelog.gz" | head -n 1)
distribution=unstable
[[ $version != *~* ]] || distribution=UNRELEASED
[ "$first_line" = "clothoid ($version) $distribution; urgency=medium" ] || fail "the changelog starts with \"$first_line\""

# The README links only to files of the package.
links=$(bash tests/package_test.sh --unpacked "$scratch/root") && echo "same     README: ${links##*$'\n'}" ||
  fail "the packaged README:"$'\n'"$links"

# The programs say their version (VERSION-dev for the package's
# VERSION~dev) and licence; man finds their pages where
# dpkg -i puts them.
for p in "${programs[@]}"; do
  v=$("$scratch/root/usr/bin/$p" --version) || fail "$p --version from the package fails"
  [ "$(head -n 1 <<<"$v")" = "$p ${version/\~/-}" ] || fail "$p --version from the package says $(head -n 1 <<<"$v")"
  grep -q 'MIT License' <<<"$v" || fail "$p --version from the package does not name the licence"
  page=$(MANPATH="$scratch/root/usr/share/man" MANWIDTH=80 man "$p" 2>&1 | col -b) || fail "man $p: $page"
  grep -q "^SYNOPSIS" <<<"$page" && grep -q "^ *$p " <<<"$page" || fail "man $p does not show the synopsis"
done

# The hardening, as readelf sees it: a position-independent executable,
# relocations read-only and bound at start, stack protectors and checked
# functions in use, no .comment section.
for p in "${programs[@]}"; do
  bin=$scratch/root/usr/bin/$p
  what=()
  # Each listing held in a variable: grep -q ends a pipe early, and with
  # pipefail the lister's SIGPIPE would fail the check at random.
  header=$(readelf -h "$bin") segments=$(readelf -lW "$bin") dynamic=$(readelf -d "$bin")
  sections=$(readelf -SW "$bin") symbols=$(nm -D "$bin")
  grep -q 'Type:.*DYN' <<<"$header" || what+=("not PIE")
  grep -q GNU_RELRO <<<"$segments" || what+=("no RELRO")
  grep -q 'BIND_NOW' <<<"$dynamic" || what+=("no BIND_NOW")
  grep -q '__stack_chk_fail' <<<"$symbols" || what+=("no stack protector")
  fortified=fortified
  if ! grep -qE '__[a-z]+_chk@' <<<"$symbols"; then
    # No checked call: then every compile command of the program must have
    # had the flag, and the compiler proved all its calls safe.
    commands=$(ninja -C "$first" -t commands "$p" | grep -e ' -c ' || true)
    if [ -n "$commands" ] && ! grep -qv -e '-D_FORTIFY_SOURCE=2' <<<"$commands"; then
      fortified="fortified (every call proven safe at compile time)"
    else
      what+=("no fortified function")
    fi
  fi
  ! grep -q '\.comment' <<<"$sections" || what+=("a .comment section")
  if [ ${#what[@]} -eq 0 ]; then
    echo "same     $p: PIE, RELRO, BIND_NOW, stack protector, $fortified, no .comment"
  else
    fail "$p: $(IFS=,; echo "${what[*]}")"
  fi
done

# The worked example, run by the packaged tool.
printf 'pt %s\r\n' "2.000000e+003 2.000000e+003" "2.016654e+003 1.199498e+004" "2.133130e+003 2.197920e+004" \
  "2.448923e+003 3.194894e+004" "3.062981e+003 4.189449e+004" "4.073207e+003 5.179726e+004" >"$scratch/want.txt"
mkdir "$scratch/run"
cp "$doc/examples/ref.txt" "$scratch/run/"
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

# --- The C interface's packages ----------------------------------------------
# libclothoid1 (the shared library, named after its SONAME) and
# libclothoid-dev (header, link, CMake package, pkg-config file), made by
# the same builds: the same bytes from both folders, lintian clean but for
# the tags kept here, each with its reason:
#   maintscript-calls-ldconfig [postinst] and [postrm]: CPack (3.25) writes
#   a postinst and a postrm that call ldconfig for a library in /usr/lib,
#   with no setting to leave them out; the package's triggers file
#   activates ldconfig as lintian asks.
#   hardening-no-fortify-functions and spelling-error-in-binary proces
#   process: as for the programs above (checked below by the library's
#   compile commands).
# Unpacked, a C program builds against them through pkg-config and through
# find_package and writes the worked example's temp.txt.
capi_kept=(
  'libclothoid1: maintscript-calls-ldconfig [postinst]'
  'libclothoid1: maintscript-calls-ldconfig [postrm]'
  'libclothoid1: hardening-no-fortify-functions [usr/lib/'
  'libclothoid1: spelling-error-in-binary proces process'
)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
# The package $1 of the first build, in $deb_of: the same bytes from the
# second build's folder, and lintian with no error, warning or
# informational tag but those that hold one of the texts after $1.
deb_of=
same_and_clean() {
  local p=$1 one two tags k
  shift
  deb_of=
  one=$(ls "$first/${p}"_*.deb 2>/dev/null) || { fail "no package $p"; return 1; }
  two=$(ls "$second/${p}"_*.deb 2>/dev/null) || two=
  if [ -n "$two" ] && cmp -s "$one" "$two"; then
    echo "same     two builds in two folders: $(basename "$one"), $(wc -c <"$one") bytes"
  else
    fail "two builds in two folders differ for $p"
  fi
  if lintian --fail-on none --display-info --pedantic "$one" >"$scratch/lintian-$p.txt" 2>/dev/null; then
    tags=$(grep -E '^[EWI]: ' "$scratch/lintian-$p.txt" || true)
    for k in "$@"; do
      tags=$(grep -vF "$k" <<<"$tags" || true)
    done
    if [ -n "$tags" ]; then
      fail "lintian, $p:"$'\n'"$tags"
    else
      echo "same     lintian: $p clean${1:+ but for the kept tags}"
    fi
  else
    fail "lintian did not run on $p"
  fi
  deb_of=$one
}
for p in libclothoid1 libclothoid-dev; do
  same_and_clean "$p" "${capi_kept[@]}" && dpkg-deb -x "$deb_of" "$scratch/capi-root"
done
lib=$scratch/capi-root/usr/lib/$multiarch
for f in "$lib/libclothoid.so.1" "$lib/libclothoid.so" "$lib/pkgconfig/clothoid.pc" "$lib/cmake/clothoid/clothoidConfig.cmake" \
  "$scratch/capi-root/usr/include/clothoid_c.h" "$scratch/capi-root/usr/share/doc/libclothoid1/copyright" \
  "$scratch/capi-root/usr/share/doc/libclothoid-dev/copyright"; do
  [ -e "$f" ] || fail "${f#"$scratch/capi-root"} is not in the C interface's packages"
done
[ "$(dpkg-deb -f "$(ls "$first"/libclothoid-dev_*.deb)" Depends)" = "libclothoid1 (= $version)" ] ||
  fail "libclothoid-dev does not depend on libclothoid1 (= $version)"
objdump -p "$lib/libclothoid.so.1" | grep -q 'SONAME *libclothoid.so.1$' || fail "the library's SONAME is not libclothoid.so.1"
commands=$(ninja -C "$first" -t commands clothoid_c | grep -e ' -c ' || true)
[ -n "$commands" ] && ! grep -qv -e '-D_FORTIFY_SOURCE=2' <<<"$commands" || fail "a source of the library is built without -D_FORTIFY_SOURCE=2"
mkdir -p "$scratch/capi-run" "$scratch/capi-cmake"
cp "$doc/examples/ref.txt" "$scratch/capi-run/"
read -r -a pcflags <<<"$(PKG_CONFIG_PATH="$lib/pkgconfig" pkg-config --cflags --libs clothoid)"
if cc -std=c99 -Wall -Werror "$root/tests/consumer/points.c" "${pcflags[@]}" -Wl,-rpath,"$lib" -o "$scratch/capi-run/points" &&
  (cd "$scratch/capi-run" && ./points ref.txt 100 0 50 10 1 got.txt >/dev/null) && cmp -s "$scratch/capi-run/got.txt" "$scratch/want.txt"; then
  echo "same     the worked example by a C program built through the package's clothoid.pc"
else
  fail "a C program built through the package's clothoid.pc does not write the worked example's temp.txt"
fi
printf 'cmake_minimum_required(VERSION 3.20)\nproject(p C)\nfind_package(clothoid REQUIRED CONFIG)\nadd_executable(points %s)\ntarget_link_libraries(points PRIVATE clothoid::c)\n' \
  "$root/tests/consumer/points.c" >"$scratch/capi-cmake/CMakeLists.txt"
if cmake -S "$scratch/capi-cmake" -B "$scratch/capi-cmake/b" -DCMAKE_PREFIX_PATH="$scratch/capi-root/usr" >/dev/null &&
  cmake --build "$scratch/capi-cmake/b" >/dev/null && (cd "$scratch/capi-run" && "$scratch/capi-cmake/b/points" ref.txt 100 0 50 10 1 got2.txt >/dev/null) &&
  cmp -s "$scratch/capi-run/got2.txt" "$scratch/want.txt"; then
  echo "same     the worked example by a C program built through the package's find_package(clothoid)"
else
  fail "a C program built through the package's find_package(clothoid) does not write the worked example's temp.txt"
fi
# --- end of the C interface's packages -----------------------------------------

# --- The Python module's package -----------------------------------------------
# python3-clothoid, made by the same builds: the same bytes from both
# folders, lintian clean with no tag kept, for every architecture, its
# dependencies, its files (the module, the copyright file, the changelog,
# the FreeCAD macro) and no other; unpacked beside libclothoid1, the
# module writes the worked example's temp.txt with Debian's python3.
if same_and_clean python3-clothoid; then
  py_one=$deb_of
  [ "$(dpkg-deb -f "$py_one" Architecture)" = all ] || fail "python3-clothoid is not for every architecture"
  [ "$(dpkg-deb -f "$py_one" Depends)" = "python3:any, libclothoid1 (>= $version)" ] ||
    fail "python3-clothoid depends on $(dpkg-deb -f "$py_one" Depends)"
  dpkg-deb -x "$py_one" "$scratch/python-root"
  files=$(cd "$scratch/python-root" && find . -type f | sort | tr '\n' ' ')
  [ "$files" = "./usr/lib/python3/dist-packages/clothoid/__init__.py ./usr/share/doc/python3-clothoid/changelog.gz ./usr/share/doc/python3-clothoid/copyright ./usr/share/doc/python3-clothoid/examples/clothoid.FCMacro " ] ||
    fail "python3-clothoid holds $files"
  if (cd "$scratch/capi-run" && rm -f temp.txt && CLOTHOID_LIBRARY="$lib/libclothoid.so.1" PYTHONDONTWRITEBYTECODE=1 \
    PYTHONPATH="$scratch/python-root/usr/lib/python3/dist-packages" /usr/bin/python3 -c '
import clothoid
with open("temp.txt", "wb") as f:
    f.write(b"".join(clothoid.line(y, x) for y, x in clothoid.points("ref.txt", 100, 0, 50, 10, 1)))
') && cmp -s "$scratch/capi-run/temp.txt" "$scratch/want.txt"; then
    echo "same     the worked example by the packaged Python module"
  else
    fail "the packaged Python module does not write the worked example's temp.txt"
  fi
fi
# --- end of the Python module's package ----------------------------------------

[ "$failed" -eq 0 ] && echo "deb: passed"
[ "$failed" -eq 0 ]
