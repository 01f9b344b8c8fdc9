#!/usr/bin/env bash
# Runs one command line in an empty scratch directory and checks how it answers: its exit status,
# that its usage text went to the expected stream and not the other, and that it left no file.
# Usage: check_usage.sh STATUS stdout|stderr -- COMMAND [ARGUMENT...]
set -u
expected_status=$1 usage_stream=$2
shift 3
scratch=$(mktemp -d) out=$(mktemp) err=$(mktemp)
trap 'rm -rf "$scratch" "$out" "$err"' EXIT
(cd "$scratch" && exec "$@" </dev/null >"$out" 2>"$err")
status=$?

declare -A stream=([stdout]=$out [stderr]=$err)
other=stderr
[[ $usage_stream == stderr ]] && other=stdout
problems=()
[[ $status == "$expected_status" ]] || problems+=("exit status $status, expected $expected_status")
grep -q '^usage: ' "${stream[$usage_stream]}" || problems+=("no usage text on $usage_stream")
! grep -q '^usage: ' "${stream[$other]}" || problems+=("usage text on $other as well")
[[ -z $(ls -A "$scratch") ]] || problems+=("files left behind: $(ls -A "$scratch" | tr '\n' ' ')")

((${#problems[@]} == 0)) && exit 0
printf '%s\n' "${problems[@]}" >&2
{ echo "--- stdout"; cat "$out"; echo "--- stderr"; cat "$err"; } >&2
exit 1
