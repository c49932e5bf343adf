#!/usr/bin/env bash
# Runs a test program on a group of cases and fails unless at least one case
# ran and none was skipped: an entry whose cases all skip (no display, no
# xdotool) would otherwise report success.
# Usage: every_case_ran.sh PROGRAM [ARGUMENTS...]
set -o pipefail
output="$(mktemp)"
trap 'rm -f "$output"' EXIT
"$@" 2>&1 | tee "$output" || exit $?
if grep -q '^\[  SKIPPED \]' "$output"; then
  echo "every_case_ran: cases were skipped; this entry must run them all" >&2
  exit 1
fi
if ! grep -q '^\[       OK \]' "$output"; then
  echo "every_case_ran: no case ran" >&2
  exit 1
fi
