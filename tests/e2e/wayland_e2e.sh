#!/usr/bin/env bash
# End-to-end checks of the real program as a native Wayland client, under weston (its X11
# backend inside a private Xvfb, which gives it a keyboard and a pointer).
# Usage: wayland_e2e.sh SCENARIO PROGRAM RUNTIME_LIBRARY TITLE_LOG_LIBRARY
#   window           the scene on weston's screen, rate captions, what the process holds (size,
#                    threads, no GL driver), then Escape
#   missing-runtime  without the runtime library: both reports (as boxes, and on standard error
#                    where no box can be shown), the window in its own colour, then Escape
#   signals          SIGTERM and SIGINT end the program alike with a box up or not, and the box goes
#   unseen           a compositor that stops drawing (weston's idle blanking) pauses the frames;
#                    they start again when it draws again
#   compositor-lost  weston killed (as a compositor that crashes ends) ends the program at once
#                    with status 1 and one line on standard error: with the window just made,
#                    while drawing, while unseen, while waiting for events, and under a box
# The caption is read as the program sends it (TITLE_LOG_LIBRARY, preloaded); boxes are a
# stand-in zenity that notes its title and stays up or goes as the scenario says.
set -u
HERE=$(dirname "$(readlink -f "$0")")
SCENARIO=${1:?scenario}
PROGRAM=$(readlink -f "${2:?program}")
RUNTIME=$(readlink -f "${3:?runtime library}")
TITLE_LOG_LIBRARY=$(readlink -f "${4:?title log library}")
# shellcheck source=x_session.sh
source "$HERE/x_session.sh"
# shellcheck source=window_checks.sh
source "$HERE/window_checks.sh"

MIN_RATE=5
WESTON_PID=""
TITLES="$E2E_WORK/titles"
BOXES="$E2E_WORK/boxes"

end_wayland_session() {
  stop_app
  if [[ -n $WESTON_PID ]]; then
    kill "$WESTON_PID" 2>/dev/null
    wait "$WESTON_PID" 2>/dev/null
  fi
  end_session
}
trap end_wayland_session EXIT

# weston on a socket of its own in a runtime directory of its own, drawn by its software
# renderer into an X window that covers the private X screen. IDLE_TIME (seconds, 0 for never)
# is when it blanks the screen and stops drawing.
start_weston() {
  local idle=${1:-0}
  export XDG_RUNTIME_DIR="$E2E_WORK/runtime"
  [[ -d $XDG_RUNTIME_DIR ]] || mkdir -m 700 "$XDG_RUNTIME_DIR"
  WAYLAND_SOCKET_NAME="litroom-e2e-$$"
  # The shell would lock the screen once idle and show no window until it is unlocked.
  printf '[shell]\nlocking=false\n' >"$E2E_WORK/weston.ini"
  weston --backend=x11-backend.so --use-pixman --socket="$WAYLAND_SOCKET_NAME" --width=1024 \
    --height=768 --idle-time="$idle" --config="$E2E_WORK/weston.ini" --log="$E2E_WORK/weston.log" \
    >"$E2E_WORK/weston.out" 2>&1 &
  WESTON_PID=$!
  wait_until 15 weston_ready ||
    fail "weston did not start: $(tail -n 5 "$E2E_WORK/weston.log" "$E2E_WORK/weston.out" 2>/dev/null)"
  park_pointer
  step "weston on $WAYLAND_SOCKET_NAME"
}

# weston draws its pointer into the screen, over whatever window is under it, and places
# windows where it likes: the pointer is kept in the corner over the panel, where no window
# goes. (Moves relative to where it is, which weston follows however it reads them.)
park_pointer() { xdotool mousemove_relative -- -4000 -4000; }

# Input that wakes weston's screen, and leaves the pointer where it was.
nudge_pointer() { xdotool mousemove_relative -- 1 1 && xdotool mousemove_relative -- -1 -1; }

# The socket comes before the shell; windows are placed and given focus by the shell.
weston_ready() {
  kill -0 "$WESTON_PID" 2>/dev/null || fail "weston ended: $(tail -n 5 "$E2E_WORK/weston.log")"
  [[ -S $XDG_RUNTIME_DIR/$WAYLAND_SOCKET_NAME ]] &&
    grep -q "weston-desktop-shell" "$E2E_WORK/weston.log" 2>/dev/null
}

