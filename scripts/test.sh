#!/usr/bin/env bash
# Installs what is missing, builds, and passes every test: the whole suite under the test
# harness, the unit tests again with AddressSanitizer and UndefinedBehaviorSanitizer, and a short
# run of each fuzz target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
tests/harness/run-tests.sh build

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTAVINE_SANITIZE=ON \
  -DKESTAVINE_BENCHMARKS=OFF -DKESTAVINE_TEST_GROUPS=unit
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  tests/harness/run-tests.sh build-asan -L unit

if [ -f fuzz/CMakeLists.txt ]; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DKESTAVINE_FUZZ=ON -DKESTAVINE_TESTS=OFF -DKESTAVINE_BENCHMARKS=OFF
  cmake --build build-fuzz -j "$jobs"
  for fuzzer in build-fuzz/fuzz/fuzz_*; do
    [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus=$(mktemp -d)
    seeds=()
    [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
    # fuzz/<target>.options: more libFuzzer flags for that target, one per line.
    options=()
    [ -f "$root/fuzz/$name.options" ] && mapfile -t options < <(grep -v '^[[:space:]]*\(#\|$\)' "$root/fuzz/$name.options")
    log=$root/build-fuzz/$name.log
    # libFuzzer's own report (its progress and recommended dictionary) goes to the log; a
    # crash prints its end.
    if "$fuzzer" -max_total_time=15 -print_final_stats=0 "${options[@]}" -artifact_prefix="$root/build-fuzz/" \
      "$corpus" "${seeds[@]}" >"$log" 2>&1; then
      echo "fuzz: $name: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -n 1), nothing found"
    else
      tail -n 40 "$log"
      echo "fuzz: $name failed; the input is in build-fuzz/ and the whole report in $log" >&2
      exit 1
    fi
    rm -rf "$corpus"
  done
fi
# The harness's note of cloud tests that skipped, repeated where it is read: at the end.
if [ -s build/skipped-tests.txt ]; then
  cat build/skipped-tests.txt
  echo "every test that ran passed, but the cloud tests above were skipped"
else
  echo "all tests passed"
fi
