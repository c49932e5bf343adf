"""A user's day with song files: a new song gets tracks from the keyboard,
is saved through the real save dialog under a typed name, quits without a
question, reopens from the command line exactly as it was saved, and a
changed song is never left without the question "Song Changed"."""
import os
import unittest
import xml.etree.ElementTree as ElementTree

from harness import wait_until
from songs import (DEFAULT_TRACKS, SongCase, TITLE, canonical_song, project_file, save_again, save_through_dialog,
                   track_names, type_path_into_chooser)

# A point on the first lane of a 1024 x 768 window.
FIRST_LANE = (600, 90)


class SongFiles(SongCase):
    def test_save_quit_reopen_and_save_again_keeps_the_song(self):
        app = self.start(title="New Song")
        app.key("t", "n", "a", "t", "n", "m")
        # The lane under the pointer auditions, and the song keeps which: the
        # pointer rests on the first lane in both sessions.
        app.hover(*FIRST_LANE)
        package = os.path.join(self.desktop.home, "Workflow.vyr")
        save_through_dialog(app, package)
        first = project_file(package)
        tracks = track_names(first)
        # The two new tracks are there beside the six a new song starts with.
        self.assertEqual(len(tracks), len(DEFAULT_TRACKS) + 2, tracks)
        for name in DEFAULT_TRACKS:
            self.assertIn(name, tracks)
        app, reference = self.quit_and_reopen_unchanged(app, package, FIRST_LANE)
        save_again(app, package)
        self.assertEqual(canonical_song(project_file(package)), canonical_song(reference))
        self.quit_without_question(app)

    def test_open_dialog_save_as_and_the_save_changes_question(self):
        # A song saved in an earlier session.
        app = self.start(title="New Song")
        original = save_through_dialog(app, os.path.join(self.desktop.home, "Original.vyr"))
        self.quit_without_question(app)
        saved_tracks = track_names(project_file(original))

        # Open... through the file chooser, with a typed location.
        app = self.start(title="New Song")
        app.key("ctrl+o")
        chooser = app.dialog(r"Open Song")
        type_path_into_chooser(app, chooser, project_file(original))
        app.wait_title(TITLE + "Original")

        # Save As... writes a second package and the window follows it.
        copy = os.path.join(self.desktop.home, "Copy.vyr")
        save_through_dialog(app, copy, keys=("ctrl+shift+s",))
        self.assertEqual(track_names(project_file(copy)), saved_tracks)
        self.assertEqual(track_names(project_file(original)), saved_tracks)

        # A change asks before quitting: Escape cancels and nothing is lost.
        app.key("t", "n", "a")
        app.key("ctrl+q")
        question = app.alert()
        app.key("Escape", window=question)
        wait_until("the question to go", lambda: question not in app.windows())
        self.assertTrue(app.alive())
        app.wait_title(TITLE + "Copy")

        # No leaves the song as it was saved.
        app.key("ctrl+q")
        question = app.alert()
        app.key("Tab", "Return", window=question)  # from the default Yes to No
        self.assertEqual(app.wait_exit(), 0, app.output()[-2000:])
        self.assertEqual(track_names(project_file(copy)), saved_tracks)

        # Yes saves it: the next session's change is in the file after quitting.
        app = self.start(copy, title="Copy")
        app.key("t", "n", "m")
        app.key("ctrl+q")
        question = app.alert()
        app.key("Return", window=question)
        self.assertEqual(app.wait_exit(), 0, app.output()[-2000:])
        self.assertEqual(len(track_names(project_file(copy))), len(saved_tracks) + 1)

    def test_the_add_track_button_offers_the_kinds_of_track(self):
        app = self.start(title="New Song")
        # The round button at the foot of the track headers, in a 1024 x 768 window.
        app.click(113, 716)
        menu = app.popup_menu()
        app.press("Escape")
        wait_until("the menu to close", lambda: menu not in app.windows())
        app.click(113, 716)
        menu = app.popup_menu()
        app.click(80, 72, window=menu, focus=False)  # "MIDI", the third item
        song = save_through_dialog(app, os.path.join(self.desktop.home, "Added.vyr"))
        kinds = [track.get("trackType") for track in ElementTree.parse(project_file(song)).getroot().iter("track")]
        # Escape added nothing; "MIDI" added one MIDI track to the song's one.
        self.assertEqual(len(kinds), len(DEFAULT_TRACKS) + 1, kinds)
        self.assertEqual(kinds.count("2"), 2, kinds)
        self.quit_without_question(app)

    def test_ctrl_n_replaces_an_unchanged_song_at_once(self):
        app = self.start(title="New Song")
        song = save_through_dialog(app, os.path.join(self.desktop.home, "Kept.vyr"))
        app.key("ctrl+n")
        app.wait_title(TITLE + "New Song")
        self.assertTrue(os.path.exists(project_file(song)))
        self.quit_without_question(app)


if __name__ == "__main__":
    unittest.main()
