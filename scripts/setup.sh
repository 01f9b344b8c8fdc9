#!/usr/bin/env bash
# Installs the Debian packages that are missing: with --run only what building and starting the
# program needs, otherwise also everything the tests and benchmarks use.
set -euo pipefail

usage() {
  cat <<USAGE
Usage: scripts/setup.sh [--run]
Installs the missing Debian packages for building and testing (with --run: only for building
and starting the program). Uses sudo unless run as root.
USAGE
}

# The compiler, the build tools and the libraries the programs and the runtime build on: the
# window (SDL2), the renderer's screenshots (libpng), the runtime's vector layer (Highway).
run_packages=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libpng-dev libhwy-dev
)
test_packages=(
  # the Debian package's dependencies, read from the built files (dpkg-shlibdeps, file)
  dpkg-dev file
  libgtest-dev libgmock-dev libbenchmark-dev
  # sanitizer and fuzzing builds
  clang libclang-rt-14-dev
  # end-to-end tests in a real X server
  xvfb xfonts-base xdotool x11-utils imagemagick twm gocr
)

packages=("${run_packages[@]}")
case "${1:-}" in
  "") packages+=("${test_packages[@]}") ;;
  --run) ;;
  -h | --help) usage; exit 0 ;;
  *) usage >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "setup.sh: installing ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi
