#!/usr/bin/env bash
# The real program in a private X server with a runtime library it must not load.
# Usage: loader_e2e.sh SCENARIO PROGRAM RUNTIME_LIBRARY PROBE_LIBRARY
#   cut-1000, cut-4096, cut-half  the runtime beside the program cut to that size
#   current-directory             no runtime beside the program; a library named like it in the
#                                 current directory, reachable only through LD_LIBRARY_PATH=.
# Each ends like a missing runtime: the "InitD3D" box, then the "Render" box, the window stays
# open, and Escape ends the program with status 0. The probe leaves a marker file if opened.
set -u
HERE=$(dirname "$(readlink -f "$0")")
SCENARIO=${1:?scenario}
PROGRAM=$(readlink -f "${2:?program}")
RUNTIME=$(readlink -f "${3:?runtime library}")
PROBE=$(readlink -f "${4:?probe library}")
# shellcheck source=x_session.sh
source "$HERE/x_session.sh"
# shellcheck source=window_checks.sh
source "$HERE/window_checks.sh"

# expect_box TITLE: the box appears, shows the text for E_FAIL and goes with Return.
expect_box() {
  local title=$1 box
  wait_until 5 box_shown "$title" || fail "no \"$title\" box"
  box=$(box_window "$title")
  expect_box_text "$box"
  dismiss_box "$box"
  wait_until 5 box_gone "$title" || fail "\"$title\" box stays"
  step "\"$title\" box shown and dismissed"
}

expect_reports_then_escape() {
  local window
  window=$(find_app_window) || exit 1
  expect_box InitD3D
  wait_until 5 window_viewable "$window" || fail "the window was never shown"
  expect_box Render
  app_running || fail "the program ended after the reports"
  press_escape "$window"
  await_app_exit 5
  [[ $APP_STATUS == 0 ]] || fail "the program ended with status $APP_STATUS"
  step "Escape ended the program with status 0"
}

MARKER="$E2E_WORK/probe-opened"
ALONE="$E2E_WORK/alone"
mkdir -p "$ALONE" "$E2E_WORK/cwd"
cp "$PROGRAM" "$ALONE/"
ALONE_PROGRAM="$ALONE/$(basename "$PROGRAM")"

require_tools Xvfb xdotool xwininfo import convert gocr setsid
start_x_server
case $SCENARIO in
  cut-1000 | cut-4096 | cut-half)
    size=${SCENARIO#cut-}
    [[ $size == half ]] && size=$(($(stat -c %s "$RUNTIME") / 2))
    head -c "$size" "$RUNTIME" >"$ALONE/libd3d8.so"
    step "libd3d8.so beside the program cut to $size bytes"
    start_app "$E2E_WORK/cwd" "$ALONE_PROGRAM"
    expect_reports_then_escape
    ;;
  current-directory)
    cp "$PROBE" "$E2E_WORK/cwd/libd3d8.so"
    LD_LIBRARY_PATH=".::../cwd" LOADER_PROBE_MARKER="$MARKER" start_app "$E2E_WORK/cwd" "$ALONE_PROGRAM"
    expect_reports_then_escape
    [[ ! -e $MARKER ]] || fail "the library in the current directory was opened"
    step "the library in the current directory was never opened"
    ;;
  *) fail "unknown scenario $SCENARIO" ;;
esac
echo "PASS: $SCENARIO"
