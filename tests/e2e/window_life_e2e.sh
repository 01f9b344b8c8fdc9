#!/usr/bin/env bash
# End-to-end checks of the message boxes and the main window's life in a private X server.
# Usage: window_life_e2e.sh SCENARIO WINDOW_MANAGER PROGRAM RUNTIME_LIBRARY DESTROY_WINDOW
#   WINDOW_MANAGER is "none" or "twm".
#   focus-back   the two start-up boxes, each titled in its properties and its body, dismissed
#                by keys typed to whatever has the focus; Escape typed the same way then ends
#                the program: the focus came back to the window
#   fast-keys    Return typed or held down 0.05 s after the first box appeared: the second box
#                still shows and stays until a key is pressed for it
#   top-level    the main window is an ordinary top-level window with the packaged icon
#   storm        unmapped and mapped again and again: the program lives on, or ends with status 0
#                where the window manager destroyed its window; the X server's end ends it at
#                once
#   destroyed    the window destroyed by another client while drawing, minimised, hidden under
#                the first box and under the second: the program ends at once, status 0
#   signals      SIGTERM and SIGINT while minimised: status 0
set -u
HERE=$(dirname "$(readlink -f "$0")")
SCENARIO=${1:?scenario}
WINDOW_MANAGER=${2:?window manager}
PROGRAM=$(readlink -f "${3:?program}")
RUNTIME=$(readlink -f "${4:?runtime library}")
DESTROY_WINDOW=$(readlink -f "${5:?destroy_window}")
# shellcheck source=x_session.sh
source "$HERE/x_session.sh"
# shellcheck source=window_checks.sh
source "$HERE/window_checks.sh"

start_session() {
  start_x_server
  case $WINDOW_MANAGER in
    none) ;;
    twm) start_window_manager ;;
    *) fail "unknown window manager $WINDOW_MANAGER" ;;
  esac
}

# A key typed as a user types it: to whatever window has the focus, pressed and released
# through the server.
type_key() { xdotool key "$1"; }

expect_status() {
  [[ $APP_STATUS == "$1" ]] ||
    fail "$2: the program ended with status $APP_STATUS, not $1: $(tail -n 8 "$E2E_WORK/app.err" | tr "\n" " ")"
}

# expect_titled_box TITLE TEXT: the box names its step in WM_NAME and _NET_WM_NAME alike and in
# its body, above the text (read back from its picture).
expect_titled_box() {
  local title=$1 box picture="$E2E_WORK/titled.png" text property
  box=$(box_window "$title")
  for property in WM_NAME _NET_WM_NAME; do
    xprop -id "$box" "$property" | grep -qF "= \"$title\"" ||
      fail "\"$title\" box: $(xprop -id "$box" "$property")"
  done
  import -window "$box" "$picture" || fail "no screenshot of the \"$title\" box"
  convert "$picture" -scale 300% -colorspace Gray -negate "$E2E_WORK/titled.pnm"
  text=$(gocr "$E2E_WORK/titled.pnm" 2>/dev/null | tr '\n' ' ')
  [[ $text == *"$2"*"undetermined error"* ]] || fail "\"$title\" box reads \"$text\""
}

scenario_focus_back() {
  start_session
  # The pointer rests away from the window, as over the terminal the program was started from:
  # a window manager that gives the focus to what is under the pointer gives it to nobody.
  xdotool mousemove 5 5
  start_app_without_runtime
  local window title
  window=$(find_app_window) || exit 1
  # What OCR reads reliably of each title in the fixed font (it misses the D of D3D).
  declare -A readable=([InitD3D]=Init [Render]=Render)
  for title in InitD3D Render; do
    wait_until 5 box_shown "$title" || fail "no \"$title\" box"
    expect_titled_box "$title" "${readable[$title]}"
    type_key Return
    wait_until 2 box_gone "$title" || fail "Return typed under the \"$title\" box did not reach it"
    step "\"$title\" box titled, and dismissed by a typed Return"
  done
  wait_until 5 window_viewable "$window" || fail "the window is not shown"
  sleep 0.3 # longer than SDL takes to note a focus change
  type_key Escape
  wait_until 3 app_ended || fail "Escape typed after the boxes did not reach the window"
  await_app_exit 1
  expect_status 0 "Escape after the boxes"
  step "Escape typed after the boxes ended the program with status 0"
}

