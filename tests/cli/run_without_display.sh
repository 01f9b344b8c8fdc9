#!/usr/bin/env bash
# run.sh without a display it can reach: it says so and what to do instead (the headless
# renderer among the ways), on stderr, and ends with status 1 before installing or building.
# Usage: run_without_display.sh RUN_SH
set -u
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A checkout of run.sh whose set-up and build only leave a mark.
mkdir -p "$scratch/checkout/scripts/lib" "$scratch/cwd"
cp "$1" "$scratch/checkout/scripts/run.sh"
cp "$(dirname "$1")/lib/args.sh" "$scratch/checkout/scripts/lib/"
for step in setup build; do
  printf '#!/bin/sh\ntouch "%s/%s.ran"\n' "$scratch" "$step" >"$scratch/checkout/scripts/$step.sh"
  chmod +x "$scratch/checkout/scripts/$step.sh"
done

# display variables | what the first line must say
cases=(
  "|neither DISPLAY nor WAYLAND_DISPLAY is set"
  "DISPLAY=:7999|DISPLAY=:7999 does not answer"
  "DISPLAY=127.0.0.1:7999.0|DISPLAY=127.0.0.1:7999.0 does not answer"
  "DISPLAY=nonsense|DISPLAY=nonsense does not answer"
  "DISPLAY=\$(>injected):0|DISPLAY=\$(>injected):0 does not answer"
  "WAYLAND_DISPLAY=litroom-none|WAYLAND_DISPLAY=litroom-none does not answer"
  "WAYLAND_DISPLAY=litroom-none DISPLAY=:7999|DISPLAY=:7999 does not answer"
)
failures=0
for case in "${cases[@]}"; do
  variables=${case%%|*} expected=${case#*|}
  # shellcheck disable=SC2086 # the variables are words for env
  (cd "$scratch/cwd" && exec env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$scratch" \
    $variables bash "$scratch/checkout/scripts/run.sh" </dev/null >"$scratch/out" 2>"$scratch/err")
  status=$?
  problems=()
  [[ $status == 1 ]] || problems+=("status $status, expected 1")
  [[ ! -s $scratch/out ]] || problems+=("wrote on stdout: $(cat "$scratch/out")")
  head -n 1 "$scratch/err" | grep -qF -- "$expected" || problems+=("first line not \"$expected\"")
  grep -qF render_frames "$scratch/err" || problems+=("no word of render_frames")
  [[ ! -e $scratch/setup.ran && ! -e $scratch/build.ran ]] || problems+=("went on to set up or build")
  [[ -z $(ls -A "$scratch/cwd") ]] || problems+=("left files: $(ls -A "$scratch/cwd")")
  if ((${#problems[@]})); then
    echo "FAIL [$variables]: ${problems[*]}" >&2
    sed 's/^/  | /' "$scratch/err" >&2
    failures=$((failures + 1))
  fi
  rm -rf "$scratch/out" "$scratch/err" "$scratch/setup.ran" "$scratch/build.ran" "$scratch/cwd"/*
done

# And with one that answers, it goes on to set up and build.
if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 3 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.05; done
  (cd "$scratch/cwd" && env -u WAYLAND_DISPLAY DISPLAY=":$(head -n 1 "$scratch/display")" \
    bash "$scratch/checkout/scripts/run.sh" </dev/null >/dev/null 2>&1)
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null
  [[ -e $scratch/setup.ran && -e $scratch/build.ran ]] || {
    echo "FAIL: with a display that answers, run.sh did not set up and build" >&2
    failures=$((failures + 1))
  }
fi

((failures == 0)) && echo "PASS: ${#cases[@]} cases without a display, one with"
((failures == 0))
