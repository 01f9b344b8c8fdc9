#!/usr/bin/env bash
# End-to-end checks of the real program in a private X server.
# Usage: e2e.sh SCENARIO PROGRAM RUNTIME_LIBRARY
#   window           caption, size, placement, picture and Escape, with no window manager
#   minimise         minimise freezes the caption and restore brings new rates, under twm
#   missing-runtime  without the runtime library: the two error boxes, the window's own colour,
#                    then Escape
#   huge-window      resized far beyond the framework's bound: no crash, drawing again after
#   footprint        resident size, threads and libraries of the running program
#   signals          SIGTERM and SIGINT end the program with status 0, a message box up or not
#   boxes-over-window  under twm: boxes transient for the window, centred over it, on screen,
#                    above it; the window answers Escape afterwards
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

scenario_window() {
  start_x_server
  start_built_app
  local window
  window=$(find_app_window) || exit 1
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
  window=$(find_app_window) || exit 1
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
  start_app_without_runtime
  local window
  window=$(find_app_window) || exit 1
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
  expect_client_colour "$window"
  expect_clean_exit_on_escape "$window"
}

# Sizes beyond the bound of 16384 a side, up to the largest X allows. Without a window manager
# nothing keeps the window to the size it asks for, so these reach the program.
HUGE_SIZES=(32767x32767 32767x1 1x32767 20000x20000)

scenario_huge_window() {
  start_x_server
  start_built_app
  local window size before
  window=$(find_app_window) || exit 1
  wait_until 5 window_viewable "$window" || fail "the window was never shown"
  xprop -id "$window" WM_NORMAL_HINTS | grep -q "maximum size: 16384 by 16384" ||
    fail "the window asks for no maximum size of 16384 x 16384: $(xprop -id "$window" WM_NORMAL_HINTS)"
  expect_rate_captions "$window"
  for size in "${HUGE_SIZES[@]}"; do
    xdotool windowsize "$window" "${size%x*}" "${size#*x}"
    wait_until 5 client_area_is "$window" "${size%x*}" "${size#*x}" ||
      fail "the window was not resized to $size"
    before=$(window_name "$window")
    wait_until 5 caption_differs "$window" "$before" || fail "caption stays \"$before\" at $size"
    app_running || fail "the program ended at $size"
    step "still running at $size: \"$(window_name "$window")\""
  done
  xdotool windowsize "$window" 400 400
  wait_until 5 client_area_is "$window" 400 400 || fail "the window was not resized back"
  sleep 0.1 # a frame at the new size
  expect_picture "$window"
  step "the scene again at 400x400"
  expect_clean_exit_on_escape "$window"
}

scenario_footprint() {
  start_x_server
  start_built_app
  local window
  window=$(find_app_window) || exit 1
  wait_until 5 window_viewable "$window" || fail "the window was never shown"
  expect_rate_captions "$window"
  sleep 1 # well into the frame loop
  expect_footprint
  expect_clean_exit_on_escape "$window"
}

# The status the program ends with on SIGNAL while it draws, with no box up.
status_without_box() {
  start_built_app
  local window
  window=$(find_app_window) || exit 1
  wait_until 5 caption_rate_above "$window" "$MIN_RATE" || fail "no rate before SIG$1"
  kill -s "$1" "$APP_PID"
  await_app_exit 5
  echo "$APP_STATUS" >"$E2E_WORK/status"
}

# expect_ended_by_under SIGNAL WANT BOX: with the BOX box still up, SIGNAL ends the program, with
# status WANT, at once. (A box already gone would let the signal reach the message loop instead.)
expect_ended_by_under() {
  box_shown "$3" || fail "the \"$3\" box went before SIG$1"
  kill -s "$1" "$APP_PID"
  await_app_exit 3
  [[ $APP_STATUS == "$2" ]] ||
    fail "SIG$1 under the \"$3\" box ended the program with status $APP_STATUS, not $2"
  step "SIG$1 under the \"$3\" box: status $APP_STATUS"
}

scenario_signals() {
  start_x_server
  local signal want
  for signal in TERM INT; do
    status_without_box "$signal"
    want=$(cat "$E2E_WORK/status")
    [[ $want == 0 ]] || fail "SIG$signal while drawing ended the program with status $want, not 0"
    step "SIG$signal while drawing: status $want"
    start_app_without_runtime
    wait_until 5 box_shown InitD3D ||
      fail "no \"InitD3D\" box (program $(app_running && echo running || echo ended): $(cat "$E2E_WORK/app.err"))"
    expect_ended_by_under "$signal" "$want" InitD3D
    start_app_without_runtime
    wait_until 5 box_shown InitD3D || fail "no \"InitD3D\" box"
    dismiss_box "$(box_window InitD3D)"
    wait_until 5 box_shown Render || fail "no \"Render\" box"
    expect_ended_by_under "$signal" "$want" Render
    if box_shown InitD3D || box_shown Render; then fail "a box outlived the program"; fi
  done
}

# xwininfo lists the root's children from the top of the stack down.
stacked_above() {
  local upper lower id
  upper=$(($(top_level "$1")))
  lower=$(($(top_level "$2")))
  while read -r id; do
    (($(printf '%d' "$id") == upper)) && return 0
    (($(printf '%d' "$id") == lower)) && return 1
  done < <(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }')
  return 1
}

# expect_box_over TITLE WINDOW: the box is transient for WINDOW, centred over it (give or take
# the window manager's border), entirely on the 1024 x 768 screen and above WINDOW.
expect_box_over() {
  local title=$1 window=$2 box bx by bw bh wx wy ww wh
  box=$(box_window "$title")
  xprop -id "$box" WM_TRANSIENT_FOR | grep -q "# $(printf '0x%x' "$window")\$" ||
    fail "\"$title\" box is not transient for the window: $(xprop -id "$box" WM_TRANSIENT_FOR)"
  bx=$(window_info "$box" "Absolute upper-left X") by=$(window_info "$box" "Absolute upper-left Y")
  bw=$(window_info "$box" Width) bh=$(window_info "$box" Height)
  wx=$(window_info "$window" "Absolute upper-left X") wy=$(window_info "$window" "Absolute upper-left Y")
  ww=$(window_info "$window" Width) wh=$(window_info "$window" Height)
  local dx=$(((2 * bx + bw) - (2 * wx + ww))) dy=$(((2 * by + bh) - (2 * wy + wh)))
  ((dx >= -8 && dx <= 8 && dy >= -8 && dy <= 8)) ||
    fail "\"$title\" box ${bw}x$bh at $bx,$by is not centred over the window ${ww}x$wh at $wx,$wy"
  ((bx >= 0 && by >= 0 && bx + bw <= 1024 && by + bh <= 768)) ||
    fail "\"$title\" box ${bw}x$bh at $bx,$by is not entirely on the 1024x768 screen"
  if window_viewable "$window"; then
    stacked_above "$box" "$window" || fail "\"$title\" box is behind the window"
  fi
  step "\"$title\" box ${bw}x$bh at $bx,$by over the window ${ww}x$wh at $wx,$wy"
}

scenario_boxes_over_window() {
  start_x_server
  start_window_manager
  start_app_without_runtime
  local window
  window=$(find_app_window) || exit 1
  wait_until 5 box_shown InitD3D || fail "no \"InitD3D\" box"
  expect_box_over InitD3D "$window"
  dismiss_box "$(box_window InitD3D)"
  wait_until 5 box_gone InitD3D || fail "\"InitD3D\" box stays"
  wait_until 5 window_viewable "$window" || fail "the window was never shown"
  # A click on the window, as a user gives it, raises it under the window manager.
  xdotool mousemove --window "$window" 10 10 click 1
  wait_until 5 box_shown Render || fail "no \"Render\" box"
  expect_box_over Render "$window"
  xdotool windowraise "$window"
  sleep 0.2
  stacked_above "$(box_window Render)" "$window" || fail "the window was raised over its box"
  dismiss_box "$(box_window Render)"
  wait_until 5 box_gone Render || fail "\"Render\" box stays"
  expect_clean_exit_on_escape "$window"
}

require_tools Xvfb twm xdotool xwininfo xprop import convert gocr setsid
case $SCENARIO in
  window) scenario_window ;;
  minimise) scenario_minimise ;;
  missing-runtime) scenario_missing_runtime ;;
  huge-window) scenario_huge_window ;;
  footprint) scenario_footprint ;;
  signals) scenario_signals ;;
  boxes-over-window) scenario_boxes_over_window ;;
  *) fail "unknown scenario $SCENARIO" ;;
esac
echo "PASS: $SCENARIO"
