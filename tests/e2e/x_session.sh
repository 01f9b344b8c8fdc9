# Sourced by the end-to-end scenarios: a private X server, an optional window manager, the
# program under test, and polling with deadlines. Every process started here is ended by its pid
# when the script exits.

E2E_WORK=$(mktemp -d)

# In the sanitizer build, the leaks of system libraries that LeakSanitizer would report at exit
# (and end the program with status 1 for) are suppressed; the program's own are not.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "${BASH_SOURCE[0]}")/lsan.supp:print_suppressions=0"
XVFB_PID=""
TWM_PID=""
APP_PID=""
APP_SESSIONS=()  # every program's session: the program leads one of its own

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

step() { echo "-- $*"; }

now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

# wait_until SECONDS COMMAND...: polls COMMAND every 50 ms until it succeeds; false at the deadline.
wait_until() {
  local deadline=$(($(now_ms) + $1 * 1000))
  shift
  until "$@"; do
    (($(now_ms) < deadline)) || return 1
    sleep 0.05
  done
}

# The program may sit in a message box; its whole process group goes with SIGKILL, so nothing it
# started outlives the test.
stop_app() {
  [[ -n $APP_PID ]] || return 0
  kill -KILL -- "-$APP_PID" 2>/dev/null || kill -KILL "$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  APP_PID=""
}

# What a program that ended by itself left behind (a box it started and did not end) goes when
# the script ends, however it ends.
end_app_sessions() {
  local stat fields session candidate
  for stat in /proc/[0-9]*/stat; do
    # The fields after the command name, which may hold spaces: state, ppid, pgrp, session.
    read -r fields <"$stat" 2>/dev/null || continue
    read -r _ _ _ session _ <<<"${fields##*) }"
    for candidate in "${APP_SESSIONS[@]}"; do
      if [[ $session == "$candidate" ]]; then
        kill -KILL "$(basename "$(dirname "$stat")")" 2>/dev/null
      fi
    done
  done
  APP_SESSIONS=()
}

end_session() {
  stop_app
  end_app_sessions
  if [[ -n $TWM_PID ]]; then
    kill "$TWM_PID" 2>/dev/null
    wait "$TWM_PID" 2>/dev/null
  fi
  if [[ -n $XVFB_PID ]]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  rm -rf "$E2E_WORK"
}
trap end_session EXIT

# A missing tool skips the test (exit 77), except under CI (CI=true), where every end-to-end
# test must run: there it fails.
require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      [[ ${CI:-} != true ]] || fail "$tool is not installed (CI=true: end-to-end tests may not be skipped)"
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
}

# Xvfb picks a free display itself and names it once it accepts connections.
start_x_server() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$E2E_WORK/display" \
    2>"$E2E_WORK/xvfb.log" &
  XVFB_PID=$!
  wait_until 10 test -s "$E2E_WORK/display" || fail "Xvfb did not start: $(cat "$E2E_WORK/xvfb.log")"
  DISPLAY=":$(head -n 1 "$E2E_WORK/display")"
  export DISPLAY
  step "X server on $DISPLAY"
}

# twm publishes nothing to poll for; it is ready well within half a second.
start_window_manager() {
  LC_ALL=C twm -display "$DISPLAY" -f "$(dirname "${BASH_SOURCE[0]}")/twmrc" 2>"$E2E_WORK/twm.log" &
  TWM_PID=$!
  sleep 0.5
  kill -0 "$TWM_PID" 2>/dev/null || fail "twm did not start: $(cat "$E2E_WORK/twm.log")"
}

# start_app DIRECTORY PROGRAM: runs PROGRAM from DIRECTORY as the leader of its own process
# group (the subshell is no group leader, so setsid execs in place and $! is the program).
start_app() {
  (cd "$1" && LC_ALL=C SDL_VIDEODRIVER=x11 exec setsid "$2" >"$E2E_WORK/app.out" \
    2>"$E2E_WORK/app.err") &
  APP_PID=$!
  APP_SESSIONS+=("$APP_PID")
}

app_running() {
  [[ -d /proc/$APP_PID ]] && [[ $(awk '{print $3}' "/proc/$APP_PID/stat" 2>/dev/null) != Z ]]
}

app_ended() { ! app_running; }

# Waits up to SECONDS for the program to end by itself; its exit status goes to APP_STATUS.
# (Only this shell can collect it, so this never runs in a command substitution.)
APP_STATUS=""
# shellcheck disable=SC2034 # APP_STATUS is read by the scenarios
await_app_exit() {
  wait_until "$1" app_ended || fail "the program did not end within $1 s"
  APP_STATUS=0
  wait "$APP_PID" || APP_STATUS=$?
  APP_PID=""
}

# The program's top-level window (SDL names it with the program's pid). Called in a command
# substitution, whose `fail` ends only the subshell: callers end the script with `|| exit 1`, as
# an empty id would send xwininfo to wait for a click. A loaded two-core machine can take
# seconds to start the program.
find_app_window() {
  local window
  window=$(timeout 15 xdotool search --sync --pid "$APP_PID" 2>/dev/null | head -n 1)
  [[ -n $window ]] || fail "no window of the program appeared"
  echo "$window"
}

window_name() { xdotool getwindowname "$1" 2>/dev/null; }

# The value of one "Field: value" line of xwininfo.
window_info() { xwininfo -id "$1" 2>/dev/null | sed -n "s/^ *$2: *//p"; }

window_viewable() { [[ $(window_info "$1" "Map State") == IsViewable ]]; }
window_unmapped() { [[ $(window_info "$1" "Map State") == IsUnMapped ]]; }

# Message boxes carry their title only as UTF-8, which xdotool's name search does not match.
box_window() { xwininfo -root -tree 2>/dev/null | grep -F "\"$1\":" | awk '{print $1; exit}'; }

box_shown() { [[ -n $(box_window "$1") ]]; }
box_gone() { ! box_shown "$1"; }
