#!/usr/bin/env bash
# cmake --install puts the tool, the picture program, their manual pages, the
# library, its headers and the CMake package into a prefix, and a
# project of its own finds the package there and links clothoid::core.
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
for f in libclothoid_core.a cmake/clothoid/clothoidConfig.cmake cmake/clothoid/clothoidConfigVersion.cmake \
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
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" "${cross[@]}" \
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

# The version file: this major version is found, another is not.
major=$(sed -n 's/^clothoid \([0-9]*\)\..*/\1/p' <<<"$v")
configure -DCLOTHOID_WANT="$major.0" || fail "find_package(clothoid $major.0) fails"
if configure -DCLOTHOID_WANT="$((major + 1)).0"; then
  fail "find_package(clothoid $((major + 1)).0) accepts version $v"
fi

finish "installed into a scratch prefix; the consumer printed: $out"
