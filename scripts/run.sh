#!/usr/bin/env bash
# Installs what the program needs, builds the program and its runtime into build-run/ (no
# tests, no benchmarks) and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
  cat <<USAGE
usage: scripts/run.sh
Installs the Debian packages the program needs (compiler, CMake, Ninja, pkg-config and the
SDL2, libpng and Highway development packages), builds the program and its runtime into
build-run/ and starts build-run/bin/Project1.
Needs a display (DISPLAY or WAYLAND_DISPLAY); without one, it says how to use the headless
renderer render_frames instead. Tests and benchmarks come with scripts/test.sh.
USAGE
}

# shellcheck source=SCRIPTDIR/lib/args.sh
source "$root/scripts/lib/args.sh"
parse_args "" 0 "$@"

# An X display is reachable when its socket is there: a file or abstract socket for a local
# display, a listening port for a remote one (ssh -X gives localhost:10 and up).
x_display_reachable() {
  local name=${DISPLAY#unix} host number
  host=${name%%:*}
  number=${name#*:}
  number=${number%%.*}
  [[ $number =~ ^[0-9]+$ ]] || return 1
  if [[ -z $host ]]; then
    [[ -S /tmp/.X11-unix/X$number ]] ||
      grep -q " @/tmp/.X11-unix/X$number\$" /proc/net/unix 2>/dev/null
  else
    timeout 2 bash -c 'exec 3<>"/dev/tcp/$1/$2"' _ "$host" $((6000 + number)) 2>/dev/null
  fi
}

wayland_display_reachable() {
  local socket=$WAYLAND_DISPLAY
  [[ $socket == /* ]] || socket=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$socket
  [[ -S $socket ]]
}

no_display() {
  cat >&2 <<MESSAGE
run.sh: $1
The program opens a window, so it needs a graphical session. Either
  - start it from a terminal inside your desktop session (or over ssh -X / ssh -Y), or
  - run it in a virtual X server: xvfb-run -a ./scripts/run.sh (Debian package xvfb), or
  - draw frames with no display at all, with the headless renderer (it prints the rate and
    writes the last frame as a PNG):
      ./scripts/setup.sh --run && ./scripts/build.sh run render_frames
      build-run/bin/render_frames --frames 100 --screenshot frame.png
MESSAGE
  exit 1
}

if [[ -n ${WAYLAND_DISPLAY:-} ]] && wayland_display_reachable; then
  :
elif [[ -n ${DISPLAY:-} ]]; then
  x_display_reachable || no_display "the display DISPLAY=$DISPLAY does not answer."
elif [[ -n ${WAYLAND_DISPLAY:-} ]]; then
  no_display "the display WAYLAND_DISPLAY=$WAYLAND_DISPLAY does not answer."
else
  no_display "there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)."
fi

"$root/scripts/setup.sh" --run
"$root/scripts/build.sh" run Project1
exec "$root/build-run/bin/Project1"
