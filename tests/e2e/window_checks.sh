# Sourced by the end-to-end scenarios: what the program's window must look like.

# "FPS = " and the rate in "%6.2f" form: two decimals, right-aligned in at least six characters.
is_rate_caption() { [[ $1 =~ ^FPS\ =\ (\ \ [0-9]|\ [0-9]{2}|[0-9]{3,})\.[0-9]{2}$ ]]; }

caption_rate() { echo "${1#FPS = }" | tr -d ' '; }

# True when WINDOW's caption is a rate above MINIMUM frames per second.
caption_rate_above() {
  local caption
  caption=$(window_name "$1")
  is_rate_caption "$caption" && awk -v r="$(caption_rate "$caption")" -v m="$2" 'BEGIN { exit !(r > m) }'
}

caption_differs() { [[ $(window_name "$1") != "$2" ]]; }

expect_client_area() {
  local window=$1 width=$2 height=$3
  [[ $(window_info "$window" Width) == "$width" && $(window_info "$window" Height) == "$height" ]] ||
    fail "client area is $(window_info "$window" Width)x$(window_info "$window" Height), not ${width}x${height}"
}

client_area_is() {
  [[ $(window_info "$1" Width) == "$2" && $(window_info "$1" Height) == "$3" ]]
}

within_a_pixel() { local d=$(($1 - $2)); ((d >= -1 && d <= 1)); }

# Centred on the 1024 x 768 screen, give or take a pixel of rounding.
expect_centred() {
  local window=$1 x y want_x want_y
  x=$(window_info "$window" "Absolute upper-left X")
  y=$(window_info "$window" "Absolute upper-left Y")
  want_x=$(((1024 - $(window_info "$window" Width)) / 2))
  want_y=$(((768 - $(window_info "$window" Height)) / 2))
  if ! within_a_pixel "$x" "$want_x" || ! within_a_pixel "$y" "$want_y"; then
    fail "window at $x,$y, not centred at $want_x,$want_y"
  fi
}

# The program as it is built: the runtime library sits beside it.
start_built_app() {
  [[ $(dirname "$RUNTIME") == "$(dirname "$PROGRAM")" ]] ||
    fail "the runtime library $RUNTIME is not beside $PROGRAM"
  mkdir -p "$E2E_WORK/cwd"
  start_app "$E2E_WORK/cwd" "$PROGRAM"
}

# The program alone in a directory, without its runtime library.
start_app_without_runtime() {
  mkdir -p "$E2E_WORK/alone"
  cp "$PROGRAM" "$E2E_WORK/alone/"
  start_app "$E2E_WORK/alone" "$E2E_WORK/alone/$(basename "$PROGRAM")"
}