# A stand-in zenity, first on the program's PATH: notes each box's title in BOXES, then goes
# at once, unless its title is in HOLD (space-separated), where it stays up until it is ended.
# With FAIL given it fails as a zenity that cannot show its box does (status 255).
install_box_stand_in() {
  local hold=$1 status=0
  [[ ${2:-} == fail ]] && status=255
  mkdir -p "$E2E_WORK/boxbin"
  cat >"$E2E_WORK/boxbin/zenity" <<SCRIPT
#!/usr/bin/env bash
title=""
for argument; do [[ \$argument == --title=* ]] && title=\${argument#--title=}; done
echo "\$title \$\$" >>"$BOXES"
for held in $hold; do
  [[ \$held == "\$title" ]] && exec sleep 600
done
exit $status
SCRIPT
  chmod +x "$E2E_WORK/boxbin/zenity"
}

# start_wayland_app DIRECTORY PROGRAM [BOX_PATH]: as start_app, but a native Wayland client
# with no X display to fall back on, its titles logged, and BOX_PATH before PATH. SDL's
# decoration library finds no plugin, installed or not, so every run draws the same.
start_wayland_app() {
  # Emptied here, not only by the program's redirection, which comes later: a check right after
  # the start must not read the last run's.
  : >"$TITLES"
  : >"$E2E_WORK/app.err"
  mkdir -p "$E2E_WORK/no-decoration-plugins"
  (cd "$1" && exec env -u DISPLAY LC_ALL=C SDL_VIDEODRIVER=wayland WAYLAND_DISPLAY="$WAYLAND_SOCKET_NAME" \
    LIBDECOR_PLUGIN_DIR="$E2E_WORK/no-decoration-plugins" \
    LD_PRELOAD="$TITLE_LOG_LIBRARY" WAYLAND_TITLE_LOG="$TITLES" PATH="${3:+$3:}$PATH" \
    setsid "$2" >"$E2E_WORK/app.out" 2>"$E2E_WORK/app.err") &
  APP_PID=$!
  APP_SESSIONS+=("$APP_PID")
}

start_built_app_on_wayland() {
  [[ $(dirname "$RUNTIME") == "$(dirname "$PROGRAM")" ]] ||
    fail "the runtime library $RUNTIME is not beside $PROGRAM"
  mkdir -p "$E2E_WORK/cwd"
  start_wayland_app "$E2E_WORK/cwd" "$PROGRAM"
}

start_app_without_runtime_on_wayland() {
  mkdir -p "$E2E_WORK/alone"
  cp "$PROGRAM" "$E2E_WORK/alone/"
  start_wayland_app "$E2E_WORK/alone" "$E2E_WORK/alone/$(basename "$PROGRAM")" "${1:-}"
}

last_title() { tail -n 1 "$TITLES" 2>/dev/null; }
title_count() { wc -l <"$TITLES"; }

last_title_rate_above() {
  local caption
  caption=$(last_title)
  is_rate_caption "$caption" && awk -v r="$(caption_rate "$caption")" -v m="$1" 'BEGIN { exit !(r > m) }'
}

titles_grew_past() { (($(title_count) > $1)); }

expect_rate_titles() {
  wait_until 10 last_title_rate_above "$MIN_RATE" ||
    fail "caption \"$(last_title)\" is no rate above $MIN_RATE (program $(app_running && echo running || echo ended): $(cat "$E2E_WORK/app.err"))"
  local first count
  first=$(last_title)
  count=$(title_count)
  wait_until 5 titles_grew_past "$count" || fail "caption stays \"$first\""
  is_rate_caption "$(last_title)" || fail "caption \"$(last_title)\""
  step "captions \"$first\", then \"$(last_title)\""
}

# The screen as weston shows it, one "r g b" line per pixel of the 1024 x 768 screen.
screen_pixels() {
  local shot="$E2E_WORK/screen-$1.png"
  import -window root "$shot" 2>/dev/null || return 1
  convert "$shot" -depth 8 rgb:- | od -An -tu1 -v -w3
}

# The scene on screen: the blue cone and the orange sphere, each of hundreds of pixels (the
# desktop around them has neither colour).
scene_on_screen() {
  screen_pixels scene | awk "{ r = \$1; g = \$2; b = \$3 } $is_blue { blue++ } $is_orange { orange++ }
    END { exit !(blue >= 400 && orange >= 400) }"
}

# The form's colour over nearly all of the window's 400 x 400 client area (a pointer over it
# would hide a few hundred pixels).
client_colour_on_screen() {
  screen_pixels colour | awk '$1 == 240 && $2 == 240 && $3 == 240 { face++ } END { exit !(face >= 155000) }'
}

# Escape as a user types it: through the X server into weston (its window covers the X screen,
# so it has the X focus wherever the pointer is), which gives it to the focused window.
press_escape_on_wayland() { xdotool key Escape; }

expect_clean_exit_on_escape_on_wayland() {
  press_escape_on_wayland
  await_app_exit 5
  [[ $APP_STATUS == 0 ]] || fail "the program ended with status $APP_STATUS"
  step "Escape ended the program with status 0"
}

scenario_window() {
  start_x_server
  start_weston
  start_built_app_on_wayland
  expect_rate_titles
  wait_until 5 scene_on_screen || fail "the scene is not on weston's screen$(session_notes)"
  step "the scene is on weston's screen"
  expect_footprint
  expect_clean_exit_on_escape_on_wayland
}

# What the program wrote to standard error, less the notes of SDL's decoration library on
# finding no plugin to draw decorations with (the package recommends one).
program_errors() {
  grep -v -e "^Couldn't open plugin directory" -e "^No plugins found, falling back on no decorations" \
    "$E2E_WORK/app.err"
}

# What the program and weston said, for a failure's message.
session_notes() {
  echo "; the program $(app_running && echo runs || echo ended), wrote: $(program_errors | tail -n 5)"
  echo "weston's log ends: $(tail -n 5 "$E2E_WORK/weston.log")"
}

box_titles() { awk '{ print $1 }' "$BOXES" 2>/dev/null | tr '\n' ' '; }
boxes_were() { [[ $(box_titles) == "$1" ]]; }

scenario_missing_runtime() {
  start_x_server
  start_weston
  install_box_stand_in ""
  start_app_without_runtime_on_wayland "$E2E_WORK/boxbin"
  wait_until 5 boxes_were "InitD3D Render " || fail "boxes \"$(box_titles)\", not InitD3D then Render"
  step "boxes InitD3D, then Render"
  wait_until 5 client_colour_on_screen || fail "the window is not on screen in clBtnFace$(session_notes)"
  step "the window is on screen in clBtnFace"
  sleep "$FROZEN_FOR"
  app_running || fail "the program ended after the reports"
  [[ $(last_title) == frmD3D ]] || fail "caption \"$(last_title)\""
  [[ -z $(program_errors) ]] || fail "the program wrote: $(program_errors)"
  expect_clean_exit_on_escape_on_wayland

  # No box program, or one that cannot show its box: both reports on standard error, and the
  # window all the same.
  mkdir -p "$E2E_WORK/nobox"
  expect_reports_on_standard_error "$E2E_WORK/nobox" "without a box program"
  install_box_stand_in "" fail
  expect_reports_on_standard_error "$E2E_WORK/boxbin" "with a box program that fails"
}

expect_reports_on_standard_error() {
  start_app_without_runtime_on_wayland "$1"
  wait_until 5 grep -q "^Render: " "$E2E_WORK/app.err" ||
    fail "no \"Render\" report on standard error $2: $(cat "$E2E_WORK/app.err")"
  grep -q "^InitD3D: .*undetermined error" "$E2E_WORK/app.err" ||
    fail "no \"InitD3D\" report on standard error $2: $(cat "$E2E_WORK/app.err")"
  step "both reports on standard error $2"
  wait_until 5 client_colour_on_screen || fail "the window is not on screen in clBtnFace$(session_notes)"
  expect_clean_exit_on_escape_on_wayland
}

FROZEN_FOR=0.3

box_pid() { awk -v t="$1" '$1 == t { print $2 }' "$BOXES" 2>/dev/null | tail -n 1; }
box_up() { local pid; pid=$(box_pid "$1"); [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; }

# expect_ended_under SIGNAL WANT TITLE: with the TITLE box up, SIGNAL ends the program at once
# with status WANT, and the box goes with it.
expect_ended_under() {
  local pid
  wait_until 5 box_up "$3" || fail "no \"$3\" box (boxes: $(box_titles); $(cat "$E2E_WORK/app.err"))"
  pid=$(box_pid "$3")
  kill -s "$1" "$APP_PID"
  await_app_exit 3
  [[ $APP_STATUS == "$2" ]] ||
    fail "SIG$1 under the \"$3\" box ended the program with status $APP_STATUS, not $2"
  wait_until 3 eval "! kill -0 $pid 2>/dev/null" || fail "the \"$3\" box outlived the program"
  step "SIG$1 under the \"$3\" box: status $APP_STATUS, the box gone"
}

scenario_signals() {
  start_x_server
  start_weston
  local signal want
  for signal in TERM INT; do
    start_built_app_on_wayland
    wait_until 10 last_title_rate_above "$MIN_RATE" || fail "no rate before SIG$signal"
    kill -s "$signal" "$APP_PID"
    await_app_exit 5
    want=$APP_STATUS
    step "SIG$signal while drawing: status $want"
    : >"$BOXES"
    install_box_stand_in InitD3D
    start_app_without_runtime_on_wayland "$E2E_WORK/boxbin"
    expect_ended_under "$signal" "$want" InitD3D
    : >"$BOXES"
    install_box_stand_in Render
    start_app_without_runtime_on_wayland "$E2E_WORK/boxbin"
    expect_ended_under "$signal" "$want" Render
  done
}

titles_still_for() {
  local count
  count=$(title_count)
  sleep "$1"
  (($(title_count) == count))
}

# Input keeps weston's screen awake while the program starts, however slowly.
nudged_rate_above() {
  nudge_pointer
  last_title_rate_above "$1"
}

# weston blanks its screen after IDLE seconds without input and then draws nothing, so it
# answers no frame callback: the frames pause within the program's patience (1 s) and start
# again once input wakes the screen.
IDLE=2
scenario_unseen() {
  start_x_server
  start_weston "$IDLE"
  start_built_app_on_wayland
  wait_until 10 nudged_rate_above "$MIN_RATE" || fail "no rate above $MIN_RATE: \"$(last_title)\""
  step "caption \"$(last_title)\" with the screen awake"
  local started frozen
  nudge_pointer
  started=$(now_ms)
  wait_until $((IDLE + 10)) titles_still_for 0.5 || fail "captions went on while weston drew nothing"
  frozen=$(last_title)
  step "captions stopped at \"$frozen\" within $((($(now_ms) - started) / 100))00 ms of the last input"
  titles_still_for 1 || fail "caption went on from \"$frozen\" while weston drew nothing"
  nudge_pointer
  wait_until 5 last_title_rate_above "$MIN_RATE" ||
    fail "no rate after weston woke: \"$(last_title)\""
  local count
  count=$(title_count)
  wait_until 5 titles_grew_past "$count" || fail "caption stays \"$(last_title)\" after weston woke"
  step "rates again after weston woke: \"$(last_title)\""
  expect_clean_exit_on_escape_on_wayland
}

# SIGKILL, as a compositor that crashes ends: its socket stays behind, closed at its end.
kill_weston() {
  kill -KILL "$WESTON_PID"
  wait "$WESTON_PID" 2>/dev/null
  WESTON_PID=""
}

# expect_ended_by_lost_compositor WHEN: with weston killed, the program ends within a few
# seconds (the machine may be busy) with status 1, saying so in one line on standard error.
expect_ended_by_lost_compositor() {
  kill_weston
  await_app_exit 3
  [[ $APP_STATUS == 1 ]] || fail "weston killed $1: the program ended with status $APP_STATUS, not 1"
  local said
  said=$(program_errors)
  [[ $said == "Wayland connection to $WAYLAND_SOCKET_NAME broken ("*")." && $said != *$'\n'* ]] ||
    fail "weston killed $1: the program wrote \"$said\", not one line on the lost connection"
  step "weston killed $1: status 1, \"$said\""
}

has_caption() { [[ -s $TITLES ]]; }

scenario_compositor_lost() {
  start_x_server
  start_weston
  start_built_app_on_wayland
  wait_until 10 has_caption || fail "the window got no caption$(session_notes)"
  expect_ended_by_lost_compositor "with the window just made"

  start_weston
  start_built_app_on_wayland
  wait_until 10 last_title_rate_above "$MIN_RATE" || fail "no rate above $MIN_RATE: \"$(last_title)\""
  expect_ended_by_lost_compositor "while drawing"

  start_weston "$IDLE"
  start_built_app_on_wayland
  wait_until 10 nudged_rate_above "$MIN_RATE" || fail "no rate above $MIN_RATE: \"$(last_title)\""
  wait_until $((IDLE + 10)) titles_still_for 0.5 || fail "captions went on while weston drew nothing"
  expect_ended_by_lost_compositor "while unseen"

  # Without the runtime the program draws nothing after its reports: it waits for events.
  start_weston
  install_box_stand_in ""
  start_app_without_runtime_on_wayland "$E2E_WORK/boxbin"
  wait_until 5 client_colour_on_screen || fail "the window is not on screen in clBtnFace$(session_notes)"
  expect_ended_by_lost_compositor "while waiting for events"

  start_weston
  : >"$BOXES"
  install_box_stand_in InitD3D
  start_app_without_runtime_on_wayland "$E2E_WORK/boxbin"
  wait_until 5 box_up InitD3D || fail "no \"InitD3D\" box (boxes: $(box_titles); $(cat "$E2E_WORK/app.err"))"
  local box
  box=$(box_pid InitD3D)
  expect_ended_by_lost_compositor "under a box"
  wait_until 3 eval "! kill -0 $box 2>/dev/null" || fail "the box outlived the program"
}

require_tools Xvfb weston xdotool import convert setsid
case $SCENARIO in
  window) scenario_window ;;
  missing-runtime) scenario_missing_runtime ;;
  signals) scenario_signals ;;
  unseen) scenario_unseen ;;
  compositor-lost) scenario_compositor_lost ;;
  *) fail "unknown scenario $SCENARIO" ;;
esac
echo "PASS: $SCENARIO"
