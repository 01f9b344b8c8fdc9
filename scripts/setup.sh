#!/usr/bin/env bash
# Installs the Debian packages that are missing: with --run only what building and starting the
# program needs, otherwise also everything the tests and benchmarks use.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
  cat <<USAGE
usage: scripts/setup.sh [--run]
Installs the missing Debian packages for building and testing (with --run: only for building
and starting the program). Uses sudo unless run as root.
LITROOM_APT_UNSAFE_IO=1 lets dpkg skip syncing each unpacked file to disk: much faster on a
busy disk, meant for throwaway systems (containers, chroots), since a crash during the install
can then leave files of the new packages empty.
USAGE
}

# The compiler, the build tools and the libraries the programs and the runtime build on: the
# window (SDL2; libwayland-dev for frames straight to a Wayland compositor), the renderer's
# screenshots (libpng), the runtime's vector layer (Highway).
run_packages=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libwayland-dev libpng-dev libhwy-dev
)
test_packages=(
  # the Debian package's dependencies, read from the built files (dpkg-shlibdeps, file), and
  # Debian's checks of the package
  dpkg-dev file lintian
  libgtest-dev libgmock-dev libbenchmark-dev
  # sanitizer and fuzzing builds
  clang libclang-rt-14-dev
  # end-to-end tests in a real X server
  xvfb xfonts-base xdotool x11-utils imagemagick twm gocr
  # end-to-end tests as a native Wayland client, under weston inside Xvfb
  weston
  # a locale with a decimal comma, generated below, for the caption's separator test
  locales
)

# shellcheck source=SCRIPTDIR/lib/args.sh
source "$root/scripts/lib/args.sh"
parse_args "--run" 0 "$@"
packages=("${run_packages[@]}")
[[ -n ${OPTIONS[--run]:-} ]] || packages+=("${test_packages[@]}")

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
  options=(-y -q --no-install-recommends -o DPkg::Lock::Timeout=600)
  [ "${LITROOM_APT_UNSAFE_IO:-0}" = 1 ] && options+=(-o Dpkg::Options::=--force-unsafe-io)
  # Through env, since sudo drops the caller's environment.
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install "${options[@]}" "${missing[@]}"
fi
# The comma locale the caption test runs under (the locales package holds its definition).
if [[ -z ${OPTIONS[--run]:-} ]] && ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "setup.sh: generating the de_DE.UTF-8 locale"
  $([ "$(id -u)" -eq 0 ] || echo sudo) localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi
