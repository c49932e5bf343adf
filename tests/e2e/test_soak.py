"""The soak: a song of 32 stretched audio tracks, opened from the command
line, plays under the global loop for ten minutes (VYR_E2E_SOAK_SECONDS),
its tempo lowered a third of the way in and raised again at two thirds,
its output never silent and never clipped, its resident memory flat, and
space still stops it at the end.

Its xruns are judged against a bare peer in the same run: a second JACK
server beside the application's, with a client standing where the
application stands that plays a sine and works as long each cycle, beside
as many real-time helpers as the application's stretch-ahead workers,
counted and listened to the same way. A virtual machine stalls real-time threads for milliseconds now and
then (a cyclic wake-up test here saw 4.5 ms in a minute, quiet), which costs
either server an xrun; the application fails when it has more xruns than
such stalls would give it, that is when a peer meeting the same machine at
the same time had so few that chance alone would hardly split them so."""
import os
import time
import unittest

import numpy

from harness import JackServer, thread_cpu_seconds, wait_until
from soak_song import TRACKS, make_soak_package
from songs import SongCase
from sound import JackProbe, app_outputs, chance_of_as_many, peak, read_channels

PLAY_SECONDS = float(os.environ.get("VYR_E2E_SOAK_SECONDS", "600"))
SAMPLE_EVERY = 10.0
# Below this chance the application's share of the two sides' xruns is its own doing.
BY_CHANCE_BELOW = 0.01
# The peer meets the machine as the application does: its callback works
# as long as the application's (a DSP load near 7 %, the sine's 2 % with
# this), beside as many real-time helpers as the application's stretch-ahead
# workers, each napping 250 us and working some 17 % of a core (the four
# workers' 70 % in a 90 s soak).
PEER_BUSY = 0.05
AHEAD_WORKERS = min(4, max(1, (os.cpu_count() or 1) // 2))
PEER_HELPER_BUSY = 0.7 / AHEAD_WORKERS


def cpu_shares(before, after, seconds):
    """Each thread name's CPU over `seconds`, in % of one core, busiest first."""
    shares = {name: 100.0 * (used - before.get(name, 0.0)) / seconds for name, used in after.items()}
    return {name: round(share, 1) for name, share in sorted(shares.items(), key=lambda kv: -kv[1]) if share >= 0.1}


class Soak(SongCase):
    def build_song(self):
        return make_soak_package(self.start(title="New Song"), self.desktop.home, TRACKS)

    def start_peer(self):
        """The second server and its bare peer, a client that plays a sine to
        the server's outputs as the application plays the song to its own;
        returns the peer's listener, started."""
        env = self.desktop.env(JACK_DEFAULT_SERVER=self.desktop.jack_name + "-peer")
        server = JackServer(env["JACK_DEFAULT_SERVER"], os.path.join(self.desktop.root, "jackd-peer.log"), env)
        self.addCleanup(server.close)
        peer = JackProbe(server, "", [], sines=[(660, "system:playback_1"), (660, "system:playback_2")],
                         busy=PEER_BUSY, helpers=AHEAD_WORKERS, helper_busy=PEER_HELPER_BUSY)
        self.addCleanup(peer.close)
        return peer, self.listener(server, sorted(p for p in server.ports() if ":sine_" in p))

    def listener(self, server, ports):
        """A client that counts the server's xruns and keeps the loudest sample
        of `ports` in each second, there from the first second to the last."""
        probe = JackProbe(server, "", ports, peaks=1.0)
        self.addCleanup(probe.close)
        return probe

    def listen(self, name, seconds):
        probe = JackProbe(self.desktop, os.path.join(self.desktop.root, name), app_outputs(self.desktop))
        self.addCleanup(probe.close)
        time.sleep(seconds)
        probe.stop()
        return read_channels(probe.path)

    def test_thirty_two_stretched_tracks_play_for_minutes(self):
        package = self.build_song()

        app = self.start(package, title="Soak")
        app.drawn_screenshot(os.path.join(self.desktop.root, "soak-open.png"))
        peer, peer_listener = self.start_peer()
        listener = self.listener(self.desktop, app_outputs(self.desktop))
        late_before = len(self.desktop.jack.late_clients())
        app.key("g", "g", "space")
        started = time.monotonic()
        cpu_before = app.thread_cpu_seconds(), thread_cpu_seconds(peer.process.pid)
        resident = []
        # Held b with the left and right arrows: the tempo 20 bpm down, then up again.
        tempo_changes = [(PLAY_SECONDS / 3.0, "Left"), (2.0 * PLAY_SECONDS / 3.0, "Right")]
        while time.monotonic() - started < PLAY_SECONDS:
            app.check_alive()
            while tempo_changes and time.monotonic() - started >= tempo_changes[0][0]:
                arrow = tempo_changes.pop(0)[1]
                app.hold("b", arrow, arrow)
            resident.append((time.monotonic() - started, app.resident_kib()))
            time.sleep(max(0.0, SAMPLE_EVERY - (time.monotonic() - started) % SAMPLE_EVERY))
        played = time.monotonic() - started
        cpu = [cpu_shares(before, after, played) for before, after in
               zip(cpu_before, (app.thread_cpu_seconds(), thread_cpu_seconds(peer.process.pid)))]
        report, peer_report = listener.stop(), peer_listener.stop()

        xruns, peer_xruns = int(report["xruns"]), int(peer_report["xruns"])
        chance = chance_of_as_many(xruns, peer_xruns)
        print(f"soak: {PLAY_SECONDS:.0f} s, xruns {xruns} (the bare peer's {peer_xruns}; as many or more by chance:"
              f" {chance:.3f}), DSP load mean {report['dsp_load_mean']:.1f} %, worst {report['dsp_load_max']:.1f} %"
              f" (the peer's {peer_report['dsp_load_mean']:.1f} %, {peer_report['dsp_load_max']:.1f} %);"
              f" resident {resident[min(6, len(resident) - 1)][1] / 1024:.1f} MiB"
              f" at 1 min, {resident[-1][1] / 1024:.1f} MiB at the end")
        print(f"soak: the xruns at {[round(t, 2) for t in report['xrun_at']]} s, the late client and its state by"
              f" the server: {self.desktop.jack.late_clients()[late_before:]}; the peer's at"
              f" {[round(t, 2) for t in peer_report['xrun_at']]} s")
        print(f"soak: CPU by thread, % of a core: the application's {cpu[0]}, the peer's {cpu[1]}")
        faults = []
        if chance < BY_CHANCE_BELOW:
            faults.append(f"{xruns} xruns at {report['xrun_at']} s, where the bare peer had {peer_xruns}")
        # Every second of the song holds bursts; the listener began a moment
        # before space and stopped a moment after the last second played.
        playing = report["peaks"][2:-1]
        quiet = [second + 2 for second, loudest in enumerate(playing) if loudest < 0.01]
        clipped = [second + 2 for second, loudest in enumerate(playing) if loudest >= 0.99]
        if len(playing) < PLAY_SECONDS - 5:
            faults.append(f"the listener heard {len(playing)} seconds of {PLAY_SECONDS:.0f}")
        if quiet:
            faults.append(f"the output fell silent in the seconds {quiet}")
        if clipped:
            faults.append(f"the output clipped in the seconds {clipped}")
        # The baseline is the second minute: over the song loop's first six
        # wraps (some 40 s of the soak's song) every player writes its
        # stretchers' buffers a part further and that part becomes resident,
        # 45 MiB in all, made in full when the song opened; from there
        # resident memory stays flat, wrap after wrap, at either tempo.
        second = [kib for t, kib in resident if 60.0 <= t < 120.0]
        last = [kib for t, kib in resident if t >= resident[-1][0] - 60.0]
        if second and PLAY_SECONDS >= 180.0:
            allowed = max(0.01 * numpy.mean(second), 2048)
            if abs(numpy.mean(last) - numpy.mean(second)) >= allowed:
                faults.append(f"resident memory grows: {resident}")
        self.assertEqual(faults, [])

        # The application still answers keys: space stops it, and it falls silent.
        app.key("space")
        wait_until("the output to fall silent after space",
                   lambda: peak(self.listen("soak-stopped.wav", 1.0)) < 0.01, timeout=30, interval=0.5)


if __name__ == "__main__":
    unittest.main()
