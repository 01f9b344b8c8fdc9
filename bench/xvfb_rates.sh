#!/usr/bin/env bash
# Rates on a real (virtual) display: the present probe, then the program's own caption read a
# few times. Needs Xvfb and xdotool; not part of CI.
# Usage: bench/xvfb_rates.sh BUILD_DIR [SECONDS]   (e.g. bench/xvfb_rates.sh build 3)
set -u
BIN=$(readlink -f "${1:?build directory}")/bin
SECONDS_PER_WAY=${2:-3}
WORK=$(mktemp -d)
XPID= APID=

stop_all() {
  if [[ -n $APID ]]; then
    pkill -KILL -P "$APID" 2>/dev/null
    kill -KILL "$APID" 2>/dev/null
    wait "$APID" 2>/dev/null
  fi
  [[ -n $XPID ]] && kill "$XPID" 2>/dev/null
  rm -rf "$WORK"
}
trap stop_all EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$WORK/display" 2>/dev/null &
XPID=$!
for _ in $(seq 50); do [[ -s $WORK/display ]] && break; sleep 0.1; done
[[ -s $WORK/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$WORK/display") SDL_VIDEODRIVER=x11

echo "== present probe (${SECONDS_PER_WAY} s each way)"
"$BIN/present_probe" "$SECONDS_PER_WAY"

echo "== the program's caption (20 readings, 0.2 s apart)"
(cd "$WORK" && exec "$BIN/Project1") &
APID=$!
window=$(timeout 5 xdotool search --sync --pid "$APID" | head -n1)
[[ -n $window ]] || { echo "the program's window never appeared" >&2; exit 1; }
sleep 1
# Each caption covers only some 16 ms, so single readings scatter; the median says more.
for _ in $(seq 20); do
  xdotool getwindowname "$window" | sed -n 's/^FPS = *//p'
  sleep 0.2
done | sort -n | tee "$WORK/rates" | tr '\n' ' '
echo
echo "median: $(sed -n 10p "$WORK/rates")"
