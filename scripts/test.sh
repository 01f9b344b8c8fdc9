#!/usr/bin/env bash
# Sets up, builds and runs every test: unit suites and the end-to-end run in a real X server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)"
