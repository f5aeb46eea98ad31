#!/usr/bin/env bash
# Hardening checks, called by .ci/run after the plain build and tests:
# 0. the tool's library built by clang with -Wthread-safety -Werror
#    (build-threads): who may touch each member of the station loop's
#    scheduler, as its annotations say,
# 1. the whole test suite built with AddressSanitizer and
#    UndefinedBehaviorSanitizer (build-asan),
# 2. the test suite built with ThreadSanitizer (build-tsan): the station
#    loop's worker threads,
# 3. the end-to-end tests with the tool under valgrind's memcheck
#    (build-valgrind),
# 4. each libFuzzer target for FUZZ_SECONDS (default 45) seconds, all four at
#    once (build-fuzz, clang).
# Installs clang, its libFuzzer runtime and valgrind when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
jobs=$(nproc 2>/dev/null || echo 2)
fuzz_seconds=${FUZZ_SECONDS:-45}

# Links a program with libFuzzer and both sanitizers: clang and its runtime
# are there.
fuzzer_links() {
  command -v clang++ >/dev/null || return 1
  local d
  d=$(mktemp -d)
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' >"$d/t.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$d/t.cpp" -o "$d/t" >/dev/null 2>&1
  local rc=$?
  rm -rf "$d"
  return $rc
}

need=()
command -v valgrind >/dev/null || need+=(valgrind)
command -v clang++ >/dev/null || need+=(clang)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${need[@]}"
fi
if ! fuzzer_links; then
  # The runtime (libclang_rt.fuzzer and the sanitizers) of this clang.
  major=$(clang++ -dumpversion | cut -d. -f1)
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "libclang-rt-$major-dev" || \
    DEBIAN_FRONTEND=noninteractive apt-get install -y "libclang-common-$major-dev"
  fuzzer_links || { echo "harden: clang++ -fsanitize=fuzzer does not link" >&2; exit 1; }
fi

echo "== the thread-safety annotations, checked by clang"
# Only the library that holds the threads: the rest is built and tested
# below.
CXX=clang++ cmake -S . -B build-threads -G Ninja -DCLOTHOID_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="-Wthread-safety -Werror"
cmake --build build-threads --target clothoid_driver

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCLOTHOID_SANITIZE=ON
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== tests under ThreadSanitizer"
# Every target instrumented through the flags, the installed library's
# consumer too.
cmake -S . -B build-tsan -G Ninja -DCMAKE_CXX_FLAGS="-fsanitize=thread -g" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCLOTHOID_STATIC_RUNTIME=OFF
cmake --build build-tsan
TSAN_OPTIONS="halt_on_error=1 exitcode=66" ctest --test-dir build-tsan --output-on-failure -j "$jobs"

echo "== end-to-end tests under valgrind memcheck"
cmake -S . -B build-valgrind -G Ninja -DCLOTHOID_VALGRIND=ON
# Only what those tests run: the plain build's other targets are already
# tested.
cmake --build build-valgrind --target clothoid e2e_tests
ctest --test-dir build-valgrind --output-on-failure -j "$jobs" -L valgrind

echo "== fuzzing, $fuzz_seconds s for each target"
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCLOTHOID_FUZZ=ON -DCLOTHOID_TESTS=OFF
cmake --build build-fuzz
targets=(reader number format run)
work=$top/build-fuzz/work
mkdir -p "$work/tmp" "$work/artifacts"
pids=()
for t in "${targets[@]}"; do
  # New inputs go to the first directory; the committed seeds are only read.
  mkdir -p "$work/corpus/$t"
  extra=()
  [ "$t" = format ] || extra+=(-dict="$top/fuzz/clothoid.dict")
  [ "$t" = run ] && extra+=(-close_fd_mask=3)  # the tool's own output
  TMPDIR=$work/tmp "$top/build-fuzz/fuzz/${t}_fuzz" \
    -max_total_time="$fuzz_seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/$t-" "${extra[@]}" \
    "$work/corpus/$t" "$top/fuzz/corpus/$t" >"$work/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "$t: $(grep -E '^Done [0-9]+ runs' "$work/$t.log" || true)"
  else
    failed=1
    echo "== ${t}_fuzz failed; the end of its log ($work/$t.log):"
    tail -n 60 "$work/$t.log"
  fi
done
if [ $failed -ne 0 ]; then
  echo "inputs that failed: $work/artifacts/" >&2
  ls -l "$work/artifacts" >&2
  exit 1
fi
