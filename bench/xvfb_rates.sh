#!/usr/bin/env bash
# Rates on a real (virtual) display: the present probe, then the program's own caption read a
# few times. Needs Xvfb and xdotool; not part of CI.
set -u

usage() {
  cat <<'EOF'
usage: bench/xvfb_rates.sh [--] BUILD_DIR [SECONDS]
Measures presenting rates under Xvfb: BUILD_DIR/bin/present_probe for SECONDS (default 3) each
way, then 20 readings of the program's caption. Needs Xvfb and xdotool.
  BUILD_DIR   the build tree holding bin/present_probe and bin/Project1 (e.g. build)
  SECONDS     whole seconds per way, at least 1
  -h, --help  show this text
EOF
}

# Usage errors exit 2 before anything is started.
fail_usage() {
  echo "xvfb_rates.sh: $1" >&2
  usage >&2
  exit 2
}

positional=()
while (($#)); do
  case $1 in
    -h | --help) usage; exit 0 ;;
    --) shift; positional+=("$@"); break ;;
    -?*) fail_usage "unknown option $1" ;;
    *) positional+=("$1") ;;
  esac
  shift
done
((${#positional[@]} >= 1)) || fail_usage "missing BUILD_DIR"
((${#positional[@]} <= 2)) || fail_usage "too many arguments"
SECONDS_PER_WAY=${positional[1]:-3}
[[ $SECONDS_PER_WAY =~ ^[1-9][0-9]*$ ]] || fail_usage "SECONDS must be a whole number of at least 1"
BIN=$(readlink -f -- "${positional[0]}")/bin
for program in present_probe Project1; do
  [[ -x $BIN/$program ]] || { echo "xvfb_rates.sh: no $BIN/$program; build first" >&2; exit 1; }
done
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
