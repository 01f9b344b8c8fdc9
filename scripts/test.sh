#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit suites, the end-to-end runs in a real X server,
# the unit suites again under AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded
# fuzzing run of the runtime.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/setup.sh"

"$root/scripts/build.sh"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs" -LE fuzz
"$root/scripts/test-arm64.sh"

cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLITROOM_SANITIZE=ON -DLITROOM_BUILD_BENCH=OFF
cmake --build "$root/build-asan"
ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -LE "e2e|fuzz"
# The real program in a real X server, checked for leaks on its way out.
ctest --test-dir "$root/build-asan" --output-on-failure -R '^e2e\.leak$'

# A bounded fuzzing run of the runtime (clang's libFuzzer, with its sanitizers), from the
# committed seed corpus.
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DLITROOM_FUZZ=ON -DLITROOM_BUILD_BENCH=OFF
cmake --build "$root/build-fuzz" --target runtime_fuzzer
ctest --test-dir "$root/build-fuzz" --output-on-failure -L fuzz
