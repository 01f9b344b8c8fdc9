#!/usr/bin/env bash
# The end-to-end scripts' tool check: a missing tool skips (77) a local run and fails a CI run.
set -u
HERE=$(dirname "$(readlink -f "$0")")
missing=no-such-tool-$$

run_check() { (CI=$1 bash -c 'source "$0/x_session.sh"; require_tools bash "$1"' "$HERE" "$2") >/dev/null 2>&1; }

status=0
check() {
  local ci=$1 tool=$2 want=$3 got=0
  run_check "$ci" "$tool" || got=$?
  if ((got != want)); then
    echo "FAIL: CI=$ci with tool $tool: status $got, not $want" >&2
    status=1
  else
    echo "-- CI=$ci, tool $tool: status $got"
  fi
}

check "" "$missing" 77
check false "$missing" 77
check true "$missing" 1
check true bash 0
check "" bash 0
((status == 0)) && echo "PASS: require_tools"
exit "$status"
