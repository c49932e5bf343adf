#!/usr/bin/env bash
# The application opens its window titled for a new song on an X display, with
# a content of 1024 x 768 that the stage draws, and exits cleanly when its
# window is closed (as a window manager's close button asks) and when it is
# sent SIGTERM.
set -euo pipefail
app="$1"
close_window="$2"
export XDG_CONFIG_HOME="$(mktemp -d)" TMPDIR="$(mktemp -d)" GSETTINGS_BACKEND=memory
shot="$TMPDIR/shot.png"
trap 'rm -rf "$XDG_CONFIG_HOME" "$TMPDIR"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/private_jack.sh"
start_private_jack vyr-end-to-end
trap 'stop_private_jack; rm -rf "$XDG_CONFIG_HOME" "$TMPDIR"' EXIT

# LeakSanitizer's tracer can crash while it stops the threads of a process that
# the GL driver and GTK have filled with threads, failing a clean run; the
# test programs check for leaks, this test checks the window.
start() {
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$app" >>"$TMPDIR/app.log" 2>&1 &
  pid=$!
  if ! wid="$(timeout 30 xdotool search --sync --name '^Brevant VYR2: New Song$' | head -1)"; then
    echo "no window titled 'Brevant VYR2: New Song'"; kill "$pid"; exit 1
  fi
}

# Waits up to 20 s for the application to end; fails unless it exits with 0.
expect_clean_exit() {
  local how="$1"
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "the application is still running 20 s after $how"; kill -KILL "$pid"; exit 1
  fi
  local status=0
  wait "$pid" || status=$?
  if [ "$status" != 0 ]; then
    echo "the application exited with $status after $how"; exit 1
  fi
}

start
geometry="$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')"
if [ "$geometry" != "1024x768" ]; then
  echo "the window is $geometry, not 1024x768"; kill "$pid"; exit 1
fi
# The stage clears to the song's dark background (or its darker grid band),
# seen in the header column below the lanes, which the six tracks of the new
# song fill down to the bottom ruler.
# A loaded machine with a software renderer may take a few seconds for the first frame.
song_background() {
  import -window "$wid" "$shot"
  colour="$(convert "$shot" -format '%[fx:int(255*p{60,700}.r)],%[fx:int(255*p{60,700}.g)],%[fx:int(255*p{60,700}.b)]' info:)"
  IFS=, read -r red green blue <<<"$colour"
  [ "$red" -ge 10 ] && [ "$red" -le 45 ] && [ "$green" -ge 10 ] && [ "$green" -le 45 ] \
    && [ "$blue" -ge 10 ] && [ "$blue" -le 50 ] && [ "$blue" -gt "$red" ]
}
shown=""
for _ in $(seq 10); do
  sleep 1
  if song_background; then shown=1; break; fi
done
if [ -z "$shown" ]; then
  echo "the window shows ($colour), not the song's background"; kill "$pid"; exit 1
fi
"$close_window" "$wid"
expect_clean_exit "its window was closed"

start
kill -TERM "$pid"
expect_clean_exit "SIGTERM"
# A critical warning of GTK or GLib at any time is a fault.
if grep -E '(Gtk|GLib|GLib-GObject|GLib-GIO|Gdk)-CRITICAL' "$TMPDIR/app.log"; then
  echo "the application printed critical warnings"; exit 1
fi
