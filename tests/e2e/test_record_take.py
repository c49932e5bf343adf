"""Recording a take as a musician does: the hardware input is connected to
"Audio Track" from its track panel, a record loop is drawn from the keyboard,
and a 1 kHz sine played into the input while the loop passes becomes the
take. The song is saved through the save dialog, quits without a question,
reopens from the command line looking as it did, and saves again to the same
project and sample-identical media."""
import glob
import os
import time
import unittest
import xml.etree.ElementTree as ElementTree

import numpy

from harness import wait_until
from pictures import CARET_AT_THE_START, differing_pixels
from songs import SongCase, canonical_song, project_file, save_again, save_through_dialog
from sound import RATE, JackProbe, app_inputs, dominant_hz, read_channels

# Points of a 1024 x 768 window, whose menu bar is 25 high: the middle of the
# second lane ("Audio Track"); the add button of the track panel's Input
# section, the first section of the scroll area at (4, 34) of the panel, its
# content 13 points in and 8 down, the button 22 points from the section's
# right edge (content width 237 - 30) and 1 down, 13 x 13.
AUDIO_LANE = (600, 200)
INPUT_ADD_BUTTON = (4 + 13 + 207 - 22 + 6, 25 + 34 + 8 + 1 + 6)
# The patch bay's audio inputs listed by the button's menu: two mono, then the stereo pair.
STEREO_INPUT = "system In (Stereo) 1/2"


def record_loops(project):
    """(track name, loop element) of every record loop in the project."""
    return [(track.get("name"), loop) for track in ElementTree.parse(project).getroot().iter("track")
            for loop in track.iter("loop") if loop.get("regionType") == "0"]


def media(package):
    """The package's audio media, by file name."""
    return {os.path.basename(f): f for f in sorted(glob.glob(os.path.join(glob.escape(package), "audio", "*")))}


class RecordTake(SongCase):
    def connect_the_hardware_input(self, app):
        app.hover(*AUDIO_LANE)
        app.key("t", "t")
        panel = app.drawn_screenshot(os.path.join(self.desktop.root, "panel.png"))
        app.click(*INPUT_ADD_BUTTON)
        menu = app.popup_menu()
        app.press("Down", "Down", "Down", "Return")
        wait_until("the menu to close", lambda: menu not in app.windows())
        # The connection is made once the menu has gone: the Input section
        # shows its row, and the track takes the input's name.
        now = os.path.join(self.desktop.root, "connected.png")
        wait_until("the cable's row in the panel",
                   lambda: differing_pixels(panel, app.screenshot(now), [CARET_AT_THE_START]) > 0)
        app.key("t", "t")

    def test_a_take_recorded_from_the_input_is_saved_and_reopens_as_it_was(self):
        app = self.start(title="New Song")
        inputs = wait_until("the application's input ports", lambda: app_inputs(self.desktop))
        self.connect_the_hardware_input(app)
        # The caret starts on the first lane at beat 0: one lane down, then
        # Ctrl held over four right arrows draws the record loop.
        app.key("Down")
        app.hold("ctrl", "Right", "Right", "Right", "Right")
        package = save_through_dialog(app, os.path.join(self.desktop.home, "Take.vyr"))
        drawn = record_loops(project_file(package))
        self.assertEqual([name for name, _ in drawn], [STEREO_INPUT], "one record loop, on the renamed track")
        span = drawn[0][1].find("Doubleinterval")
        begin, end = float(span.get("begin")), float(span.get("end"))
        self.assertEqual(begin, 0.0)
        self.assertGreater(end, begin)
        bpm = float(ElementTree.parse(project_file(package)).getroot().find(".//transport").get("bpm"))
        loop_seconds = (end - begin) * 60.0 / bpm

        sine = JackProbe(self.desktop, None, [], sines=[(1000, port) for port in inputs])
        self.addCleanup(sine.close)
        app.key("r", "Return")
        time.sleep(loop_seconds + 2.0)
        app.key("space", "r")
        sine.stop()
        save_again(app, package)

        project = project_file(package)
        clips = list(ElementTree.parse(project).getroot().iter("clip"))
        self.assertEqual(len(clips), 1, "one take")
        take = media(package).get(clips[0].get("id") + ".wav")
        self.assertIsNotNone(take, media(package))
        channels = read_channels(take)
        # The take holds the loop's time after the clip's lead-in padding.
        loop_frames = round(loop_seconds * RATE)
        self.assertEqual(channels.shape[1] - int(clips[0].get("padSamples")), loop_frames)
        for index, channel in enumerate(channels):
            with self.subTest(channel=index):
                self.assertAlmostEqual(dominant_hz(channel), 1000.0, delta=2.0)
                # The sine sounds through the whole take, at the level it was played.
                self.assertGreater(numpy.count_nonzero(numpy.abs(channel) > 0.05), 0.9 * loop_frames)
                self.assertAlmostEqual(float(numpy.abs(channel).max()), 0.5, delta=0.02)

        saved = {name: read_channels(path) for name, path in media(package).items() if name.endswith(".wav")}
        app, reference = self.quit_and_reopen_unchanged(app, package, AUDIO_LANE)
        save_again(app, package)
        self.assertEqual(canonical_song(project_file(package)), canonical_song(reference))
        again = {name: read_channels(path) for name, path in media(package).items() if name.endswith(".wav")}
        self.assertEqual(sorted(again), sorted(saved))
        for name, samples in saved.items():
            self.assertTrue(numpy.array_equal(again[name], samples), f"{name} changed on the way through a reopening")
        self.quit_without_question(app)


if __name__ == "__main__":
    unittest.main()
