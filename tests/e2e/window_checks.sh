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

# Checks of the window's picture. Each takes the screenshot file; PICTURE_CHECKS lists the ones
# that run, and E2E_PICTURE_CHECKS (space-separated names, empty for none) replaces the list.
picture_check_mostly_white() {
  local mean
  mean=$(convert "$1" -colorspace Gray -format '%[fx:mean]' info:)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.9) }' || fail "picture is not mostly white (mean $mean)"
}

PICTURE_CHECKS=(picture_check_mostly_white)
if [[ -n ${E2E_PICTURE_CHECKS+set} ]]; then
  read -r -a PICTURE_CHECKS <<<"$E2E_PICTURE_CHECKS"
fi

expect_picture() {
  local shot="$E2E_WORK/window.png" check
  import -window "$1" "$shot" || fail "no screenshot of the window"
  for check in "${PICTURE_CHECKS[@]}"; do
    "$check" "$shot"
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

dismiss_box() { xdotool key --window "$1" Return 2>/dev/null; }
