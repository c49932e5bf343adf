# Sourced by the end-to-end scripts. The application needs an audio output:
# without a sound card it gets a private JACK server with the dummy backend,
# as ./run gives one. start_private_jack NAME sets jack_pid (empty when the
# machine has a sound card); stop_private_jack ends that server.
start_private_jack() {
  jack_pid=""
  compgen -G "/dev/snd/pcmC*" >/dev/null && return 0
  export JACK_DEFAULT_SERVER="$1-$$" JACK_NO_START_SERVER=1
  "${VYR_JACK_RECLAIM:-true}"  # places of killed test servers would block this one
  jackd --no-realtime --timeout 10000 --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 \
    >"$TMPDIR/jackd.log" 2>&1 &
  jack_pid=$!
  # The server takes clients a moment before its playback ports exist.
  for _ in $(seq 150); do
    jack_lsp -s "$JACK_DEFAULT_SERVER" 2>/dev/null | grep -q '^system:playback_1$' && return 0
    sleep 0.1
  done
  echo "the JACK server did not start:"; cat "$TMPDIR/jackd.log"; kill "$jack_pid"; exit 1
}

stop_private_jack() {
  if [ -n "${jack_pid:-}" ]; then kill "$jack_pid" 2>/dev/null; wait "$jack_pid" 2>/dev/null || true; fi
}
