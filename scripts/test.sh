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
  # Each target briefly, a few at a time; libFuzzer's own report (its progress and recommended
  # dictionary) goes to a log, and a crash prints its end.
  fuzz_one() {
    local name=$1 corpus seeds=() options=()
    local log=$root/build-fuzz/$name.log
    corpus=$(mktemp -d)
    [ -d "$root/fuzz/corpus/$name" ] && seeds=("$root/fuzz/corpus/$name")
    # fuzz/<target>.options: more libFuzzer flags for that target, one per line.
    [ -f "$root/fuzz/$name.options" ] && mapfile -t options < <(grep -v '^[[:space:]]*\(#\|$\)' "$root/fuzz/$name.options")
    if "build-fuzz/fuzz/$name" -max_total_time=10 -print_final_stats=0 "${options[@]}" \
      -artifact_prefix="$root/build-fuzz/$name-" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
      echo "fuzz: $name: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -n 1), nothing found" >"$log.result"
    else
      echo failed >"$log.result"
    fi
    rm -rf "$corpus"
  }
  fuzzers=()
  for fuzzer in build-fuzz/fuzz/fuzz_*; do
    [ -f "$fuzzer" ] && [ -x "$fuzzer" ] && fuzzers+=("$(basename "$fuzzer")")
  done
  for name in "${fuzzers[@]}"; do
    rm -f "build-fuzz/$name.log.result"
    while [ "$(jobs -rp | wc -l)" -ge 4 ]; do wait -n || true; done
    fuzz_one "$name" &
  done
  wait
  for name in "${fuzzers[@]}"; do
    result=$(cat "build-fuzz/$name.log.result" 2>/dev/null || echo failed)
    if [ "$result" = failed ]; then
      tail -n 40 "build-fuzz/$name.log"
      echo "fuzz: $name failed; the input is in build-fuzz/$name-* and the whole report in build-fuzz/$name.log" >&2
      exit 1
    fi
    echo "$result"
  done
fi
# The harness's note of cloud tests that skipped, repeated where it is read: at the end.
if [ -s build/skipped-tests.txt ]; then
  cat build/skipped-tests.txt
  echo "every test that ran passed, but the cloud tests above were skipped"
else
  echo "all tests passed"
fi
