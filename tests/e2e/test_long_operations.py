"""Long work on worker threads and the commands that end what it works on: a
drop of many long files shows "Importing media..." for a while, and a new
song (the question answered No) and Quit during it stop the import between
two files and go on, with neither a freeze nor a crash; a plug-in rescan from
the preferences, its folders restored and Quit at once end cleanly too."""
import os
import subprocess
import unittest

from drops import DRAG_SOURCE, drag_from_source, shows_the_overlay
from harness import wait_until
from pictures import differing_fraction
from songs import DEFAULT_TRACKS, SongCase, TITLE, project_file, save_through_dialog, track_names

# The Plugins tab's places in a 1024 x 768 window: its title on the left, the
# page's scroll bar, and with the page scrolled to its end the buttons under
# the list of plug-ins; with the page at its top, the folders' Restore Defaults.
PLUGINS_TAB = (135, 370)
SCROLL_BAR_TOP, SCROLL_BAR_END = (988, 140), (988, 766)
RESCAN, CLEAR_PLUGINS = (355, 750), (460, 750)
RESTORE_DEFAULTS = (490, 442)
SCAN_HEADER = "Plugins requiring scan:"


def long_files(folder, count=24, seconds=240):
    """`count` names of one four-minute stereo FLAC file (hard links: one file on disk)."""
    first = os.path.join(folder, "long 0.flac")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", first, "synth", str(seconds), "brownnoise", "vol", "0.5"],
                   check=True)
    paths = [first]
    for i in range(1, count):
        paths.append(os.path.join(folder, f"long {i}.flac"))
        os.link(first, paths[-1])
    return paths


class LongOperations(SongCase):
    def shot(self, app, name):
        return app.screenshot(os.path.join(self.desktop.root, name))

    def drop_and_wait_for_the_overlay(self, app, files):
        drag_from_source(self, app, *files)
        wait_until("the overlay over the song", lambda: shows_the_overlay(self.shot(app, "overlay.png")),
                   timeout=30, interval=0.1)

    def until_redrawn(self, app, action, *args, settle=True):
        """Runs `action` and waits until the window shows its effect and settles
        (a slow build draws the next screen some time after the key)."""
        before = self.shot(app, "before.png")
        action(*args)
        wait_until("the window to change", lambda: differing_fraction(before, self.shot(app, "changed.png")) > 0.01,
                   timeout=60, interval=0.3)
        if settle:
            app.wait_settled(app.window, timeout=60)

    def drag_scroll_bar(self, app, start, end):
        middle = (start[0], (start[1] + end[1]) // 2)
        moves = []
        for point in (middle, end):
            moves += ["mousemove", "--sync", "--window", app.window, *map(str, point), "sleep", "0.3"]
        self.desktop.run("xdotool", "mousemove", "--sync", "--window", app.window, *map(str, start),
                         "mousedown", "1", "sleep", "0.3", *moves, "mouseup", "1")

    def answer_no(self, app):
        question = app.alert()
        app.key("Tab", "Return", window=question)  # from the default Yes to No
        wait_until("the question to go", lambda: question not in app.windows())

    def test_a_new_song_and_quit_while_many_long_files_are_imported(self):
        if not DRAG_SOURCE:
            self.skipTest("VYR_DRAG_SOURCE names no drag-source program")
        media = os.path.join(self.desktop.home, "media")
        os.makedirs(media)
        files = long_files(media)
        app = self.start(title="New Song")

        # Ctrl+N while the import runs: the import stops, and the new song has none of it.
        self.drop_and_wait_for_the_overlay(app, files)
        app.key("ctrl+n")
        self.answer_no(app)
        app.wait_title(TITLE + "New Song")
        wait_until("the overlay to go", lambda: not shows_the_overlay(self.shot(app, "after.png")),
                   timeout=60, interval=0.5)
        app.check_alive()
        package = save_through_dialog(app, os.path.join(self.desktop.home, "Fresh.vyr"))
        self.assertEqual(track_names(project_file(package)), DEFAULT_TRACKS)

        # Quit while the next import runs: it stops, and the application ends.
        self.drop_and_wait_for_the_overlay(app, files)
        app.key("ctrl+q")
        self.answer_no(app)
        self.assertEqual(app.wait_exit(timeout=120), 0, app.output()[-3000:])
        self.assertEqual(track_names(project_file(package)), DEFAULT_TRACKS)

    def test_quit_at_once_after_a_rescan_whose_folders_change(self):
        app = self.start(title="New Song")
        self.until_redrawn(app, app.key, "ctrl+comma")
        self.until_redrawn(app, app.click, *PLUGINS_TAB)
        self.until_redrawn(app, self.drag_scroll_bar, app, SCROLL_BAR_TOP, SCROLL_BAR_END)
        # Cleared, every plug-in wants a scan again: a long one.
        self.until_redrawn(app, app.click, *CLEAR_PLUGINS)
        app.click(*RESCAN)
        wait_until("the rescan to start", lambda: sum(
            line.strip() == SCAN_HEADER for line in app.output().splitlines()) == 2, timeout=30)
        # The scan's progress shows meanwhile: the page never settles.
        self.until_redrawn(app, self.drag_scroll_bar, app, SCROLL_BAR_END, SCROLL_BAR_TOP, settle=False)
        app.click(*RESTORE_DEFAULTS)
        app.key("ctrl+q")
        self.assertEqual(app.wait_exit(timeout=120), 0, app.output()[-3000:])


if __name__ == "__main__":
    unittest.main()
