#!/usr/bin/env bash
# The scripts' shared argument helper, through a stand-in script that takes --run and at most
# one word and prints what it was given: each command line's status, where the usage went, and
# what the script saw.
# Usage: args_helper.sh ARGS_SH
set -u
helper=$(readlink -f "${1:?args.sh}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cat >"$scratch/script.sh" <<SCRIPT
usage() { echo "usage: script.sh [--run] [WORD]"; }
source "$helper"
parse_args "--run" 1 "\$@"
echo "run=\${OPTIONS[--run]:-0} words=\${#POSITIONAL[@]} [\${POSITIONAL[*]}]"
SCRIPT

# arguments (split on spaces) | status | stdout | first line of stderr
cases=(
  "|0|run=0 words=0 []|"
  "--run|0|run=1 words=0 []|"
  "x --run|0|run=1 words=1 [x]|"
  "-- --run|0|run=0 words=1 [--run]|"
  "-|0|run=0 words=1 [-]|"
  "--help|0|usage: script.sh [--run] [WORD]|"
  "x -h|0|usage: script.sh [--run] [WORD]|"
  "--all|2||script.sh: unknown option --all"
  "--run --run|2||script.sh: --run given twice"
  "a b|2||script.sh: unexpected argument b"
  "--help a b|2||script.sh: unexpected argument b"
  "--help --all|2||script.sh: unknown option --all"
  "-- a b|2||script.sh: unexpected argument b"
)
failures=0
for case in "${cases[@]}"; do
  IFS='|' read -r arguments status expected_out expected_err <<<"$case"
  # shellcheck disable=SC2086 # the arguments are words
  (cd "$scratch" && exec bash script.sh $arguments </dev/null >out 2>err)
  actual=$?
  problems=()
  [[ $actual == "$status" ]] || problems+=("status $actual, expected $status")
  [[ $(cat "$scratch/out") == "$expected_out" ]] || problems+=("stdout \"$(cat "$scratch/out")\"")
  [[ $(head -n 1 "$scratch/err") == "$expected_err" ]] || problems+=("stderr \"$(cat "$scratch/err")\"")
  if ((status == 2)); then
    grep -q '^usage: ' "$scratch/err" || problems+=("no usage on stderr")
  fi
  if ((${#problems[@]})); then
    echo "FAIL [$arguments]: ${problems[*]}" >&2
    failures=$((failures + 1))
  fi
done
((failures == 0)) && echo "PASS: ${#cases[@]} command lines"
((failures == 0))
