"""What a musician hears: space plays the new song's metronome out of the
application's JACK ports in time at 120 bpm and space stops it; the Audio
preferences tab shows the JACK device and its "Play test tone" sounds."""
import os
import time
import unittest

import numpy

from harness import Desktop, wait_until
from sound import JackProbe, app_outputs, dominant_hz, intervals_clear_of, onsets, peak, read_channels, RATE
from songs import TITLE


class Sound(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        self.app = self.desktop.start_app()
        self.addCleanup(self.app.close)
        self.app.wait_window(TITLE + "New Song")
        # The first start loads every plug-in of the machine to scan it; the
        # engine is measured once that is over.
        self.desktop.wait_plugin_scan()
        self.outputs = wait_until("the application's output ports", lambda: app_outputs(self.desktop))

    def record(self, name):
        probe = JackProbe(self.desktop, os.path.join(self.desktop.root, name), self.outputs)
        self.addCleanup(probe.close)
        return probe

    def test_space_plays_the_metronome_in_time_and_stops_it(self):
        probe = self.record("metronome.wav")
        self.app.key("space")
        # The clicks are heard for as long as they play: ten seconds of them.
        time.sleep(10.0)
        self.app.key("space")
        stopped_at = probe.seconds()
        time.sleep(1.5)
        report = probe.stop()
        channels = read_channels(probe.path)
        mix = channels.sum(axis=0)

        clicks = onsets(mix)
        self.assertGreaterEqual(len(clicks), 19, f"clicks at {clicks}")
        intervals = numpy.array(intervals_clear_of(clicks, report["xrun_at"]))
        self.assertGreaterEqual(len(intervals), 4, f"xruns at {report['xrun_at']} left too few clicks to time")
        self.assertLess(numpy.abs(intervals - 0.5).max(), 0.005,
                        f"120 bpm gives a click every 0.5 s; intervals {intervals}")
        self.assertLess(peak(channels), 0.99, "the output clips")
        # Space stopped it: nothing after the stop but the last click's tail.
        self.assertLess(clicks[-1], stopped_at + 0.05, f"a click at {clicks[-1]:.3f} s, stopped at {stopped_at:.3f} s")
        tail = mix[int((stopped_at + 0.6) * RATE):]
        self.assertGreater(len(tail), RATE // 2)
        self.assertLess(peak(tail), 0.01, "the output is not silent after the stop")

    def test_the_audio_tab_plays_its_test_tone_on_the_jack_outputs(self):
        self.app.key("ctrl+comma")
        # The tabs and the button are where the Audio tab's layout puts them in a 1024 x 768 window.
        self.app.click(118, 213)  # "Audio"
        probe = self.record("test-tone.wav")
        self.app.click(475, 252)  # "Play test tone"
        time.sleep(2.5)
        probe.stop()
        channels = read_channels(probe.path)
        for index, channel in enumerate(channels):
            with self.subTest(output=self.outputs[index]):
                loud = numpy.flatnonzero(numpy.abs(channel) > 0.02)
                self.assertGreater(loud.size, RATE // 4, "no test tone heard")
                tone = channel[loud[0]:loud[-1]]
                self.assertAlmostEqual(dominant_hz(tone), 440.0, delta=5.0)
                self.assertLess(peak(channel), 0.99)


if __name__ == "__main__":
    unittest.main()
