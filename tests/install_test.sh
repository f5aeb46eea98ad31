#!/usr/bin/env bash
# cmake --install puts the tool, the picture program, their manual pages, the
# library, its headers and the CMake package, the C interface's shared
# library, its header and its pkg-config file into a prefix, and a
# project of its own finds the package there and links clothoid::core and
# clothoid::c; C and C++ programs built through pkg-config and through the
# package write the tool's temp.txt, byte for byte, the C++ ones compiled
# with -O3 -march=native -ffp-contract=fast.
#
#   install_test.sh BUILD_DIR CONSUMER_SOURCE_DIR CXX_COMPILER GENERATOR [FLAGS [TOOLCHAIN RUNNER...]]
#
# FLAGS are compiler and linker flags for the consumer: those of a sanitizer
# build, whose library needs the sanitizers' run-time libraries.  For a
# cross build (the Windows build), TOOLCHAIN is its CMake toolchain file,
# with which the consumer is cross-built too, and RUNNER the command that
# runs its programs (wine); their standard output is a text stream there,
# whose carriage returns are dropped.
set -uo pipefail
build=$1 consumer=$2 cxx=$3 generator=$4 flags=${5:-} toolchain=${6:-}
cc=${CLOTHOID_CC:-}
runner=("${@:7}")
exe=
cross=()
if [ -n "$toolchain" ]; then
  exe=.exe
  # The toolchain file confines find_package to the target's root; the
  # package's folder is named directly.
  cross=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
fi

# A program of the build or the consumer, run as the target runs it.
run() {
  "${runner[@]}" "$@" | tr -d '\r'
  return "${PIPESTATUS[0]}"
}

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
prefix=$scratch/prefix

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || {
  cat "$scratch/install.log"
  echo "FAIL: cmake --install"
  exit 1
}

for f in bin/clothoid$exe bin/clothoid-svg$exe bin/clothoid-dxf$exe share/man/man1/clothoid.1 share/man/man1/clothoid-svg.1 \
  share/man/man1/clothoid-dxf.1 include/geometry/geometry.h include/geometry/plane.h include/geometry/trig.h include/clothoid/clothoid.h; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
for f in include/clothoid_c.h; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
if [ -n "$toolchain" ]; then
  capi=(bin/clothoid.dll libclothoid.dll.a)
else
  capi=(libclothoid.so.1 libclothoid.so pkgconfig/clothoid.pc)
fi
for f in "${capi[@]}" libclothoid_core.a cmake/clothoid/clothoidConfig.cmake cmake/clothoid/clothoidConfigVersion.cmake \
  cmake/clothoid/clothoidTargets.cmake; do
  [ -n "$(find "$prefix" -path "*/$f")" ] || fail "$f is not installed"
done

# The installed tool is the one just built.
v=$(run "$prefix/bin/clothoid$exe" --version 2>&1) || fail "the installed clothoid does not run: $v"
[ "$v" = "$(run "$build/clothoid$exe" --version)" ] || fail "the installed clothoid says $v"

# A consumer project builds against the prefix and computes the clothoid
# point of A = 100 at arc length 50 (x = 49921.93149, y = 2081.009340 in the
# local frame), then that point placed at x = 2000, y = 1000, both
configure() {
  rm -rf "$scratch/consumer-build"
  cmake -S "$consumer" -B "$scratch/consumer-build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
    ${cc:+-DCMAKE_C_COMPILER="$cc"} -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" "${cross[@]}" \
    ${toolchain:+-Dclothoid_DIR="$(dirname "$(find "$prefix" -name clothoidConfig.cmake | head -1)")"} \
    "$@" >"$scratch/configure.log" 2>&1
}
if configure; then
  if cmake --build "$scratch/consumer-build" >"$scratch/build.log" 2>&1; then
    out=$(run "$scratch/consumer-build/consumer$exe")
    # once through the records and once through the value functions.
    want="49921.93149 2081.00934 51921.93149 3081.00934
49921.93149 2081.00934 51921.93149 3081.00934"
    [ "$out" = "$want" ] || fail "the consumer printed '$out', not '$want'"
  else
    cat "$scratch/build.log"
    fail "the consumer does not build"
  fi
else
  cat "$scratch/configure.log"
  fail "the consumer does not find the package"
fi

