"""The soak: a song of 32 stretched audio tracks, opened from the command
line, plays under the global loop for ten minutes (VYR_E2E_SOAK_SECONDS),
its tempo lowered a third of the way in and raised again at two thirds,
with no xrun, its output never silent and never clipped, its resident
memory flat, and space still stops it at the end. JACK idles for a minute
first, with no xrun, so that any xrun while playing is the application's;
where JACK alone has xruns, the machine cannot judge and the soak is skipped."""
import os
import time
import unittest

import numpy

from harness import wait_until
from soak_song import TRACKS, make_soak_package
from songs import SongCase
from sound import JackProbe, app_outputs, peak, read_channels

PLAY_SECONDS = float(os.environ.get("VYR_E2E_SOAK_SECONDS", "600"))
IDLE_SECONDS = float(os.environ.get("VYR_E2E_SOAK_IDLE_SECONDS", "60"))
SAMPLE_EVERY = 10.0


class Soak(SongCase):
    def build_song(self):
        return make_soak_package(self.start(title="New Song"), self.desktop.home, TRACKS)

    def listen(self, name, seconds=3.0):
        """A few seconds of the application's outputs."""
        probe = JackProbe(self.desktop, os.path.join(self.desktop.root, name), app_outputs(self.desktop))
        self.addCleanup(probe.close)
        time.sleep(seconds)
        probe.stop()
        return read_channels(probe.path)

    def test_thirty_two_stretched_tracks_play_for_minutes(self):
        package = self.build_song()

        idle = JackProbe(self.desktop, "", [])
        self.addCleanup(idle.close)
        time.sleep(IDLE_SECONDS)
        idle_xruns = idle.stop()["xruns"]
        if idle_xruns:
            # Then no xrun could be laid at the application's door.
            self.skipTest(f"JACK alone had {idle_xruns:.0f} xruns in its idle time: this machine is too busy to judge")

        app = self.start(package, title="Soak")
        app.drawn_screenshot(os.path.join(self.desktop.root, "soak-open.png"))
        counter = JackProbe(self.desktop, "", [])
        self.addCleanup(counter.close)
        app.key("g", "g", "space")
        started = time.monotonic()
        resident, quiet, clipped = [], [], []
        next_listen = started + 5.0
        # Held b with the left and right arrows: the tempo 20 bpm down, then up again.
        tempo_changes = [(PLAY_SECONDS / 3.0, "Left"), (2.0 * PLAY_SECONDS / 3.0, "Right")]
        while time.monotonic() - started < PLAY_SECONDS:
            app.check_alive()
            while tempo_changes and time.monotonic() - started >= tempo_changes[0][0]:
                arrow = tempo_changes.pop(0)[1]
                app.hold("b", arrow, arrow)
            resident.append((time.monotonic() - started, app.resident_kib()))
            if time.monotonic() >= next_listen:
                heard = self.listen(f"soak-{len(resident)}.wav")
                at = time.monotonic() - started
                if peak(heard) < 0.01:
                    quiet.append(at)
                if peak(heard) >= 0.99:
                    clipped.append(at)
                next_listen = time.monotonic() + 60.0
            time.sleep(max(0.0, SAMPLE_EVERY - (time.monotonic() - started) % SAMPLE_EVERY))
        report = counter.stop()

        print(f"soak: {PLAY_SECONDS:.0f} s, xruns {report['xruns']:.0f}, DSP load mean {report['dsp_load_mean']:.1f} %"
              f", worst {report['dsp_load_max']:.1f} %; resident {resident[min(6, len(resident) - 1)][1] / 1024:.1f} MiB"
              f" at 1 min, {resident[-1][1] / 1024:.1f} MiB at the end")
        faults = []
        if report["xruns"]:
            faults.append(f"xruns at {report['xrun_at']} s of playing")
        if quiet:
            faults.append(f"the output fell silent at {quiet} s")
        if clipped:
            faults.append(f"the output clipped at {clipped} s")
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
