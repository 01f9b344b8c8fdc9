#!/usr/bin/env bash
# The caption's rate on a real (virtual) display against the two ceilings it can reach: what the
# display takes (the present probe through the window surface) and what the runtime draws in
# memory (frame_bench's `frame`), all three at the program's client size, in rounds taken in
# turn so that a change in the machine's load falls on all of them. Needs Xvfb and xdotool; not
# part of CI.
set -u

usage() {
  cat <<'EOF'
usage: bench/xvfb_rates.sh [--rounds=N] [--] BUILD_DIR [SECONDS]
Measures in a private Xvfb, in N rounds (default 3), each figure for SECONDS (default 3):
  caption    the program's own caption, read every 0.2 s after a second's warm-up (median)
  probe      BUILD_DIR/bin/present_probe through the window surface, at the window's size
  in memory  BUILD_DIR/bin/frame_bench's frame at the window's size, default thread count
then prints each round, the medians over the rounds, and caption / min(probe, in memory).
  BUILD_DIR    the build tree holding bin/Project1, bin/present_probe and bin/frame_bench
  SECONDS      whole seconds per figure and round, at least 1
  --rounds=N   rounds, at least 1
  -h, --help   show this text
EOF
}

# Usage errors exit 2 before anything is started.
fail_usage() {
  echo "xvfb_rates.sh: $1" >&2
  usage >&2
  exit 2
}

ROUNDS=3
positional=()
while (($#)); do
  case $1 in
    -h | --help) usage; exit 0 ;;
    --rounds=*) ROUNDS=${1#--rounds=} ;;
    --) shift; positional+=("$@"); break ;;
    -?*) fail_usage "unknown option $1" ;;
    *) positional+=("$1") ;;
  esac
  shift
done
[[ $ROUNDS =~ ^[1-9][0-9]*$ ]] || fail_usage "--rounds must be a whole number of at least 1"
((${#positional[@]} >= 1)) || fail_usage "missing BUILD_DIR"
((${#positional[@]} <= 2)) || fail_usage "too many arguments"
SECONDS_EACH=${positional[1]:-3}
[[ $SECONDS_EACH =~ ^[1-9][0-9]*$ ]] || fail_usage "SECONDS must be a whole number of at least 1"
BIN=$(readlink -f -- "${positional[0]}")/bin
for program in Project1 present_probe frame_bench; do
  [[ -x $BIN/$program ]] || { echo "xvfb_rates.sh: no $BIN/$program; build first" >&2; exit 1; }
done
WORK=$(mktemp -d)
XPID= APID=

stop_program() {
  [[ -n $APID ]] || return 0
  pkill -KILL -P "$APID" 2>/dev/null # a box is drawn by a child
  kill -KILL "$APID" 2>/dev/null
  wait "$APID" 2>/dev/null
  APID=
}

stop_all() {
  stop_program
  [[ -n $XPID ]] && kill "$XPID" 2>/dev/null
  rm -rf "$WORK"
}
trap stop_all EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$WORK/display" 2>/dev/null &
XPID=$!
for _ in $(seq 50); do [[ -s $WORK/display ]] && break; sleep 0.1; done
[[ -s $WORK/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$WORK/display") SDL_VIDEODRIVER=x11

# The median of the numbers on standard input.
median() {
  sort -g | awk '{ v[NR] = $1 }
    END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

WIDTH= HEIGHT=
# The program's caption readings, one a line, into $WORK/caption; the client size on first use.
read_caption() {
  (cd "$WORK" && exec "$BIN/Project1") &
  APID=$!
  local window
  window=$(timeout 5 xdotool search --sync --pid "$APID" | head -n1)
  if [[ -z $window ]]; then
    echo "the program's window never appeared" >&2
    stop_program
    return 1
  fi
  if [[ -z $WIDTH ]]; then
    local info
    info=$(xwininfo -id "$window")
    WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
    HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
  fi
  sleep 1
  # Each caption covers only some 16 ms, so single readings scatter; the median says more.
  for _ in $(seq $((SECONDS_EACH * 5))); do
    xdotool getwindowname "$window" | sed -n 's/^FPS = *//p'
    sleep 0.2
  done >"$WORK/caption"
  stop_program
}

# Frames per second of the probe's surface way.
probe_rate() {
  "$BIN/present_probe" --way=surface --size="${WIDTH}x$HEIGHT" "$SECONDS_EACH" |
    awk '$1 == "surface" && $3 == "frames/s" { print $2 }'
}

# Frames per second of the frame in memory; the thread count it ran on into $WORK/threads.
memory_rate() {
  "$BIN/frame_bench" --size="${WIDTH}x$HEIGHT" --benchmark_filter='^frame/real_time$' \
    --benchmark_min_time="$SECONDS_EACH" --benchmark_color=false 2>/dev/null >"$WORK/bench"
  sed -n 's/.*, \([0-9]*\) thread(s).*/\1/p' "$WORK/bench" | head -n1 >"$WORK/threads"
  awk '$1 == "frame" && $NF == "frames/s" { print $(NF - 1) }' "$WORK/bench"
}

# caption / min(probe, memory), two decimals; empty when a figure is missing.
ratio() {
  awk -v c="$1" -v p="$2" -v m="$3" \
    'BEGIN { if (c == "" || p == "" || m == "") exit; s = p < m ? p : m; printf "%.2f", c / s }'
}

row() {
  printf '%-7s %14s %14s %14s %10s\n' "$@"
}

failed=0
: >"$WORK/captions" && : >"$WORK/probes" && : >"$WORK/memories"
for round in $(seq "$ROUNDS"); do
  if ! read_caption; then failed=1; break; fi
  if ((round == 1)); then
    echo "== $ROUNDS rounds of $SECONDS_EACH s per figure, frame $WIDTH x $HEIGHT"
    row round caption probe "in memory" ratio
  fi
  caption=$(median <"$WORK/caption")
  probe=$(probe_rate)
  memory=$(memory_rate)
  [[ -n $caption && -n $probe && -n $memory ]] || failed=1
  echo "$caption" >>"$WORK/captions"
  echo "$probe" >>"$WORK/probes"
  echo "$memory" >>"$WORK/memories"
  row "$round" "${caption:--}" "${probe:--}" "${memory:--}" "$(ratio "$caption" "$probe" "$memory")"
done
if ((failed == 0)); then
  caption=$(median <"$WORK/captions")
  probe=$(median <"$WORK/probes")
  memory=$(median <"$WORK/memories")
  row median "$caption" "$probe" "$memory" "$(ratio "$caption" "$probe" "$memory")"
  echo "ratio: caption / min(probe, in memory); in memory on $(cat "$WORK/threads") thread(s)," \
    "the default count at this size"
fi
exit "$failed"
