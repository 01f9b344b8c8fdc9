#!/usr/bin/env bash
# Configures and builds one preset of CMakePresets.json (by default "release": the program, its
# runtime, tests and benchmarks in build/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
  cat <<USAGE
usage: scripts/build.sh [PRESET [TARGET...]]
Configures and builds a preset of CMakePresets.json (default: release, into build/); with
TARGETs, builds only those. The presets: cmake --list-presets
USAGE
}

# shellcheck source=SCRIPTDIR/lib/args.sh
source "$root/scripts/lib/args.sh"
parse_args "" any "$@"
preset="${POSITIONAL[0]:-release}"

# A build tree holds the absolute paths of its sources and of itself, and CMake refuses it once
# the checkout around it has been moved or copied: a tree that is no longer where it was made
# is a stale cache, so it is built anew.
for cache in "$root"/build*/CMakeCache.txt; do
  [ -f "$cache" ] || continue
  tree="$(dirname "$cache")"
  made_in="$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")"
  if ! [ "$made_in" -ef "$tree" ]; then
    echo "build.sh: $tree was made at $made_in; building it afresh" >&2
    rm -rf "$tree"
  fi
done

cd "$root"
cmake --preset "$preset"
targets=()
for target in "${POSITIONAL[@]:1}"; do targets+=(--target "$target"); done
cmake --build --preset "$preset" "${targets[@]}"
