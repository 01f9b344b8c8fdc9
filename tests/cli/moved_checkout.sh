#!/usr/bin/env bash
# build.sh after the checkout has moved: the build trees left inside, which CMake itself refuses
# ("does not match the source ... used to generate cache"), go and the preset's is built afresh;
# in a checkout that has not moved, a tree made for another source directory (build-tools/ for
# tools/) stays.
# Usage: moved_checkout.sh BUILD_SH
set -u
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A checkout of build.sh around a project with nothing to compile.
first=$scratch/first
mkdir -p "$first/scripts/lib" "$first/tools"
cp "$1" "$first/scripts/build.sh"
cp "$(dirname "$1")/lib/args.sh" "$first/scripts/lib/"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(moved NONE)\n' >"$first/CMakeLists.txt"
cp "$first/CMakeLists.txt" "$first/tools/CMakeLists.txt"
cat >"$first/CMakePresets.json" <<'JSON'
{
  "version": 6,
  "configurePresets": [{ "name": "release", "generator": "Ninja", "binaryDir": "${sourceDir}/build" }],
  "buildPresets": [{ "name": "release", "configurePreset": "release" }]
}
JSON
cmake -S "$first/tools" -B "$first/build-tools" -G Ninja >/dev/null 2>&1 || fail "tools tree"
bash "$first/scripts/build.sh" >"$scratch/log" 2>&1 || fail "first build: $(cat "$scratch/log")"
[[ -f $first/build-tools/CMakeCache.txt ]] || fail "build.sh removed build-tools/ in place"

mv "$first" "$scratch/second"
cmake -S "$scratch/second" -B "$scratch/second/build" >"$scratch/cmake.log" 2>&1 &&
  fail "CMake itself took the moved tree; this test shows nothing"
bash "$scratch/second/scripts/build.sh" >"$scratch/log" 2>&1 ||
  fail "build after the move: $(cat "$scratch/log")"
grep -q "second/build was made at .*first/build; building it afresh" "$scratch/log" ||
  fail "no word of the stale tree: $(cat "$scratch/log")"
bash "$scratch/second/scripts/build.sh" >"$scratch/log" 2>&1 || fail "second build after the move"
! grep -q afresh "$scratch/log" || fail "the rebuilt tree was taken for stale again"
[[ ! -e $scratch/second/build-tools ]] || fail "the moved build-tools/ stayed"
echo "PASS"
