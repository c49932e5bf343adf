#!/usr/bin/env bash
# The application opens its window titled for a new song on an X display, with
# a content of 1024 x 768 that the stage draws, and exits cleanly when asked to quit.
set -euo pipefail
app="$1"
export XDG_CONFIG_HOME="$(mktemp -d)" TMPDIR="$(mktemp -d)" GSETTINGS_BACKEND=memory
shot="$TMPDIR/shot.png"
trap 'rm -rf "$XDG_CONFIG_HOME" "$TMPDIR"' EXIT

# LeakSanitizer's tracer can crash while it stops the threads of a process that
# the GL driver and GTK have filled with threads, failing a clean run; the
# test programs check for leaks, this test checks the window.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$app" &
pid=$!
if ! wid="$(timeout 30 xdotool search --sync --name '^Brevant VYR2: New Song$' | head -1)"; then
  echo "no window titled 'Brevant VYR2: New Song'"; kill "$pid"; exit 1
fi
geometry="$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')"
if [ "$geometry" != "1024x768" ]; then
  echo "the window is $geometry, not 1024x768"; kill "$pid"; exit 1
fi
# The stage clears to the application's dark background.
sleep 1
import -window "$wid" "$shot"
colour="$(convert "$shot" -format '%[pixel:p{512,384}]' info:)"
case "$colour" in
  "srgb(30,32,35)") ;;
  *) echo "the window shows $colour, not the stage's background"; kill "$pid"; exit 1 ;;
esac
kill -TERM "$pid"
wait "$pid"