# The top-level window holding WINDOW: itself, or the window manager's frame around it.
top_level() {
  local window=$1 parent
  while parent=$(xwininfo -id "$window" -tree 2>/dev/null | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p') &&
    [[ -n $parent ]] && ! xwininfo -id "$parent" 2>/dev/null | grep -q "(the root window)"; do
    window=$parent
  done
  echo "$window"
}

# The window surface alone: 12-16 MB and one thread where measured, on X and on Wayland; the GL
# driver that SDL would load adds 50-90 MB and a thread per core.
MAX_RSS_KB=20480
# Libraries of GL and its drivers, which the program must not load (SDL itself links libdrm and
# libgbm, which start nothing).
DRIVER_LIBRARIES='libGL|libGLX|libEGL|libvulkan|libLLVM|libgallium|_dri\.so|/dri/'
# Threads are named after the program unless they name themselves. The runtime's own may (a name
# matching this pattern); any other name belongs to a driver or library that started one.
RUNTIME_THREADS=${E2E_RUNTIME_THREADS:-^(d3d8|swd3d|raster|worker)}

# The running program's resident size, libraries and threads: no GL driver in any of them.
expect_footprint() {
  local rss threads names name foreign=""
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$APP_PID/status")
  threads=$(awk '/^Threads:/ { print $2 }' "/proc/$APP_PID/status")
  names=$(cat /proc/"$APP_PID"/task/*/comm | sort | uniq -c | awk '{ printf "%s%s x%s", sep, $2, $1; sep = ", " }')
  step "VmRSS $rss kB, $threads threads ($names)"
  ((rss <= MAX_RSS_KB)) || fail "resident size $rss kB is above $MAX_RSS_KB kB"
  if grep -E "$DRIVER_LIBRARIES" "/proc/$APP_PID/maps" >"$E2E_WORK/drivers"; then
    fail "driver libraries loaded: $(awk '{ print $6 }' "$E2E_WORK/drivers" | sort -u | tr '\n' ' ')"
  fi
  while read -r name; do
    [[ $name == "$(basename "$PROGRAM" | cut -c1-15)" || $name =~ $RUNTIME_THREADS ]] ||
      foreign+=" $name"
  done < <(cat /proc/"$APP_PID"/task/*/comm)
  [[ -z $foreign ]] || fail "threads neither the program's nor the runtime's:$foreign"
}

# Checks of the window's picture, each given two screenshots taken a quarter second apart.
# PICTURE_CHECKS lists the ones that run; E2E_PICTURE_CHECKS (space-separated names, empty for
# none) replaces the list. The expected values are worked out by hand from the scene: camera at
# z = 2.577 looking down -z with a field of view of 1 radian on the 400 x 400 client area (world
# -x to the right), so a point at depth D = 2.577 - z appears at
#   column 200 - 200 x / (D tan 0.5),  row 200 - 200 y / (D tan 0.5).

# The shot as one "r g b" line per pixel, row by row, made once per shot.
pixel_table() {
  [[ -s $1.rgb ]] || convert "$1" -depth 8 rgb:- | od -An -tu1 -v -w3 >"$1.rgb"
  echo "$1.rgb"
}

# Sets x, y, r, g, b for each pixel of a table of the 400-pixel-wide client area.
# shellcheck disable=SC2016 # an awk program, expanded by awk
PIXEL_FIELDS='{ x = (NR - 1) % 400; y = int((NR - 1) / 400); r = $1; g = $2; b = $3 }'

# awk over the pixels of SHOT; the program's END block prints a failure reason or nothing.
scan_pixels() {
  local shot=$1 program=$2 reason
  reason=$(awk "$PIXEL_FIELDS $program" "$(pixel_table "$shot")")
  [[ -z $reason ]] || fail "$reason"
}

# The back wall (z = -1) has a constant depth, so its colour is linear in screen x under any
# interpolation. It is lit by the three grey point lights standing at x = 0.5: by the lighting
# rules (global ambient 0x20, each light's ambient and diffuse 0.4 scaled by 1 / (1 + d), the
# white material) its corners come to 164 at x = 1, seen on the left, and 132 at x = -1.
# Rows 110 and 180 lie above the cone's apex and the sphere's path.
picture_check_back_wall() {
  scan_pixels "$1" '
    (y == 110 || y == 180) && (x == 110 || x == 150 || x == 200 || x == 250 || x == 290) {
      wx = -(x + 0.5 - 200) / 200 * 3.577 * 0.546302
      want = 132 + (wx + 1) * 16
      if (r - want > 3 || want - r > 3 || r != g || g != b)
        bad = bad sprintf(" (%d,%d) is %d,%d,%d, not grey %.0f;", x, y, r, g, b, want)
    }
    END { if (bad != "") print "back wall:" bad }'
}

# Lit by white light alone, the cone's material (0, 0.5, 1) gives no red and blue about twice
# the green (less where blue saturates). Rows 220 to 235 at the centre column are on the cone just
# below its apex (the apex is at the image centre), where the sphere never passes in front.
is_blue='r <= 8 && b >= 60 && b >= 1.7 * g && b <= 2 * g + 8'
picture_check_cone() {
  scan_pixels "$1" "
    x >= 198 && x <= 201 && y >= 220 && y <= 235 && !($is_blue) {
      bad = bad sprintf(\" (%d,%d) is %d,%d,%d;\", x, y, r, g, b)
    }
    END { if (bad != \"\") print \"cone not blue:\" bad }"
}

# The sphere's material (1, 0.5, 0): no blue, red about twice the green. Its centre circles at
# (cos a / 2, -0.5, sin a / 2); the lit part of it must lie near the projection of that orbit,
# and it must move between the two shots.
is_orange='b <= 8 && r >= 60 && r >= 1.7 * g && r <= 2 * g + 8'
sphere_centroid() {
  awk "$PIXEL_FIELDS $is_orange { n++; sx += x; sy += y }
    END { if (n) printf \"%d %.1f %.1f\\n\", n, sx / n, sy / n; else print 0, 0, 0 }" \
    "$(pixel_table "$1")"
}

picture_check_sphere() {
  local n1 x1 y1 n2 x2 y2
  read -r n1 x1 y1 <<<"$(sphere_centroid "$1")"
  read -r n2 x2 y2 <<<"$(sphere_centroid "$2")"
  ((n1 >= 400 && n2 >= 400)) || fail "sphere too small or missing: $n1 and $n2 orange pixels"
  local shot
  for shot in "$x1 $y1" "$x2 $y2"; do
    awk -v c="$shot" 'BEGIN {
      split(c, p, " "); best = 1e9
      for (a = 0; a < 6.2832; a += 0.005) {
        d = (2.577 - sin(a) / 2) * 0.546302
        dx = p[1] - (200 - 200 * cos(a) / 2 / d); dy = p[2] - (200 + 200 * 0.5 / d)
        if (dx * dx + dy * dy < best) best = dx * dx + dy * dy
      }
      exit !(best <= 25 * 25) }' || fail "sphere at $shot is off its orbit"
  done
  awk -v a="$x1 $y1" -v b="$x2 $y2" 'BEGIN { split(a, p, " "); split(b, q, " ")
    exit !((p[1] - q[1]) ^ 2 + (p[2] - q[2]) ^ 2 >= 9) }' ||
    fail "sphere did not move: $x1,$y1 then $x2,$y2"
  step "sphere at $x1,$y1 then $x2,$y2"
}

PICTURE_CHECKS=(picture_check_back_wall picture_check_cone picture_check_sphere)
if [[ -n ${E2E_PICTURE_CHECKS+set} ]]; then
  read -r -a PICTURE_CHECKS <<<"$E2E_PICTURE_CHECKS"
fi

expect_picture() {
  local first="$E2E_WORK/window1.png" second="$E2E_WORK/window2.png" check
  import -window "$1" "$first" || fail "no screenshot of the window"
  sleep 0.25 # the sphere moves 0.05 radian every 16 ms or more
  import -window "$1" "$second" || fail "no screenshot of the window"
  for check in "${PICTURE_CHECKS[@]}"; do
    "$check" "$first" "$second"
  done
}

# A real key press on the focused window, as a user would give it.
press_escape() {
  xdotool windowfocus --sync "$1" 2>/dev/null || fail "the window did not take the focus"
  xdotool key Escape
}

# The distinctive part of the text for E_FAIL, read from the box's picture.
expect_box_text() {
  local box=$1 picture="$E2E_WORK/box.png" text
  import -window "$box" "$picture" || fail "no screenshot of the box"
  convert "$picture" -scale 300% -colorspace Gray -negate "$E2E_WORK/box.pnm"
  text=$(gocr "$E2E_WORK/box.pnm" 2>/dev/null | tr '\n' ' ')
  [[ $text == *"undetermined error occurred inside"* ]] ||
    fail "box text reads \"$text\", not the text for an undetermined error"
}

# The form's colour, clBtnFace (240, 240, 240), over the whole client area: what it shows where
# no frame has been presented.
expect_client_colour() {
  local shot="$E2E_WORK/colour.png" counts face other seen
  import -window "$1" "$shot" || fail "no screenshot of the window"
  counts=$(convert "$shot" -depth 8 rgb:- | od -An -tu1 -v -w3 |
    awk '{ if ($1 == 240 && $2 == 240 && $3 == 240) face++; else { other++; if (!seen) seen = $1 "," $2 "," $3 } }
      END { printf "%d %d %s\n", face, other, seen }')
  read -r face other seen <<<"$counts"
  ((face > 0 && other == 0)) ||
    fail "client area is not all clBtnFace: $face pixels 240,240,240, $other others (first $seen)"
  step "client area all clBtnFace (240,240,240), $face pixels"
}

# Return, given again if the box is still up a second later: xdotool types into the window that
# has the focus at that moment, which can still be moving to the box as it appears. (The next
# box may reuse the window id, so "still up" goes by the id and the title together.)
# xdotool presses through the server (XTEST) while the box has the focus, but by the release the
# box may have closed on the press; xdotool then sends the release to the gone window, fails with
# BadWindow and leaves Return held down in the server, whose autorepeat then reaches whatever has
# the focus (boxes ignore keys held from before they came, later programs may not). So Return is
# always released through the server afterwards (harmless when it is up).
dismiss_box() {
  local attempt title
  title=$(xwininfo -id "$1" 2>/dev/null | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p')
  for attempt in 1 2 3; do
    xdotool key --window "$1" Return 2>/dev/null
    xdotool keyup Return
    wait_until 1 box_window_gone "$1" "$title" && return 0
  done
}

box_window_gone() { [[ $(box_window "$2") != "$1" ]]; }
