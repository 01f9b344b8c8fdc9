#!/usr/bin/env bash
# The real program under twm for a while under random minimises, restores, resizes and key
# presses: it must stay alive, keep a well-formed caption, keep its resident size flat, draw again
# after the last restore and end on Escape with status 0.
# Usage: soak_e2e.sh PROGRAM [SECONDS [SEED]]   (30 s and a fresh seed by default)
set -u
HERE=$(dirname "$(readlink -f "$0")")
PROGRAM=$(readlink -f "${1:?program}")
SECONDS_TOTAL=${2:-30}
SEED=${3:-$(($(date +%s%N) % 32768))}
# shellcheck source=x_session.sh
source "$HERE/x_session.sh"
# shellcheck source=window_checks.sh
source "$HERE/window_checks.sh"

# Resident size is read once the start-up costs are behind, and again at the end.
EARLY_SAMPLE_S=5
# Growth allowed between the two readings: well above the few MB that the window surface and
# the allocator's caches vary by with the window's size. Some ten thousand frames are drawn in
# between, so a leak of a couple of kB per frame crosses it; smaller ones are the leak test's job.
RSS_MARGIN_KB=$((20 * 1024))
CAPTION_EVERY_MS=2000
MIN_RATE=5

((SECONDS_TOTAL > EARLY_SAMPLE_S)) || fail "the soak must last more than $EARLY_SAMPLE_S s"

# RANDOM is only read in this shell (never in a command substitution), so the seed replays the
# same sequence of actions.
RANDOM=$SEED
PICKED=0
pick() { PICKED=$(($1 + RANDOM % ($2 - $1 + 1))); }

KEYS=({a..z} {0..9} Return space Up Down Left Right)
declare -A ACTIONS=([minimise]=0 [restore]=0 [resize]=0 [key]=0)
RATES_READ=()

actions_done() {
  echo "${ACTIONS[minimise]} minimise, ${ACTIONS[restore]} restore, ${ACTIONS[resize]} resize," \
    "${ACTIONS[key]} key"
}

app_must_live() {
  app_running || fail "the program died after $(actions_done): $(tail -n 20 "$E2E_WORK/app.err")"
}

# Sets RSS_KB and HWM_KB from the program's status in /proc.
read_memory() {
  RSS_KB=$(awk '/^VmRSS:/ { print $2 }' "/proc/$APP_PID/status")
  HWM_KB=$(awk '/^VmHWM:/ { print $2 }' "/proc/$APP_PID/status")
  [[ -n $RSS_KB && -n $HWM_KB ]] || fail "no memory figures for the program"
}

expect_good_caption() {
  local caption
  caption=$(window_name "$1")
  [[ $caption == frmD3D ]] || is_rate_caption "$caption" || fail "caption \"$caption\""
  if is_rate_caption "$caption"; then RATES_READ+=("$(caption_rate "$caption")"); fi
}

# Sizes run from 50 to 900 pixels a side; one resize in eight goes down to a few pixels.
resize_randomly() {
  local width height
  pick 0 7
  if ((PICKED == 0)); then
    pick 1 4; width=$PICKED
    pick 1 4; height=$PICKED
  else
    pick 50 900; width=$PICKED
    pick 50 900; height=$PICKED
  fi
  xdotool windowsize "$1" "$width" "$height" 2>/dev/null
}

# A key goes to the window when it can take the focus; while minimised it goes nowhere.
press_random_key() {
  pick 0 $((${#KEYS[@]} - 1))
  if window_viewable "$1"; then timeout 2 xdotool windowfocus --sync "$1" 2>/dev/null; fi
  xdotool key "${KEYS[PICKED]}"
}

pause_briefly() {
  pick 0 150
  sleep "0.$(printf '%03d' "$PICKED")"
}

# Restores outnumber minimises, so the window is mostly shown and drawing.
random_action() {
  pick 0 99
  if ((PICKED < 15)); then
    xdotool windowminimize "$1" 2>/dev/null
    ACTIONS[minimise]=$((ACTIONS[minimise] + 1))
  elif ((PICKED < 35)); then
    xdotool windowmap "$1" 2>/dev/null
    ACTIONS[restore]=$((ACTIONS[restore] + 1))
  elif ((PICKED < 60)); then
    resize_randomly "$1"
    ACTIONS[resize]=$((ACTIONS[resize] + 1))
  else
    press_random_key "$1"
    ACTIONS[key]=$((ACTIONS[key] + 1))
  fi
}

soak() {
  local window=$1 started=$2 now next_caption early_rss="" early_hwm=""
  next_caption=$((started + CAPTION_EVERY_MS))
  while now=$(now_ms) && ((now < started + SECONDS_TOTAL * 1000)); do
    if [[ -z $early_rss ]] && ((now >= started + EARLY_SAMPLE_S * 1000)); then
      read_memory
      early_rss=$RSS_KB early_hwm=$HWM_KB
    fi
    if ((now >= next_caption)); then
      expect_good_caption "$window"
      next_caption=$((now + CAPTION_EVERY_MS))
    fi
    random_action "$window"
    app_must_live
    pause_briefly
  done
  read_memory
  step "actions: $(actions_done)"
  step "rates read: ${RATES_READ[*]}"
  step "memory at ${EARLY_SAMPLE_S} s: VmRSS $early_rss kB, VmHWM $early_hwm kB"
  step "memory at ${SECONDS_TOTAL} s: VmRSS $RSS_KB kB, VmHWM $HWM_KB kB"
  ((RSS_KB - early_rss <= RSS_MARGIN_KB)) ||
    fail "resident size grew by $((RSS_KB - early_rss)) kB, more than $RSS_MARGIN_KB kB"
}

# The last restore must bring rendering back: the caption moves on to new rates.
expect_drawing_after_restore() {
  local window=$1 frozen
  xdotool windowmap "$window"
  wait_until 5 window_viewable "$window" || fail "the window was not restored"
  frozen=$(window_name "$window")
  wait_until 5 caption_differs "$window" "$frozen" || fail "caption stays \"$frozen\" after restore"
  is_rate_caption "$(window_name "$window")" || fail "caption \"$(window_name "$window")\""
  step "drawing after the last restore: \"$frozen\", then \"$(window_name "$window")\""
}

require_tools Xvfb twm xdotool xwininfo setsid timeout
step "seed $SEED, $SECONDS_TOTAL s"
start_x_server
start_window_manager
mkdir -p "$E2E_WORK/cwd"
start_app "$E2E_WORK/cwd" "$PROGRAM"
WINDOW=$(find_app_window) || exit 1
STARTED=$(now_ms)
wait_until 5 window_viewable "$WINDOW" || fail "the window was never shown"
wait_until 5 caption_rate_above "$WINDOW" "$MIN_RATE" ||
  fail "caption \"$(window_name "$WINDOW")\" is no rate above $MIN_RATE"
soak "$WINDOW" "$STARTED"
expect_drawing_after_restore "$WINDOW"
press_escape "$WINDOW"
await_app_exit 5
[[ $APP_STATUS == 0 ]] || fail "the program ended with status $APP_STATUS"
[[ ! -s $E2E_WORK/app.err ]] || fail "the program wrote: $(tail -n 20 "$E2E_WORK/app.err")"
echo "PASS: soak of $SECONDS_TOTAL s, seed $SEED"
