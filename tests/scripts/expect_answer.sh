#!/usr/bin/env bash
# Runs one command line in an empty scratch directory and checks its answer: the exit status,
# the stream that carries TEXT (a fixed string) and not the other, and no file left behind.
# Usage: expect_answer.sh STATUS stdout|stderr TEXT -- COMMAND [ARGUMENT...]
set -u
expected_status=$1 text_stream=$2 text=$3
shift 4
scratch=$(mktemp -d) out=$(mktemp) err=$(mktemp)
trap 'rm -rf "$scratch" "$out" "$err"' EXIT
(cd "$scratch" && exec "$@" </dev/null >"$out" 2>"$err")
status=$?

declare -A stream=([stdout]=$out [stderr]=$err)
other=stderr
[[ $text_stream == stderr ]] && other=stdout
problems=()
[[ $status == "$expected_status" ]] || problems+=("exit status $status, expected $expected_status")
grep -qF -- "$text" "${stream[$text_stream]}" || problems+=("no \"$text\" on $text_stream")
[[ ! -s ${stream[$other]} ]] || problems+=("output on $other as well")
[[ -z $(ls -A "$scratch") ]] || problems+=("files left behind: $(ls -A "$scratch" | tr '\n' ' ')")

((${#problems[@]} == 0)) && exit 0
printf '%s\n' "${problems[@]}" >&2
{ echo "--- stdout"; cat "$out"; echo "--- stderr"; cat "$err"; } >&2
exit 1
