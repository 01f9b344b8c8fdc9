#!/usr/bin/env bash
# Runs one command with SDL on a private weston of its own, as a native Wayland client: weston's
# X11 backend draws into a private Xvfb (DISPLAY names it, for reading the screen back).
# in_weston.sh COMMAND [ARGUMENT...]. Exits 77 (skipped) where Xvfb, weston or xdotool is not
# installed, except under CI (CI=true), where it fails.
set -u
for tool in Xvfb weston xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool not installed" >&2
    [[ ${CI:-} == true ]] && exit 1
    exit 77
  fi
done
work=$(mktemp -d)
xvfb="" weston="" command=""
# The command goes first: left behind, it would outlive its compositor.
cleanup() {
  [[ -n $command ]] && kill -KILL "$command" 2>/dev/null && wait "$command" 2>/dev/null
  [[ -n $weston ]] && kill "$weston" 2>/dev/null && wait "$weston" 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(cat "$work/display")"
export DISPLAY
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket="litroom-vcl-$$"
printf '[shell]\nlocking=false\n' >"$work/weston.ini"
weston --backend=x11-backend.so --use-pixman --socket="$socket" --width=1024 --height=768 \
  --idle-time=0 --config="$work/weston.ini" --log="$work/weston.log" >/dev/null 2>&1 &
weston=$!
# The shell places windows and is started last.
for _ in $(seq 300); do
  [[ -S $XDG_RUNTIME_DIR/$socket ]] && grep -q weston-desktop-shell "$work/weston.log" 2>/dev/null && break
  sleep 0.05
done
[[ -S $XDG_RUNTIME_DIR/$socket ]] || { echo "weston did not start: $(tail -n 5 "$work/weston.log")" >&2; exit 1; }
# weston draws its pointer over the windows it places; it is kept in the corner over the panel.
xdotool mousemove_relative -- -4000 -4000
# SDL's decoration library finds no plugin, installed or not, so every run draws the same.
mkdir "$work/no-decoration-plugins"
# Waited for in the background, so that a signal ending this script runs the cleanup at once.
LIBDECOR_PLUGIN_DIR="$work/no-decoration-plugins" WAYLAND_DISPLAY=$socket SDL_VIDEODRIVER=wayland "$@" &
command=$!
wait "$command"
status=$?
command=""
exit "$status"
