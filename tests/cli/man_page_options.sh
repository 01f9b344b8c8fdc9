#!/usr/bin/env bash
# A program's manual page keeps up with the program: every option its --help names is
# described in the page's OPTIONS section.
# Usage: man_page_options.sh PROGRAM MAN_PAGE
set -u
program=$1 page=$2
help=$("$program" --help) || { echo "FAIL: $program --help failed" >&2; exit 1; }
mapfile -t options < <(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
((${#options[@]})) || { echo "FAIL: $program --help names no option" >&2; exit 1; }
# The OPTIONS section's tagged paragraphs, with roff's escaped hyphens plain.
described=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" | sed -n '/^\.TP/{n;p}' | sed 's/\\-/-/g')
missing=()
for option in "${options[@]}"; do
  grep -qE -- "(^|[ \"])$option([ \"]|$)" <<<"$described" || missing+=("$option")
done
if ((${#missing[@]})); then
  echo "FAIL: $(basename "$page") does not describe ${missing[*]}" >&2
  exit 1
fi
echo "PASS: ${#options[@]} options described"