# Return 0.05 s after the first box appeared, either typed (pressed and released at once) or
# held down past the server's repeat delay: either way the second box shows and waits for a key
# of its own. A held key repeats, and its repeats and its release must not count.
scenario_fast_keys() {
  start_session
  local round style
  for round in 1 2 3 4; do
    style=$([[ $((round % 2)) == 1 ]] && echo held || echo typed)
    start_app_without_runtime
    wait_until 5 box_shown InitD3D || fail "no \"InitD3D\" box"
    sleep 0.05
    if [[ $style == held ]]; then xdotool keydown Return; else type_key Return; fi
    wait_until 3 box_gone InitD3D || fail "round $round: Return did not dismiss the \"InitD3D\" box"
    wait_until 5 box_shown Render || fail "round $round: the \"Render\" box never showed"
    sleep 1.2
    box_shown Render || fail "round $round: Return $style for the box before dismissed \"Render\""
    if [[ $style == held ]]; then
      xdotool keyup Return
      sleep 0.3
      box_shown Render || fail "round $round: the release of Return dismissed \"Render\""
    fi
    type_key Return
    wait_until 3 box_gone Render || fail "round $round: a fresh Return did not dismiss \"Render\""
    type_key Escape
    await_app_exit 3
    expect_status 0 "round $round"
    step "round $round, Return $style: the second box waited for a key of its own"
  done
}

