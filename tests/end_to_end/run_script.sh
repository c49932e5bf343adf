#!/usr/bin/env bash
# ./run stops the JACK server it started however it ends: the application
# exiting or failing, and a SIGTERM, SIGINT or SIGHUP to the script itself,
# which also ends the application. The script runs in a copy of the tree whose
# set-up, build, application and JACK programs are stand-ins that record
# their process ids; nothing real is started.
set -euo pipefail
run_script="$1"
compgen -G "/dev/snd/pcmC*" >/dev/null && { echo "a sound card: ./run starts no JACK server here"; exit 77; }

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
tree="$root/tree" bin="$root/bin"
mkdir -p "$tree/tools" "$tree/build/release/bin" "$bin"
cp "$run_script" "$tree/run"
printf '#!/bin/sh\nexit 0\n' >"$tree/tools/setup.sh"
printf '#!/bin/sh\nexit 0\n' >"$tree/tools/build.sh"
# The application: records its pid, then sleeps, or exits with $APP_EXIT at once.
cat >"$tree/build/release/bin/brevant-vyr2" <<'APP'
#!/usr/bin/env bash
echo $$ >"$STATE/app.pid"
if [ -n "${APP_EXIT:-}" ]; then
  for _ in $(seq 100); do [ -s "$STATE/jackd.pid" ] && break; sleep 0.05; done
  exit "$APP_EXIT"
fi
trap 'exit 0' TERM
sleep 600 & wait
APP
# The JACK server and its waiting tool: no server runs until the stand-in starts.
cat >"$bin/jackd" <<'JACKD'
#!/usr/bin/env bash
echo $$ >"$STATE/jackd.pid"
trap 'exit 0' TERM
sleep 600 & wait
JACKD
cat >"$bin/jack_wait" <<'WAIT'
#!/bin/sh
case "$*" in *-c*) echo "not running" ;; esac
exit 0
WAIT
chmod +x "$tree/run" "$tree/tools/"*.sh "$tree/build/release/bin/brevant-vyr2" "$bin/"*

alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }
failures=0

# check NAME SIGNAL APP_EXIT EXPECTED_STATUS: SIGNAL is sent to the script once the
# application runs (none: the application ends by itself with APP_EXIT).
check() {
  local name="$1" signal="$2" app_exit="$3" expected="$4"
  export STATE="$root/$name"
  mkdir -p "$STATE"
  # A background job of a script starts with SIGINT ignored; a terminal's Ctrl+C reaches a foreground one.
  PATH="$bin:$PATH" APP_EXIT="$app_exit" TMPDIR="$STATE" env --default-signal=INT "$tree/run" >"$STATE/run.log" 2>&1 &
  local script=$!
  for _ in $(seq 100); do [ -s "$STATE/app.pid" ] && [ -s "$STATE/jackd.pid" ] && break; sleep 0.05; done
  local jackd app
  jackd="$(cat "$STATE/jackd.pid" 2>/dev/null || true)"
  app="$(cat "$STATE/app.pid" 2>/dev/null || true)"
  [ "$signal" != none ] && kill -"$signal" "$script"
  local status=0
  for _ in $(seq 100); do alive "$script" || break; sleep 0.05; done
  if alive "$script"; then
    echo "FAIL $name: the script still runs 5 s later"; kill -KILL "$script"; failures=$((failures + 1))
  fi
  wait "$script" || status=$?
  local problems=""
  [ -z "$jackd" ] && problems+=" no JACK server was started;"
  alive "$jackd" && problems+=" the JACK server ($jackd) still runs;"
  alive "$app" && problems+=" the application ($app) still runs;"
  [ "$status" = "$expected" ] || problems+=" the script exited with $status, not $expected;"
  if [ -n "$problems" ]; then
    echo "FAIL $name:$problems"; cat "$STATE/run.log"; failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
  alive "$jackd" && kill -KILL "$jackd"
  alive "$app" && kill -KILL "$app"
  return 0
}

#     name             signal  app exit  script status
check app_quits        none    0         0
check app_fails        none    3         3
check sigterm          TERM    ""        143
check sigint           INT     ""        130
check sighup           HUP     ""        129
[ "$failures" = 0 ]
