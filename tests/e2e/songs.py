"""What the end-to-end tests do to songs as a user does it, and how they read
what lands on disk."""
import glob
import os
import shutil
import unittest
import xml.etree.ElementTree as ElementTree

from harness import Desktop, wait_until
from pictures import CARET_AT_THE_START, differing_pixels

TITLE = "Brevant VYR2: "
# A new song's tracks, in their order.
DEFAULT_TRACKS = ["Metronome", "Audio Track", "Test Note", "MIDI Track", "Control Track", "Command Track"]


def project_file(package):
    """The package's "<stem> project.vyr", or its only "* project.vyr"."""
    stem = os.path.splitext(os.path.basename(package.rstrip("/")))[0]
    named = os.path.join(package, f"{stem} project.vyr")
    if os.path.exists(named):
        return named
    found = glob.glob(os.path.join(glob.escape(package), "* project.vyr"))
    return found[0] if len(found) == 1 else named


def track_names(xml_path):
    """The names of the song's tracks in their order, as the file lists them."""
    root = ElementTree.parse(xml_path).getroot()
    for array in root.iter("array"):
        if array.get("name") == "tracks":
            return [track.get("name") for track in array if track.tag == "track"]
    return []


def mtime_ns(path):
    try:
        return os.stat(path).st_mtime_ns
    except FileNotFoundError:
        return None


def type_path_into_chooser(app, chooser, path):
    """Ctrl+L opens the chooser's location field; a whole path there picks the folder too."""
    before = app.screenshot(os.path.join(app.desktop.root, "chooser-before.png"), chooser)
    app.key("ctrl+l", window=chooser)
    # GTK focuses the field before it has a window, and a key reaching it then is
    # a critical warning: the keys wait until the field is drawn. (An earlier
    # chooser may have left it open; then Ctrl+L changes nothing to see.)
    app.wait_changed(chooser, before)
    app.wait_settled(chooser)
    app.key("ctrl+a", window=chooser)
    app.type(path)
    app.wait_settled(chooser)
    app.key("Return", window=chooser)


def save_through_dialog(app, package, keys=("ctrl+s",)):
    """Ctrl+S on a song never saved (or Shift+Ctrl+S): the save dialog, a typed path, Return."""
    app.key(*keys)
    dialog = app.dialog(r'Save ".*"')
    app.key("ctrl+a", window=dialog)
    app.type(package)
    app.wait_settled(dialog)
    app.key("Return", window=dialog)
    stem = os.path.splitext(os.path.basename(package))[0]
    app.wait_title(TITLE + stem)
    wait_until("the saved project file", lambda: os.path.exists(project_file(package)))
    return package


def save_again(app, package):
    """Ctrl+S on a saved song; returns once the project file is rewritten."""
    project = project_file(package)
    before = mtime_ns(project)
    app.key("ctrl+s")
    wait_until("the project file to be rewritten", lambda: mtime_ns(project) != before)
    return project


def canonical_song(path):
    """The project as canonical XML, without what a reopening may change: the
    document's name and the transport's position."""
    root = ElementTree.parse(path).getroot()
    root.attrib.pop("name", None)
    for transport in root.iter("transport"):
        transport.attrib.pop("position", None)
    return ElementTree.canonicalize(ElementTree.tostring(root, encoding="unicode"), strip_text=True)


class SongCase(unittest.TestCase):
    """A case with its own desktop, starting the application on songs."""

    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)

    def start(self, *args, title):
        """Starts the application (on a package, when given) and waits for its
        window and for the first start's plug-in scan."""
        app = self.desktop.start_app(*args)
        self.addCleanup(app.close)
        app.wait_window(TITLE + title)
        self.desktop.wait_plugin_scan()
        return app

    def quit_without_question(self, app):
        app.key("ctrl+q")
        self.assertEqual(app.wait_exit(), 0, app.output()[-2000:])
        self.assertEqual([w for w in app.windows() if app.title(w).startswith("Song")], [])

    def quit_and_reopen_unchanged(self, app, package, pointer):
        """Quits a saved song without a question and reopens it from the
        command line: nothing is left behind, the window frame is stored, and
        the song looks as it did with the pointer at the same point (the lane
        under it auditions, and the song keeps which). Returns the reopened
        application and a copy of the project as it was before quitting."""
        reference = os.path.join(self.desktop.root, "project before quitting.vyr")
        shutil.copyfile(project_file(package), reference)
        app.hover(*pointer)
        before_quit = app.drawn_screenshot(os.path.join(self.desktop.root, "before-quit.png"))
        self.quit_without_question(app)
        self.assertFalse(os.path.exists(os.path.join(package, "autosave.xml")), os.listdir(package))
        self.assertIsNotNone(self.desktop.setting("windowRect"))

        app = self.start(package, title=os.path.splitext(os.path.basename(package))[0])
        app.hover(*pointer)
        after_reopen = app.drawn_screenshot(os.path.join(self.desktop.root, "after-reopen.png"))
        self.assertEqual(differing_pixels(before_quit, after_reopen, [CARET_AT_THE_START]), 0,
                         f"the reopened song looks different: {before_quit} against {after_reopen}")
        return app, reference
