"""Files dragged from another program onto the song window: a WAV loop and a
MIDI file dropped together show the overlay "Importing media..." while they
are read, and become new lanes, which a save through the real dialog keeps
with the files' audio and notes."""
import os
import subprocess
import threading
import unittest
import xml.etree.ElementTree as ElementTree

import numpy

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


def audio_frames(path):
    """The sample rate and the frames (one row per frame, one column per channel) of an audio file, as floats."""
    channels = int(subprocess.run(["soxi", "-c", path], check=True, capture_output=True, text=True).stdout)
    rate = float(subprocess.run(["soxi", "-r", path], check=True, capture_output=True, text=True).stdout)
    raw = subprocess.run(["sox", path, "-t", "f32", "-"], check=True, capture_output=True).stdout
    return rate, numpy.frombuffer(raw, dtype=numpy.float32).reshape(-1, channels)


def midi_notes(path):
    """The notes of a MIDI file as (pitch, start, end) in beats, in start order, and its length in beats."""
    import mido
    song = mido.MidiFile(path)
    notes, sounding, length = [], {}, 0
    for track in song.tracks:
        ticks = 0
        for message in track:
            ticks += message.time
            if message.type == "note_on" and message.velocity > 0:
                sounding[(message.channel, message.note)] = ticks
            elif message.type in ("note_on", "note_off") and (message.channel, message.note) in sounding:
                start = sounding.pop((message.channel, message.note))
                notes.append((message.note, start / song.ticks_per_beat, ticks / song.ticks_per_beat))
        length = max(length, ticks)
    return sorted(notes, key=lambda note: (note[1], note[0])), length / song.ticks_per_beat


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

    def check_imported_clips(self, package, song, wav, mid):
        """Each new lane holds one loop whose clip is the dropped file's: the
        loop's frames as the file's, its length the file's whole bars at the
        clip's tempo; the MIDI file's notes, its length the file's."""
        clips = {clip.get("id"): clip for clip in song.iter("clip")}
        loops = [loop for track in list(song.iter("track"))[len(DEFAULT_TRACKS):] for loop in track.iter("loop")]
        self.assertEqual(len(loops), 2, [loop.attrib for loop in loops])
        for loop in loops:
            span = loop.find("Doubleinterval")
            beats = float(span.get("end")) - float(span.get("begin"))
            clip = clips.get(loop.find("performance").get("id"))
            self.assertIsNotNone(clip, loop.attrib)
            if clip.get("clipType") == "0":
                self.assertEqual(loop.get("regionType"), "1", "an audio file becomes a play loop")
                rate, frames = audio_frames(wav)
                saved_rate, saved = audio_frames(os.path.join(package, "audio", clip.get("id") + ".wav"))
                self.assertEqual(saved_rate, rate)
                self.assertEqual(saved.shape, frames.shape)
                self.assertLess(float(numpy.abs(saved - frames).max()), 1e-6, "the clip holds the file's samples")
                tempo = float(clip.get("tempo"))
                self.assertTrue(60 <= tempo <= 230, tempo)
                self.assertAlmostEqual(beats, len(frames) / rate * tempo / 60, places=6)
                self.assertEqual(beats % 4, 0, f"{beats} beats are no whole bars")
            else:
                self.assertEqual(clip.get("clipType"), "1", clip.attrib)
                self.assertEqual(loop.get("regionType"), "0", "a MIDI file's track becomes a record loop")
                notes, length = midi_notes(mid)
                saved_notes, _ = midi_notes(os.path.join(package, "midi", clip.get("id") + ".mid"))
                self.assertEqual(saved_notes, notes)
                self.assertEqual(beats, length)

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
        if not darkened:
            # The message keeps the screen and the folder: only for a failure.
            self.fail(f"no screenshot of {len(recorder.shots)} shows the overlay "
                      f"(kept in {self.desktop.screen_evidence()})")
        # The overlay's box, with its label in the overlay's blue over the darkened
        # screen, in the darkest shot: the overlay at full strength, not fading in or out.
        darkest = min(darkened, key=header_brightness)
        self.assertTrue(shows_the_overlay(darkest), f"no label in {darkest}")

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
        self.check_imported_clips(package, song, wav, mid)
        app.key("ctrl+q")
        self.assertEqual(app.wait_exit(), 0, app.output()[-2000:])


if __name__ == "__main__":
    unittest.main()
