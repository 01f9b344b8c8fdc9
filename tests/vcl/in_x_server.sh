#!/usr/bin/env bash
# Runs one command with SDL on a private Xvfb of its own: in_x_server.sh COMMAND [ARGUMENT...].
# Exits 77 (skipped) where Xvfb is not installed.
set -u
command -v Xvfb >/dev/null || { echo "Xvfb not installed" >&2; exit 77; }
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(cat "$work/display") SDL_VIDEODRIVER=x11 "$@"
