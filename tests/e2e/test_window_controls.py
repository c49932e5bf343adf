"""The window as a new user meets it: the Open dialog takes a song package as
one item, typed or picked; Export Selected's folder chooser starts beside the
song and takes a typed folder; the mouse wheel raises the tempo knob when
turned up; a fader drag in the track panel flashes its value; ended from
outside with a menu open, it prints no critical warning. Shots of each step
go to VYR_E2E_SHOTS when it names a folder."""
import os
import math
import shutil
import struct
import time
import unittest
import wave
import xml.etree.ElementTree as ElementTree

from harness import Timeout, wait_until
from pictures import differing_pixels
from songs import SongCase, TITLE, project_file, save_again, save_through_dialog, type_path_into_chooser

# Points of a 1024 x 768 window: the tempo knob in the transport panel, a
# point on the first lane, and in the first lane's open track panel the volume
# fader. The flash message is centred 215 points above the window's foot.
TEMPO_KNOB = (644, 728)
FIRST_LANE = (600, 199)
FADER = (107, 600)
FLASH_BOX = (362, 540, 300, 80)
# The first row of the chooser's file list.
FIRST_ROW = (230, 83)
# The File menu in the window's menu bar, and in it "Import..." and "Export Selected...".
FILE_MENU = (124, 12)
IMPORT_ITEM = (80, 153)
EXPORT_ITEM = (80, 180)
# The loop an imported second of sound makes at the start of the new seventh lane.
IMPORTED_LOOP = (251, 610)


def tempo(project):
    return float(next(ElementTree.parse(project).getroot().iter("transport")).get("bpm"))


