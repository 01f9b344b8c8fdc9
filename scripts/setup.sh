#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any are missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libgtest-dev libgmock-dev libbenchmark-dev libhwy-dev
  # the headless renderer's screenshots
  libpng-dev
  # sanitizer and fuzzing builds
  clang libclang-rt-14-dev
  # end-to-end tests in a real X server
  xvfb xfonts-base xdotool x11-utils imagemagick twm gocr
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
