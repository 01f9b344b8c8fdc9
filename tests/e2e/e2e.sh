#!/usr/bin/env bash
# End-to-end checks of the real program in a private X server.
# Usage: e2e.sh SCENARIO PROGRAM RUNTIME_LIBRARY
#   window           caption, size, placement, picture and Escape, with no window manager
#   minimise         minimise freezes the caption and restore brings new rates, under twm
#   missing-runtime  without the runtime library: the two error boxes, then Escape
set -u
HERE=$(dirname "$(readlink -f "$0")")
SCENARIO=${1:?scenario}
PROGRAM=$(readlink -f "${2:?program}")
RUNTIME=$(readlink -f "${3:?runtime library}")
# shellcheck source=x_session.sh
source "$HERE/x_session.sh"
# shellcheck source=window_checks.sh
source "$HERE/window_checks.sh"

# The rate in a caption must beat this; the real rate depends on the machine.
MIN_RATE=5

expect_rate_captions() {
  local window=$1 first
  first=$(window_name "$window")
  [[ $first == frmD3D ]] || is_rate_caption "$first" || fail "first caption \"$first\""
  wait_until 5 caption_rate_above "$window" "$MIN_RATE" ||
    fail "caption \"$(window_name "$window")\" is no rate above $MIN_RATE"
  first=$(window_name "$window")
  wait_until 5 caption_differs "$window" "$first" || fail "caption stays \"$first\""
  is_rate_caption "$(window_name "$window")" || fail "caption \"$(window_name "$window")\""
  step "captions \"$first\", then \"$(window_name "$window")\""
}

expect_clean_exit_on_escape() {
  press_escape "$1"
  await_app_exit 5
  [[ $APP_STATUS == 0 ]] || fail "the program ended with status $APP_STATUS"
  step "Escape ended the program with status 0"
}

# The program as it is built: the runtime library sits beside it.
start_built_app() {
  [[ $(dirname "$RUNTIME") == "$(dirname "$PROGRAM")" ]] ||
    fail "the runtime library $RUNTIME is not beside $PROGRAM"
  mkdir -p "$E2E_WORK/cwd"
  start_app "$E2E_WORK/cwd" "$PROGRAM"
}

scenario_window() {
  start_x_server
  start_built_app
  local window
  window=$(find_app_window)
  wait_until 5 window_viewable "$window" || fail "the window was never shown"
  expect_rate_captions "$window"
  expect_client_area "$window" 400 400
  expect_centred "$window"
  expect_picture "$window"
  expect_clean_exit_on_escape "$window"
}

# Time enough for many caption refreshes at 16 ms each.
FROZEN_FOR=0.3

scenario_minimise() {
  start_x_server
  start_window_manager
  start_built_app
  local window frozen
  window=$(find_app_window)
  wait_until 5 window_viewable "$window" || fail "the window was never shown"
  expect_rate_captions "$window"
  xdotool windowminimize "$window"
  wait_until 5 window_unmapped "$window" || fail "the window was not minimised"
  sleep 0.05 # a frame already under way may still refresh the caption once
  frozen=$(window_name "$window")
  sleep "$FROZEN_FOR"
  [[ $(window_name "$window") == "$frozen" ]] ||
    fail "caption went on from \"$frozen\" to \"$(window_name "$window")\" while minimised"
  step "caption frozen at \"$frozen\" while minimised"
  xdotool windowmap "$window"
  wait_until 5 window_viewable "$window" || fail "the window was not restored"
  # The first rate after a restore spans the time minimised, so it is low; later ones are not.
  wait_until 5 caption_differs "$window" "$frozen" || fail "caption stays \"$frozen\" after restore"
  wait_until 5 caption_rate_above "$window" "$MIN_RATE" ||
    fail "no rate above $MIN_RATE after restore: \"$(window_name "$window")\""
  step "rates again after restore: \"$(window_name "$window")\""
  expect_clean_exit_on_escape "$window"
}

# expect_box TITLE: the box appears alone, shows the text for E_FAIL and goes with Return.
expect_box() {
  local title=$1 box other
  wait_until 5 box_shown "$title" || fail "no \"$title\" box"
  for other in InitD3D Render; do
    [[ $other == "$title" ]] || ! box_shown "$other" || fail "\"$other\" box beside \"$title\""
  done
  box=$(box_window "$title")
  expect_box_text "$box"
  dismiss_box "$box"
  wait_until 5 box_gone "$title" || fail "\"$title\" box stays"
  step "\"$title\" box shown and dismissed"
}

scenario_missing_runtime() {
  start_x_server
  mkdir -p "$E2E_WORK/alone"
  cp "$PROGRAM" "$E2E_WORK/alone/"
  start_app "$E2E_WORK/alone" "$E2E_WORK/alone/$(basename "$PROGRAM")"
  local window
  window=$(find_app_window)
  # The first report comes while the window is being created, before it is shown.
  wait_until 5 box_shown InitD3D || fail "no \"InitD3D\" box"
  window_unmapped "$window" || fail "the window was shown before the \"InitD3D\" report"
  expect_box InitD3D
  wait_until 5 window_viewable "$window" || fail "the window was never shown"
  expect_box Render
  [[ $(window_name "$window") == frmD3D ]] || fail "caption \"$(window_name "$window")\""
  sleep "$FROZEN_FOR"
  app_running || fail "the program ended after the reports"
  if box_shown Render || box_shown InitD3D; then fail "another box appeared"; fi
  window_viewable "$window" || fail "the window closed after the reports"
  [[ ! -s $E2E_WORK/app.err ]] || fail "the program wrote: $(cat "$E2E_WORK/app.err")"
  step "the window stays open with its caption \"frmD3D\""
  expect_clean_exit_on_escape "$window"
}

require_tools Xvfb twm xdotool xwininfo import convert gocr setsid
case $SCENARIO in
  window) scenario_window ;;
  minimise) scenario_minimise ;;
  missing-runtime) scenario_missing_runtime ;;
  *) fail "unknown scenario $SCENARIO" ;;
esac
echo "PASS: $SCENARIO"
