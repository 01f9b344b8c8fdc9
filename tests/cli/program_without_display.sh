#!/usr/bin/env bash
# The program without a display it can reach: one line on stderr naming the display that
# failed, no advice to run on a headless driver (the program would run on unseen), no
# complaint of SDL's about XDG_RUNTIME_DIR; status 1, at once.
# Usage: program_without_display.sh PROGRAM
set -u
program=$(readlink -f "$1")
# In the sanitizer build, the leaks of system libraries reported at exit are suppressed as in
# the end-to-end runs; the program's own are not.
suppressions="$(dirname "$(readlink -f "$0")")/../e2e/lsan.supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$suppressions:print_suppressions=0"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A display number nothing listens on: no socket file, no abstract socket.
free_display() {
  local n
  for n in $(seq 7900 7999); do
    [[ ! -e /tmp/.X11-unix/X$n ]] && ! grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null &&
      { echo ":$n"; return; }
  done
}
unused=$(free_display)

# display variables | what the line must name
cases=(
  "|neither DISPLAY nor WAYLAND_DISPLAY is set"
  "DISPLAY=$unused|DISPLAY=$unused does not answer"
  "DISPLAY=nonsense|DISPLAY=nonsense does not answer"
  "WAYLAND_DISPLAY=litroom-none|WAYLAND_DISPLAY=litroom-none does not answer"
)
failures=0
for case in "${cases[@]}"; do
  variables=${case%%|*} expected=${case#*|}
  # shellcheck disable=SC2086 # the variables are words for env
  (cd "$scratch" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER \
    $variables timeout 20 "$program" </dev/null >"$scratch/out" 2>"$scratch/err")
  status=$?
  problems=()
  [[ $status == 1 ]] || problems+=("status $status, expected 1")
  [[ ! -s $scratch/out ]] || problems+=("wrote on stdout: $(cat "$scratch/out")")
  [[ $(wc -l <"$scratch/err") == 1 ]] || problems+=("not one line on stderr")
  grep -q "^Project1: no display could be opened: " "$scratch/err" || problems+=("no word of the display")
  grep -qF -- "$expected" "$scratch/err" || problems+=("does not say \"$expected\"")
  ! grep -qi -e offscreen -e SDL_VIDEODRIVER "$scratch/err" || problems+=("advises a headless driver")
  ! grep -q XDG_RUNTIME_DIR "$scratch/err" || problems+=("passes on the XDG_RUNTIME_DIR complaint")
  if ((${#problems[@]})); then
    echo "FAIL [$variables]: ${problems[*]}" >&2
    sed 's/^/  | /' "$scratch/err" >&2
    failures=$((failures + 1))
  fi
done
((failures == 0)) && echo "PASS: ${#cases[@]} cases without a display"
((failures == 0))
