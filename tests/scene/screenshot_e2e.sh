#!/usr/bin/env bash
# The real program in a private X server: a screenshot of its window must show, at pixels the
# orbiting sphere never covers, the colours worked out by hand in fixed_pixels_test.cpp.
# Usage: screenshot_e2e.sh PROGRAM [SAVE_AS]   (SAVE_AS keeps a copy of the screenshot)
set -u
PROGRAM=$(readlink -f "${1:?program}")
SAVE_AS=${2:-}
# shellcheck source=../e2e/x_session.sh
source "$(dirname "$(readlink -f "$0")")/../e2e/x_session.sh"

# x y r g b: the worked colour of each pixel (derivations in fixed_pixels_test.cpp).
EXPECTED="
150 150 156 156 156  back wall
200 390 202 202 202  floor near the front
200 20  205 205 205  ceiling
50  200 173 173 173  wall x=+1, on the left
350 200 189 189 189  wall x=-1, on the right
10  40  226 226 226  wall x=+1 near the lights
390 40  215 215 215  wall x=-1 opposite the lights
201 345 0   123 242  cone side facing the camera
"
TOLERANCE=3

# A rate in the caption means the loop has drawn and presented frames.
caption_shows_rate() { [[ $(window_name "$1") == "FPS = "* ]]; }

# Prints one line per pixel that is off by more than the tolerance; nothing when all match.
mismatches() {
  convert "$1" -depth 8 txt:- | awk -F'[,:() ]+' -v expected="$EXPECTED" -v tol="$TOLERANCE" '
    BEGIN {
      n = split(expected, lines, "\n")
      for (i = 1; i <= n; i++) {
        if (split(lines[i], f, " ") < 5) continue
        key = f[1] "," f[2]; want[key] = f[3] " " f[4] " " f[5]
        what[key] = lines[i]; sub(/^ *[0-9]+ +[0-9]+ +[0-9]+ +[0-9]+ +[0-9]+ +/, "", what[key])
      }
    }
    NR > 1 && (($1 "," $2) in want) {
      key = $1 "," $2; split(want[key], w, " "); seen[key] = 1
      if ($3 - w[1] > tol || w[1] - $3 > tol || $4 - w[2] > tol || w[2] - $4 > tol ||
          $5 - w[3] > tol || w[3] - $5 > tol)
        printf "%s at (%s) is (%d, %d, %d), not (%s)\n", what[key], key, $3, $4, $5, want[key]
    }
    END { for (key in want) if (!(key in seen)) printf "no pixel (%s) in the shot\n", key }'
}

require_tools Xvfb xdotool xwininfo import convert setsid
start_x_server
mkdir -p "$E2E_WORK/cwd"
start_app "$E2E_WORK/cwd" "$PROGRAM"
window=$(find_app_window)
wait_until 5 window_viewable "$window" || fail "the window was never shown"
wait_until 5 caption_shows_rate "$window" || fail "caption \"$(window_name "$window")\" shows no rate"
[[ $(window_info "$window" Width)x$(window_info "$window" Height) == 400x400 ]] ||
  fail "client area is $(window_info "$window" Width)x$(window_info "$window" Height)"

shot="$E2E_WORK/shot.png"
import -window "$window" "$shot" || fail "no screenshot of the window"
step "screenshot taken"
if [[ -n $SAVE_AS ]]; then
  cp "$shot" "$SAVE_AS" || fail "cannot save the screenshot as $SAVE_AS"
  step "saved as $SAVE_AS"
fi

report=$(mismatches "$shot")
[[ -z $report ]] || fail "$report"
echo "PASS: the screenshot shows the worked colours"
