#!/usr/bin/env bash
# Cross-builds the program, its runtime and their suites for arm64 into build-arm64/ with
# Debian's cross compiler and the arm64 development packages of multiarch, then runs the
# portable suites (runtime, dxgutils/, data/, the scene's pictures, golden frames) and the
# multi-threaded ones under qemu-user.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
  cat <<USAGE
usage: scripts/test-arm64.sh
Adds the arm64 architecture to dpkg and installs the cross compiler, qemu-user and the arm64
development packages where they are missing, cross-builds the ci-cross-arm64 preset into
build-arm64/ and runs its portable suites under qemu-user. Uses sudo unless run as root.
Takes no options.
USAGE
}

# shellcheck source=SCRIPTDIR/lib/args.sh
source "$root/scripts/lib/args.sh"
parse_args "" 0 "$@"
jobs="$(nproc)"

host_packages=(g++-aarch64-linux-gnu qemu-user)
arm64_packages=(libgtest-dev:arm64 libgmock-dev:arm64 libhwy-dev:arm64 libsdl2-dev:arm64
  libpng-dev:arm64)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for package in "${host_packages[@]}" "${arm64_packages[@]}"; do
  installed "$package" || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  dpkg --print-foreign-architectures | grep -qx arm64 || $sudo dpkg --add-architecture arm64
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi

# The ci-cross-arm64 preset: the toolchain file, build-arm64/, warnings as errors.
(cd "$root" && cmake --preset ci-cross-arm64 && cmake --build --preset ci-cross-arm64)
# The emulated suites draw on as many threads as on the host. qemu-user runs the arm64 code with
# the host's memory ordering: this checks the code paths on arm64, not its weaker ordering.
ctest --test-dir "$root/build-arm64" --output-on-failure -j "$jobs" -L portable
# The suites that compare pictures drawn on 1, 2, 3 and 8 threads with each other, the worker
# pool's and the frames in flight among them. Left out: the check that idle workers use no
# processor time, which measures time and says nothing under emulation.
qemu-aarch64 "$root/build-arm64/bin/parallel_tests" --gtest_brief=1 \
  --gtest_filter='-*WorkersFallIdle*'