# The icon as the window carries it (_NET_WM_ICON: width, height, then ARGB words, rows top
# down) holds the packaged picture: its corner beyond the rounded square is clear, and a point
# well inside each of its shapes (worked out from the shapes' coordinates in the picture) has
# that shape's colour, unblended.
ICON_POINTS=(
  "0 0 00000000"   # outside the rounded corner
  "3 24 ff3a3a3a"  # the square's rim
  "24 11 ffd8d8d8" # the upper face
  "10 24 ffbdbdbd" # the left face
  "38 24 ffa8a8a8" # the right face
  "24 37 ffe6e6e6" # the floor
  "20 20 ff8c8c8c" # the back wall
  "26 33 ff2f5fd0" # the cone
  "17 31 fff08a24" # the sphere
)
expect_packaged_icon() {
  local window=$1 point x y want got
  local -a words
  read -r -a words <<<"$(xprop -id "$window" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//' | tr -d ',')"
  [[ ${words[0]:-} == 48 && ${words[1]:-} == 48 && ${#words[@]} == $((2 + 48 * 48)) ]] ||
    fail "no 48 x 48 icon: $(xprop -id "$window" _NET_WM_ICON | head -c 200)"
  for point in "${ICON_POINTS[@]}"; do
    read -r x y want <<<"$point"
    got=$(printf '%08x' "${words[$((2 + y * 48 + x))]}")
    [[ $got == "$want" ]] || fail "icon pixel $x,$y is $got, not $want"
  done
  step "icon 48 x 48 with the packaged picture's colours"
}

scenario_top_level() {
  start_session
  start_built_app
  local window
  window=$(find_app_window) || exit 1
  wait_until 5 window_viewable "$window" || fail "the window was never shown"
  xprop -id "$window" WM_TRANSIENT_FOR | grep -q "not found" ||
    fail "the main window is transient: $(xprop -id "$window" WM_TRANSIENT_FOR)"
  if [[ $WINDOW_MANAGER == twm ]]; then
    # twm frames an ordinary window with a title bar: its frame is taller than the window.
    local frame
    frame=$(top_level "$window")
    [[ $frame != "$window" ]] || fail "twm did not frame the window"
    (($(window_info "$frame" Height) > $(window_info "$window" Height) + 10)) ||
      fail "the window has no title bar: frame $(window_info "$frame" Height) high"
    step "twm frames the window with a title bar"
  fi
  expect_packaged_icon "$window"
  press_escape "$window"
  await_app_exit 5
  expect_status 0 "Escape"
}

# Unmapped and mapped again as fast as one client can ask: a window manager then destroys frames
# that events still on their way to the program name, and twm now and then destroys the window
# with its frame. Neither may end the program as a failure: it lives on with its window, or ends
# with status 0 because the window is gone.
scenario_storm() {
  start_session
  start_built_app
  local window
  local -a storm=()
  window=$(find_app_window) || exit 1
  wait_until 5 window_viewable "$window" || fail "the window was never shown"
  for _ in $(seq 300); do storm+=(windowunmap "$window" windowmap "$window"); done
  timeout 20 xdotool "${storm[@]}" 2>/dev/null
  (($? != 124)) || fail "the storm did not get through in 20 s (twm $(kill -0 "$TWM_PID" 2>/dev/null && echo running || echo gone), program $(app_running && echo running || echo ended))"
  sleep 0.5
  if timeout 10 xwininfo -id "$window" >/dev/null 2>&1; then
    app_running || { await_app_exit 1; expect_status "running" "after the storm"; }
    step "300 unmaps and maps: still running"
  else
    await_app_exit 3
    expect_status 0 "the window destroyed in the storm"
    step "300 unmaps and maps: the window manager destroyed the window, the program ended with status 0"
    start_built_app
    window=$(find_app_window) || exit 1
    wait_until 5 window_viewable "$window" || fail "the window was never shown"
  fi
  # The connection lost ends the program, promptly and as a failure.
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
  await_app_exit 3
  [[ $APP_STATUS != 0 ]] || fail "the program ended with status 0 when its display went"
  step "the display gone: the program ended with status $APP_STATUS"
}

# As a user minimises: the window manager iconifies the window; without one, it is unmapped.
minimise() {
  if [[ $WINDOW_MANAGER == twm ]]; then
    xdotool windowminimize "$1"
  else
    xdotool windowunmap "$1"
  fi
  wait_until 5 window_unmapped "$1" || fail "the window was not minimised"
}

destroy_app_window() {
  "$DESTROY_WINDOW" "$1" || fail "could not destroy window $1"
}

# expect_ended_by_destruction STATE WINDOW: the program ends at once with status 0 (the deadline
# allows for a machine busy with parallel builds).
expect_ended_by_destruction() {
  wait_until 5 app_ended || fail "$1: the program runs on without its window ($(xwininfo -id "$2" 2>&1 | head -n 2 | tr '\n' ' '))"
  await_app_exit 1
  expect_status 0 "$1"
  step "window destroyed $1: the program ended with status 0"
}

scenario_destroyed() {
  start_session
  local window
  start_built_app
  window=$(find_app_window) || exit 1
  wait_until 5 caption_rate_above "$window" 5 || fail "no rate"
  destroy_app_window "$window"
  expect_ended_by_destruction "while drawing" "$window"

  start_built_app
  window=$(find_app_window) || exit 1
  wait_until 5 window_viewable "$window" || fail "the window was never shown"
  minimise "$window"
  sleep 0.2
  destroy_app_window "$window"
  expect_ended_by_destruction "while minimised" "$window"

  start_app_without_runtime
  window=$(find_app_window) || exit 1
  wait_until 5 box_shown InitD3D || fail "no \"InitD3D\" box"
  destroy_app_window "$window"
  expect_ended_by_destruction "hidden under the first box" "$window"

  start_app_without_runtime
  window=$(find_app_window) || exit 1
  wait_until 5 box_shown InitD3D || fail "no \"InitD3D\" box"
  dismiss_box "$(box_window InitD3D)"
  wait_until 5 box_shown Render || fail "no \"Render\" box"
  destroy_app_window "$window"
  expect_ended_by_destruction "under the second box" "$window"
}

scenario_signals() {
  start_session
  local signal window
  for signal in TERM INT; do
    start_built_app
    window=$(find_app_window) || exit 1
    wait_until 5 window_viewable "$window" || fail "the window was never shown"
    minimise "$window"
    sleep 0.2
    kill -s "$signal" "$APP_PID"
    await_app_exit 3
    expect_status 0 "SIG$signal while minimised"
    step "SIG$signal while minimised: status 0"
  done
}

require_tools Xvfb twm xdotool xwininfo xprop import convert gocr setsid
case $SCENARIO in
  focus-back) scenario_focus_back ;;
  fast-keys) scenario_fast_keys ;;
  top-level) scenario_top_level ;;
  storm) scenario_storm ;;
  destroyed) scenario_destroyed ;;
  signals) scenario_signals ;;
  *) fail "unknown scenario $SCENARIO" ;;
esac
echo "PASS: $SCENARIO under $WINDOW_MANAGER"
