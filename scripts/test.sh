#!/usr/bin/env bash
# Installs everything, builds and runs every test: the unit suites and the end-to-end runs in a
# real X server (the installed package among them), the unit suites again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the runtime's suites under ThreadSanitizer,
# and a bounded fuzzing run of the runtime.
# Warnings are errors in every build here (the ci-* presets).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
  cat <<USAGE
usage: scripts/test.sh
Installs the missing Debian packages (build, tests, sanitizers, Xvfb tools), then builds and
runs every test suite: build/ (unit, end-to-end, package), build-asan/ (ASan/UBSan),
build-tsan/ (the runtime's suites under ThreadSanitizer), build-fuzz/ (a bounded libFuzzer
run). Takes no options.
USAGE
}

# shellcheck source=SCRIPTDIR/lib/args.sh
source "$root/scripts/lib/args.sh"
parse_args "" 0 "$@"

jobs="$(nproc)"
"$root/scripts/setup.sh"

# --- Release build: unit suites, end-to-end runs under Xvfb, the Debian package --------------
"$root/scripts/build.sh" ci-release
ctest --test-dir "$root/build" --output-on-failure -j "$jobs" -LE fuzz
"$root/scripts/test-arm64.sh"

# --- AddressSanitizer and UndefinedBehaviorSanitizer ---------------------------------------
"$root/scripts/build.sh" ci-sanitizers
ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -LE "e2e|fuzz"
# The real program in a real X server, checked for leaks on its way out.
ctest --test-dir "$root/build-asan" --output-on-failure -R '^e2e\.leak$'

# --- ThreadSanitizer: the runtime's suites, every device drawing on four threads -----------
"$root/scripts/build.sh" ci-threads parallel_tests runtime_tests perf_raster_tests golden_frames_tests
for suite in parallel_tests runtime_tests perf_raster_tests golden_frames_tests; do
  LITROOM_THREADS=4 TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/bin/$suite" --gtest_brief=1
done

# --- Fuzzing: a bounded run of the runtime (clang's libFuzzer, with its sanitizers) ----------
# from the committed seed corpus.
"$root/scripts/build.sh" ci-fuzzing runtime_fuzzer
ctest --test-dir "$root/build-fuzz" --output-on-failure -L fuzz
