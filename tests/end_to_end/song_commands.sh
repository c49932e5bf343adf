#!/usr/bin/env bash
# The real application driven as a user would: it starts on a new song, Ctrl+N
# makes another, Ctrl+S saves it through the desktop's save dialog under a
# typed name, the title follows, Ctrl+Q quits; started again with the package
# on the command line it opens the song. Two instances at once keep each
# other's start-up folder.
set -euo pipefail
app="$1"
export XDG_CONFIG_HOME="$(mktemp -d)" TMPDIR="$(mktemp -d)" GSETTINGS_BACKEND=memory GDK_BACKEND=x11 \
  LIBGL_ALWAYS_SOFTWARE=1 GTK_USE_PORTAL=0
songs="$(mktemp -d)"
trap 'rm -rf "$XDG_CONFIG_HOME" "$TMPDIR" "$songs"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/private_jack.sh"
start_private_jack vyr-song-commands
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  stop_private_jack
  rm -rf "$XDG_CONFIG_HOME" "$TMPDIR" "$songs"
}
trap cleanup EXIT

fail() { echo "$*"; [ -n "${shot_dir:-}" ] && import -window root "$shot_dir/failure.png" 2>/dev/null; exit 1; }

# Starts the application with its arguments; waits for a window of that title.
start() {
  local title="$1"; shift
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$app" "$@" >>"$TMPDIR/app.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  if ! wid="$(timeout 30 xdotool search --sync --name "^Brevant VYR2: $title\$" | head -1)"; then
    cat "$TMPDIR/app.log"; fail "no window titled 'Brevant VYR2: $title'"
  fi
}

# Keys go to the window under the pointer: there is no window manager.
keys() {
  xdotool mousemove --window "$wid" 500 300 sleep 0.3
  xdotool key --clearmodifiers "$@"
}

expect_title() {
  if ! timeout 15 xdotool search --sync --name "^Brevant VYR2: $1\$" >/dev/null; then
    fail "the title is '$(xdotool getwindowname "$wid")', not 'Brevant VYR2: $1'"
  fi
}

expect_exit() {
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the application still runs 20 s after $1"
  local status=0
  wait "$pid" || status=$?
  [ "$status" = 0 ] || { cat "$TMPDIR/app.log"; fail "the application exited with $status after $1"; }
}

start "New Song"
sleep 1
keys ctrl+n
sleep 1
expect_title "New Song"
keys ctrl+s
# The desktop's save dialog, its name field holding "New Song".
dialog="$(timeout 15 xdotool search --sync --name '^Save "New Song"$' | head -1)" || fail "no save dialog"
sleep 0.5
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key --window "$dialog" ctrl+a
xdotool type --window "$dialog" --delay 20 "$songs/Typed Tune"
sleep 0.3
xdotool key --window "$dialog" Return
expect_title "Typed Tune"
[ -f "$songs/Typed Tune.vyr/Typed Tune project.vyr" ] || fail "no package 'Typed Tune.vyr' with its project"
keys ctrl+q
expect_exit "Ctrl+Q"

# The package on the command line opens in place of the new song.
start "Typed Tune" "$songs/Typed Tune.vyr"
# A second instance starts beside it and leaves the first one's folder alone.
first_folder="$(ls -d "$TMPDIR"/brevant-vyr2-*/VYR-"$pid")" || fail "no start-up folder of the first instance"
touch "$first_folder/in use"
first_pid="$pid"; first_wid="$wid"
start "New Song"
second_pid="$pid"
[ -e "$first_folder/in use" ] || fail "the second instance wiped the first one's start-up folder"
kill -TERM "$second_pid"
pid="$second_pid"; expect_exit "SIGTERM to the second instance"
pid="$first_pid"; wid="$first_wid"
keys ctrl+q
expect_exit "Ctrl+Q in the opened song"
[ ! -e "$first_folder" ] || fail "the start-up folder outlived its instance"
# A critical warning of GTK or GLib at any time is a fault.
if grep -E '(Gtk|GLib|GLib-GObject|GLib-GIO|Gdk)-CRITICAL' "$TMPDIR/app.log"; then
  fail "the application printed critical warnings"
fi
