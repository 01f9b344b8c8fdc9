#!/usr/bin/env bash
# The sanitizer build of the real program in a private X server: a minimise and restore, three
# resizes (one to the largest size X allows, far beyond the window's bound, where an overflowed
# size would reach an allocation), then Escape. LeakSanitizer checks the heap as the program ends; any leak it reports
# beyond the suppressed ones of system libraries fails the test.
# Usage: leak_e2e.sh PROGRAM
set -u
HERE=$(dirname "$(readlink -f "$0")")
PROGRAM=$(readlink -f "${1:?program}")
# shellcheck source=x_session.sh
source "$HERE/x_session.sh"
# shellcheck source=window_checks.sh
source "$HERE/window_checks.sh"

MIN_RATE=5
# The leak check at exit walks the whole heap of an instrumented program.
EXIT_DEADLINE_S=30

# Leak detection is asked for explicitly, since a program may turn it off in its built-in
# defaults; options already in the environment are kept (the suppressions come with x_session.sh).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
# The program presents through the window surface; should that fail it falls back on a renderer,
# and a GL one would load Mesa's driver, which SDL unloads again before the check runs: what the
# driver still held then shows as leaked from "<unknown module>", where no suppression can name it.
# SDL's software renderer keeps the driver out of that fallback.
export SDL_RENDER_DRIVER=software

expect_instrumented() {
  nm -D "$PROGRAM" 2>/dev/null | grep -q __asan_init ||
    fail "$PROGRAM is not built with AddressSanitizer"
}

# WINDOW's caption moves on from its current text to a rate.
expect_drawing() {
  local window=$1 before
  before=$(window_name "$window")
  wait_until 5 caption_differs "$window" "$before" || fail "caption stays \"$before\" $2"
  is_rate_caption "$(window_name "$window")" || fail "caption \"$(window_name "$window")\" $2"
}

minimise_and_restore() {
  xdotool windowminimize "$1"
  wait_until 5 window_unmapped "$1" || fail "the window was not minimised"
  xdotool windowmap "$1"
  wait_until 5 window_viewable "$1" || fail "the window was not restored"
  expect_drawing "$1" "after restore"
  step "minimised and restored"
}

resize_to() {
  xdotool windowsize "$1" "$2" "$3"
  wait_until 5 client_area_is "$@" || fail "the window was not resized to $2x$3"
  expect_drawing "$1" "at $2x$3"
  step "drawing at $2x$3"
}

expect_no_leak_report() {
  if grep -q "ERROR: LeakSanitizer" "$E2E_WORK/app.err"; then
    fail "leaks reported:
$(sed -n '/ERROR: LeakSanitizer/,$p' "$E2E_WORK/app.err")"
  fi
  [[ $APP_STATUS == 0 ]] ||
    fail "the program ended with status $APP_STATUS: $(tail -n 40 "$E2E_WORK/app.err")"
  step "no leak reported, status 0"
}

require_tools Xvfb twm xdotool xwininfo setsid nm
expect_instrumented
start_x_server
start_window_manager
mkdir -p "$E2E_WORK/cwd"
start_app "$E2E_WORK/cwd" "$PROGRAM"
WINDOW=$(find_app_window) || exit 1
wait_until 5 window_viewable "$WINDOW" || fail "the window was never shown"
wait_until 5 caption_rate_above "$WINDOW" "$MIN_RATE" ||
  fail "caption \"$(window_name "$WINDOW")\" is no rate above $MIN_RATE"
minimise_and_restore "$WINDOW"
resize_to "$WINDOW" 3 2
resize_to "$WINDOW" 32767 32767
resize_to "$WINDOW" 640 480
sleep 1 # frames at the new size
press_escape "$WINDOW"
await_app_exit "$EXIT_DEADLINE_S"
expect_no_leak_report
echo "PASS: no leaks"
