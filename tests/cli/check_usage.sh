#!/usr/bin/env bash
# Runs one command line in an empty scratch directory and checks how it answers: its exit status,
# that its usage text went to the expected stream and not the other, that it left no file, and
# that it started none of the tools that install, build or test (stand-ins for them come first
# on PATH and note any call).
# Usage: check_usage.sh STATUS stdout|stderr -- COMMAND [ARGUMENT...]
set -u
expected_status=$1 usage_stream=$2
shift 3
scratch=$(mktemp -d) out=$(mktemp) err=$(mktemp) stubs=$(mktemp -d)
trap 'rm -rf "$scratch" "$out" "$err" "$stubs"' EXIT
for tool in apt-get apt dpkg dpkg-query sudo cmake ctest ninja Xvfb; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\nexit 1\n' "$tool" "$stubs" >"$stubs/$tool"
  chmod +x "$stubs/$tool"
done
(cd "$scratch" && PATH="$stubs:$PATH" exec "$@" </dev/null >"$out" 2>"$err")
status=$?

declare -A stream=([stdout]=$out [stderr]=$err)
other=stderr
[[ $usage_stream == stderr ]] && other=stdout
problems=()
[[ $status == "$expected_status" ]] || problems+=("exit status $status, expected $expected_status")
grep -q '^usage: ' "${stream[$usage_stream]}" || problems+=("no usage text on $usage_stream")
! grep -q '^usage: ' "${stream[$other]}" || problems+=("usage text on $other as well")
[[ -z $(ls -A "$scratch") ]] || problems+=("files left behind: $(ls -A "$scratch" | tr '\n' ' ')")
[[ ! -e $stubs/calls ]] || problems+=("ran: $(tr '\n' ';' <"$stubs/calls")")

((${#problems[@]} == 0)) && exit 0
printf '%s\n' "${problems[@]}" >&2
{ echo "--- stdout"; cat "$out"; echo "--- stderr"; cat "$err"; } >&2
exit 1
