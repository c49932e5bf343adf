#!/usr/bin/env bash
# Runs a command on the current X display with a window manager (openbox)
# beside it, which is what makes always-on-top and raising without focus mean
# something; the window manager is stopped when the command ends.
set -u
wm_pid=""
if command -v openbox >/dev/null 2>&1; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  # Give it a moment to take over the screen.
  for _ in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
fi
"$@"
status=$?
if [ -n "$wm_pid" ]; then
  kill "$wm_pid" 2>/dev/null
  wait "$wm_pid" 2>/dev/null
fi
exit $status