# The runs whose temp.txt the installed tool writes and the programs of
# the C interface write again: the worked example, A negative with L1 not 0
# and a negative width, negative stations, and tangent angles up to 20 in
# 63,246 points.
printf 'hp1 1000 2000\nhp2 1000 3000\n' >"$scratch/ref.txt"
runs=("100 0 50 10 1" "-100 20 50 10 -2.5" "77 -50 -20 0.5 3" "10 0 63.245 0.001 1")
tool_temp() {  # the installed tool's temp.txt for run $1 into $2
  mkdir -p "$scratch/tool" && cp "$scratch/ref.txt" "$scratch/tool/"
  # shellcheck disable=SC2086
  (cd "$scratch/tool" && rm -f temp.txt && "${runner[@]}" "$prefix/bin/clothoid$exe" ref.txt $1 && mv temp.txt "$2")
}
k=0
for r in "${runs[@]}"; do
  k=$((k + 1))
  tool_temp "$r" "$scratch/want$k.txt" || fail "the installed tool fails on $r"
done
# Program $1 (a client of the C interface, given a run and an output file)
# writes the tool's temp.txt for each run.
same_as_tool() {
  local program=$1 k=0 r
  shift
  for r in "${runs[@]}"; do
    k=$((k + 1))
    rm -f "$scratch/got.txt"
    # shellcheck disable=SC2086
    run "$@" "$program" "$scratch/ref.txt" $r "$scratch/got.txt" >/dev/null ||
      fail "$(basename "$program") fails on the run $r"
    cmp -s "$scratch/got.txt" "$scratch/want$k.txt" ||
      fail "$(basename "$program") does not write the tool's temp.txt for the run $r"
  done
}
if [ -n "$toolchain" ]; then
  # The DLL beside the programs, where Windows looks for it.
  cp "$prefix/bin/clothoid.dll" "$scratch/consumer-build/" 2>/dev/null
fi
same_as_tool "$scratch/consumer-build/points$exe"
same_as_tool "$scratch/consumer-build/fast$exe"
capi_checked="the C interface from C and from C++ (-O3 -march=native -ffp-contract=fast) through the package"

# Through pkg-config (on the build's own system): a C program, and a C++
# one with the flags that fuse and reorder its own arithmetic.
if [ -z "$toolchain" ]; then
  if command -v pkg-config >/dev/null; then
    export PKG_CONFIG_PATH="$prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}"
    pc=$(pkg-config --modversion clothoid) || fail "pkg-config does not find clothoid.pc"
    [ "$pc" = "$(sed -n 's/^clothoid \([^ ]*\)$/\1/p' <<<"$v" | head -n 1)" ] || fail "pkg-config names version $pc"
    read -r -a pcflags <<<"$(pkg-config --cflags --libs clothoid)"
    # shellcheck disable=SC2086
    ${cc:-cc} -std=c99 -Wall -Wextra -pedantic -Werror $flags "$consumer/points.c" "${pcflags[@]}" \
      -Wl,-rpath,"$prefix/lib" -o "$scratch/pc-points" >"$scratch/pc.log" 2>&1 || { cat "$scratch/pc.log"; fail "the C program does not build through pkg-config"; }
    # shellcheck disable=SC2086
    "$cxx" -x c++ -std=c++17 -O3 -march=native -ffp-contract=fast -Wall -Wextra $flags "$consumer/points.c" -x none \
      "${pcflags[@]}" -Wl,-rpath,"$prefix/lib" -o "$scratch/pc-points++" >"$scratch/pc.log" 2>&1 || { cat "$scratch/pc.log"; fail "the C++ program does not build through pkg-config"; }
    same_as_tool "$scratch/pc-points"
    same_as_tool "$scratch/pc-points++"
    capi_checked="$capi_checked and through pkg-config"
  else
    echo "note: no pkg-config: clothoid.pc not tried"
  fi
fi

# The version file: this major version is found, another is not.
major=$(sed -n 's/^clothoid \([0-9]*\)\..*/\1/p' <<<"$v")
configure -DCLOTHOID_WANT="$major.0" || fail "find_package(clothoid $major.0) fails"
if configure -DCLOTHOID_WANT="$((major + 1)).0"; then
  fail "find_package(clothoid $((major + 1)).0) accepts version $v"
fi

finish "installed into a scratch prefix; the consumer printed: $out; $capi_checked wrote the tool's temp.txt for ${#runs[@]} runs"
