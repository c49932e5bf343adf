"""Files dragged from another program onto the song window: a WAV loop and a
MIDI file dropped together show the overlay "Importing media..." while they
are read, and become new lanes, which a save through the real dialog keeps."""
import os
import subprocess
import threading
import unittest
import xml.etree.ElementTree as ElementTree

from drops import DRAG_SOURCE, DROP_POINT, drag_from_source, header_brightness, shows_the_overlay
from harness import Desktop, wait_until
from pictures import differing_fraction
from songs import DEFAULT_TRACKS, TITLE, project_file, save_through_dialog, track_names


def loop_wav(path):
    """Two bars at 120 bpm: a 660 Hz burst on each beat."""
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", path, "synth", "0.05", "sine", "660",
                    "fade", "0", "0.05", "0.04", "pad", "0", "0.45", "repeat", "7"], check=True)
    return path


def groove_mid(path):
    """One track of four quarter notes at 120 bpm (a format-0 file)."""
    import mido
    song = mido.MidiFile(type=0, ticks_per_beat=480)
    track = mido.MidiTrack()
    song.tracks.append(track)
    track.append(mido.MetaMessage("set_tempo", tempo=500000, time=0))
    for note in (60, 64, 67, 72):
        track.append(mido.Message("note_on", note=note, velocity=100, time=0))
        track.append(mido.Message("note_off", note=note, velocity=0, time=480))
    song.save(path)
    return path


class Recorder(threading.Thread):
    """Screenshots of one window, one after another, until stopped."""

    def __init__(self, app, folder):
        super().__init__(daemon=True)
        self.app, self.folder = app, folder
        self.shots = []
        self.stopping = threading.Event()

    def run(self):
        while not self.stopping.is_set():
            path = os.path.join(self.folder, f"during-{len(self.shots):04d}.png")
            if self.app.desktop.run("import", "-window", self.app.window, path, check=False).returncode == 0:
                self.shots.append(path)

    def stop(self):
        self.stopping.set()
        self.join(30)


class Drops(unittest.TestCase):
    def setUp(self):
        if not DRAG_SOURCE:
            self.skipTest("VYR_DRAG_SOURCE names no drag-source program")
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)

    def test_a_wav_and_a_midi_file_dropped_together_become_new_lanes(self):
        media = os.path.join(self.desktop.home, "media")
        os.makedirs(media)
        wav = loop_wav(os.path.join(media, "burst loop.wav"))
        mid = groove_mid(os.path.join(media, "groove.mid"))

        app = self.desktop.start_app()
        self.addCleanup(app.close)
        app.wait_window(TITLE + "New Song")
        self.desktop.wait_plugin_scan()
        app.hover(*DROP_POINT)
        before = app.drawn_screenshot(os.path.join(self.desktop.root, "before.png"))
        resting = header_brightness(before)

        recorder = Recorder(app, self.desktop.root)
        recorder.start()
        try:
            drag_from_source(self, app, wav, mid)
            # The overlay goes once both files are read and its fade has run.
            app.hover(*DROP_POINT)
            after = os.path.join(self.desktop.root, "after.png")
            wait_until("the overlay to go and new lanes to show", lambda: (
                app.screenshot(after) and differing_fraction(before, after) > 0.002
                and header_brightness(after) > 0.9 * resting), timeout=60, interval=0.5)
        finally:
            recorder.stop()
        app.check_alive()
        darkened = [shot for shot in recorder.shots if header_brightness(shot) < 0.7 * resting]
        self.assertTrue(darkened, f"no screenshot of {len(recorder.shots)} shows the overlay "
                                  f"(kept in {self.desktop.screen_evidence()})")
        # The overlay's box, with its label in the overlay's blue over the darkened screen.
        self.assertTrue(shows_the_overlay(darkened[len(darkened) // 2]), f"no label in {darkened[len(darkened) // 2]}")

        package = save_through_dialog(app, os.path.join(self.desktop.home, "Dropped.vyr"))
        song = ElementTree.parse(project_file(package)).getroot()
        tracks = track_names(project_file(package))
        self.assertEqual(tracks[:len(DEFAULT_TRACKS)], DEFAULT_TRACKS)
        added = tracks[len(DEFAULT_TRACKS):]
        # One track for the loop and one for the MIDI file's only track.
        self.assertEqual(len(added), 2, tracks)
        self.assertIn("groove: 1", added)
        kinds = [track.get("trackType") for track in song.iter("track")][len(DEFAULT_TRACKS):]
        self.assertEqual(sorted(kinds), ["0", "1"], kinds)
        app.key("ctrl+q")
        self.assertEqual(app.wait_exit(), 0, app.output()[-2000:])


if __name__ == "__main__":
    unittest.main()
