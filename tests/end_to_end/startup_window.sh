#!/usr/bin/env bash
# The application opens its window titled for a new song on an X display and
# exits cleanly when asked to quit.
set -euo pipefail
app="$1"
export XDG_CONFIG_HOME="$(mktemp -d)" TMPDIR="$(mktemp -d)"
trap 'rm -rf "$XDG_CONFIG_HOME" "$TMPDIR"' EXIT

"$app" &
pid=$!
if ! timeout 30 xdotool search --sync --name '^Brevant VYR2: New Song$' >/dev/null; then
  echo "no window titled 'Brevant VYR2: New Song'"; kill "$pid"; exit 1
fi
kill -TERM "$pid"
wait "$pid"
