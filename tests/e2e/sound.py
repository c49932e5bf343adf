"""What the application sounds like, heard through the project's JACK
client (vyr_jack_probe) standing where a sound card would: it records the
application's output ports, can play a sine into its inputs, and counts the
server's xruns."""
import math
import os
import select
import signal
import subprocess
import time

import numpy

from harness import PROBE, Timeout

RATE = 48000


class JackProbe:
    """Records `sources` (JACK port names) into `path` until stopped; plays
    each (hz, port) of `sines` meanwhile. With `peaks` (seconds) it records
    nothing but keeps the loudest sample of each stretch that long. `busy`
    is the fraction of each cycle that its callback works; `helpers` starts
    that many threads at the callback's priority that nap 250 us at a time
    and work `helper_busy` of a cycle once each cycle."""

    def __init__(self, desktop, path, sources, sines=(), peaks=None, busy=0.0, helpers=0, helper_busy=0.0):
        if not PROBE:
            raise RuntimeError("VYR_JACK_PROBE names no probe")
        self.path = path
        command = [PROBE]
        for hz, port in sines:
            command += ["--sine", str(hz), "--to", port]
        if sources:
            command += ["--peaks", str(peaks)] if peaks else ["--record", path]
            for port in sources:
                command += ["--from", port]
        if busy:
            command += ["--busy", str(busy)]
        if helpers:
            command += ["--helpers", str(helpers), "--helper-busy", str(helper_busy)]
        self.process = subprocess.Popen(command, env=desktop.env(), stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        ready, _, _ = select.select([self.process.stdout], [], [], 15)
        line = self.process.stdout.readline() if ready else ""
        if line.strip() != "ready":
            self.process.kill()
            raise Timeout(f"the JACK probe did not start: {line!r} {self.process.stderr.read()}")
        self.started = time.monotonic()
        self.report = {}

    def seconds(self):
        return time.monotonic() - self.started

    def stop(self):
        """Ends the recording; returns the report: xruns, xrun_at (seconds
        from the probe's first cycle), dsp_load_mean, dsp_load_max and, with
        `peaks`, peaks (the loudest sample of each stretch, on the same clock)."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        out, err = self.process.communicate(timeout=60)
        if self.process.returncode != 0:
            raise AssertionError(f"the JACK probe failed ({self.process.returncode}): {err}")
        self.report["xrun_at"] = []
        self.report["peaks"] = []
        for line in out.splitlines():
            name, _, value = line.partition(" ")
            if name in ("xruns", "dsp_load_mean", "dsp_load_max"):
                self.report[name] = float(value)
            elif name == "xrun_at":
                self.report["xrun_at"].append(int(value) / RATE)
            elif name == "peak":
                self.report["peaks"].append(float(value.split()[1]))
        return self.report

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def app_outputs(desktop, client="Brevant VYR2"):
    return sorted(p for p in desktop.jack_ports() if p.startswith(client + ":out"))


def app_inputs(desktop, client="Brevant VYR2"):
    return sorted(p for p in desktop.jack_ports() if p.startswith(client + ":in"))


def read_channels(path):
    """The recording as a channels x frames float array."""
    channels = int(subprocess.run(["soxi", "-c", path], capture_output=True, text=True, check=True).stdout)
    raw = subprocess.run(["sox", path, "-t", "f32", "-"], capture_output=True, check=True).stdout
    return numpy.frombuffer(raw, dtype=numpy.float32).reshape(-1, channels).T


def onsets(signal_, threshold=0.05, gap_seconds=0.1):
    """Times (s) where the signal rises above `threshold` after `gap_seconds` below it."""
    loud = numpy.flatnonzero(numpy.abs(signal_) > threshold)
    if loud.size == 0:
        return []
    starts = [loud[0]] + [b for a, b in zip(loud, loud[1:]) if b - a > gap_seconds * RATE]
    return [s / RATE for s in starts]


def dominant_hz(signal_):
    """The frequency of the strongest bin of the signal's spectrum."""
    window = numpy.hanning(len(signal_))
    spectrum = numpy.abs(numpy.fft.rfft(signal_ * window))
    return numpy.argmax(spectrum[1:]) * RATE / len(signal_) + RATE / len(signal_)


def peak(signal_):
    return float(numpy.abs(signal_).max()) if len(signal_) else 0.0


def intervals_clear_of(times, xruns, margin=0.05):
    """The intervals between successive `times` that no xrun falls in: across
    a cycle the server dropped, no client can keep time."""
    return [b - a for a, b in zip(times, times[1:])
            if not any(a - margin <= x <= b + margin for x in xruns)]


def chance_of_as_many(own, peers):
    """How likely `own` xruns or more are, of own + peers in all, where both
    sides meet the machine's stalls alike (each xrun as likely to be either
    side's): a one-sided binomial test. Small: the side had more than its share."""
    total = own + peers
    return sum(math.comb(total, k) for k in range(own, total + 1)) / 2.0 ** total