class WindowControls(SongCase):
    def shot(self, app, name, window=None):
        """A screenshot of a step, kept where VYR_E2E_SHOTS says."""
        path = app.screenshot(os.path.join(self.desktop.root, name + ".png"), window)
        if os.environ.get("VYR_E2E_SHOTS"):
            shutil.copy(path, os.path.join(os.environ["VYR_E2E_SHOTS"], name + ".png"))
        return path

    def test_the_open_dialog_takes_a_song_package_typed_or_picked(self):
        app = self.start(title="New Song")
        package = save_through_dialog(app, os.path.join(self.desktop.home, "Package.vyr"))
        app.key("ctrl+n")
        app.wait_title(TITLE + "New Song")

        # The package's path typed into the location field (a folder's, as the
        # field completes it), and Return.
        app.key("ctrl+o")
        chooser = app.dialog(r"Open Song")
        type_path_into_chooser(app, chooser, package + "/")
        app.wait_title(TITLE + "Package")
        wait_until("the chooser to close", lambda: chooser not in app.windows())
        self.shot(app, "open-typed-package")

        # The home folder typed, then a double click on the package in the list.
        app.key("ctrl+n")
        app.wait_title(TITLE + "New Song")
        app.key("ctrl+o")
        chooser = app.dialog(r"Open Song")
        type_path_into_chooser(app, chooser, self.desktop.home + "/")
        app.wait_settled(chooser)
        self.shot(app, "open-home-listed", chooser)
        self.desktop.run("xdotool", "mousemove", "--sync", "--window", chooser, *map(str, FIRST_ROW),
                         "click", "--repeat", "2", "--delay", "80", "1")
        app.wait_title(TITLE + "Package")
        self.shot(app, "open-picked-package")

        # The project file inside the package is taken too.
        app.key("ctrl+n")
        app.wait_title(TITLE + "New Song")
        app.key("ctrl+o")
        chooser = app.dialog(r"Open Song")
        type_path_into_chooser(app, chooser, project_file(package))
        app.wait_title(TITLE + "Package")
        self.quit_without_question(app)

    def menu_item(self, app, item):
        app.click(*FILE_MENU)
        menu = app.popup_menu()
        app.click(*item, window=menu, focus=False)

    def test_export_selected_starts_beside_the_song_and_takes_a_typed_folder(self):
        tone = os.path.join(self.desktop.home, "tone.wav")
        with wave.open(tone, "wb") as sound:
            sound.setnchannels(1)
            sound.setsampwidth(2)
            sound.setframerate(48000)
            sound.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i / 20))) for i in range(48000)))
        songs = os.path.join(self.desktop.home, "Songs")
        os.makedirs(songs)
        app = self.start(title="New Song")
        save_through_dialog(app, os.path.join(songs, "Exported.vyr"))
        self.menu_item(app, IMPORT_ITEM)
        type_path_into_chooser(app, app.dialog(r"Import Loops"), tone)

        # The import's progress overlay takes the clicks until the loop is
        # there (a slow machine takes longer): the loop is picked again until
        # Export Selected has something to export.
        export_title = r"Export To Directory\.\.\."

        def export_chooser():
            try:
                return app.dialog(export_title, timeout=1.0, evidence=False)  # opened late by the try before
            except Timeout:
                pass
            try:
                app.click(*IMPORTED_LOOP)
                time.sleep(0.5)
                self.menu_item(app, EXPORT_ITEM)
                return app.dialog(export_title, timeout=10.0, evidence=False)
            except Timeout:
                return None

        chooser = wait_until("the export chooser", export_chooser, timeout=120, interval=0)
        app.wait_settled(chooser)
        self.shot(app, "export-chooser-opens", chooser)
        target = os.path.join(self.desktop.home, "Bounces")
        os.makedirs(target)
        type_path_into_chooser(app, chooser, target + "/")
        wait_until("the exported take", lambda: [f for f in os.listdir(target) if f.endswith(".wav")], timeout=30)
        wait_until("the chooser to close", lambda: chooser not in app.windows())

    def test_ending_with_a_menu_open_is_clean(self):
        app = self.start(title="New Song")
        app.click(*FILE_MENU)
        app.popup_menu()
        app.process.terminate()  # as a session's end sends it
        self.assertEqual(app.wait_exit(), 0, app.output()[-2000:])
        self.assertEqual(app.criticals(), [])

    def test_the_wheel_turned_up_raises_the_tempo(self):
        app = self.start(title="New Song")
        package = save_through_dialog(app, os.path.join(self.desktop.home, "Wheel.vyr"))
        self.assertEqual(tempo(project_file(package)), 120)
        app.hover(*TEMPO_KNOB)
        before = self.shot(app, "tempo-before-wheel")
        for _ in range(2):
            self.desktop.run("xdotool", "click", "4")  # the wheel turned up, away from the user
            time.sleep(0.3)
        time.sleep(0.5)
        self.shot(app, "tempo-after-wheel-up")
        raised = tempo(save_again(app, package))
        self.assertGreater(raised, 120)
        for _ in range(4):
            self.desktop.run("xdotool", "click", "5")
            time.sleep(0.3)
        self.assertLess(tempo(save_again(app, package)), raised)
        self.assertGreater(differing_pixels(before, self.shot(app, "tempo-after-wheel-down")), 0)

    def test_a_fader_drag_flashes_the_volume(self):
        app = self.start(title="New Song")
        app.hover(*FIRST_LANE)
        app.key("t", "t")  # the lane's track panel
        time.sleep(1.5)
        quiet = self.shot(app, "fader-before-drag")
        app.hover(*FADER)
        self.desktop.run("xdotool", "mousedown", "1")
        try:
            for step in range(1, 11):
                app.hover(FADER[0], FADER[1] - 4 * step)
                time.sleep(0.05)
            time.sleep(0.4)
            during = self.shot(app, "fader-during-drag")
        finally:
            self.desktop.run("xdotool", "mouseup", "1")
        x, y, w, h = FLASH_BOX
        outside = [(0, 0, 1024, y), (0, y + h, 1024, 768 - y - h), (0, y, x, h), (x + w, y, 1024 - x - w, h)]
        self.assertGreater(differing_pixels(quiet, during, outside), 2000,
                           "the flash message shows the volume while the fader moves")


if __name__ == "__main__":
    unittest.main()
