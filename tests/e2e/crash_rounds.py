"""Rounds of crashes: the application is killed by SIGKILL the moment a
write of the song starts, or a random moment later until the write is in
place, then started again on the package to see what a user gets back."""
import os
import random
import re
import signal
import threading
import time

from harness import wait_until
from inotify import FolderWatch, IN_CREATE, IN_MOVED_TO
from songs import TITLE, project_file, save_again, save_through_dialog, track_names

# ./test asks for 20 rounds; a quick run takes four.
ROUNDS = int(os.environ.get("VYR_E2E_KILL_ROUNDS", "4"))
# A fixed seed by default, so that a failing round can be run again.
SEED = int(os.environ.get("VYR_E2E_SEED", "20261228"))
# A write goes to ".<name>.<16 hex digits>.tmp" beside its file, then is renamed onto it.
TEMPORARY = re.compile(r"^\.(?P<name>.+)\.[0-9a-f]{16}\.tmp$")


class Killer(threading.Thread):
    """Sends SIGKILL to the application when the temporary file of a write
    of `target` (a file name ending) appears in the package, `delay` seconds
    later, or at once after the write is renamed into place if that comes first."""

    def __init__(self, app, package, target, delay):
        super().__init__(daemon=True)
        self.app, self.target, self.delay = app, target, delay
        self.watch = FolderWatch(package)
        self.write_began = threading.Event()
        self.killed_during_write = False
        self.done = threading.Event()

    def run(self):
        writing_since = None
        try:
            while not self.done.is_set() and self.app.alive():
                timeout = 0.05 if writing_since is None else max(0.0, self.delay - (time.monotonic() - writing_since))
                for mask, name in self.watch.events(timeout):
                    temporary = TEMPORARY.match(name)
                    if mask & IN_CREATE and temporary and temporary.group("name").endswith(self.target):
                        if writing_since is None:
                            writing_since = time.monotonic()
                            self.write_began.set()
                            if self.delay == 0.0:
                                return self._kill(True)
                    elif mask & IN_MOVED_TO and name.endswith(self.target) and writing_since is not None:
                        return self._kill(False)
                if writing_since is not None and time.monotonic() - writing_since >= self.delay:
                    return self._kill(True)
        finally:
            self.done.set()

    def _kill(self, during):
        self.killed_during_write = during
        os.kill(self.app.pid, signal.SIGKILL)

    def close(self):
        self.done.set()
        self.join(10)
        self.watch.close()


class Rounds:
    """A saved song killed again and again; each start checks the last round."""

    def __init__(self, case, package_name="Crash Test"):
        self.case, self.desktop = case, case.desktop
        self.random = random.Random(SEED)
        self.name = package_name
        self.package = os.path.join(self.desktop.home, package_name + ".vyr")
        app = self.start()
        save_through_dialog(app, self.package)
        self.expected = track_names(project_file(self.package))
        self.app = app

    def start(self, *args):
        app = self.desktop.start_app(*args)
        self.case.addCleanup(app.close)
        app.wait_window(TITLE + r".*")
        self.desktop.wait_plugin_scan()
        return app

    def autosave_is_newer(self):
        autosave = os.path.join(self.package, "autosave.xml")
        project = project_file(self.package)
        return os.path.exists(autosave) and (not os.path.exists(project)
                                             or os.stat(autosave).st_mtime_ns > os.stat(project).st_mtime_ns)

    def reopen(self, context):
        """Starts on the package as a user would after the crash; answers Yes
        when the newer autosave is offered. Checks the tracks by saving."""
        offered = self.autosave_is_newer()
        app = self.start(self.package)
        if offered:
            question = app.alert()
            app.key("Return", window=question)
            wait_until("the restore question to go", lambda: question not in app.windows())
        app.wait_title(TITLE + self.name)
        output = app.output()
        self.case.assertNotIn("corrupted", output, context)
        app.drawn_screenshot(os.path.join(self.desktop.root, "reopened.png"))
        if not offered:
            self.case.assertEqual([w for w in app.windows() if w != app.window and not app.title(w)
                                   and "DIALOG" in self.desktop.run("xprop", "-id", w, "_NET_WM_WINDOW_TYPE",
                                                                    check=False).stdout], [],
                                  f"an alert with no newer autosave; {context}")
        save_again(app, self.package)
        self.case.assertEqual(track_names(project_file(self.package)), self.expected, context)
        self.app = app

    def kill_while_writing(self, keys, target):
        """One round: `keys` typed into the song, SIGKILL during the write of `target`."""
        delay = 0.0 if self.random.random() < 0.5 else self.random.uniform(0.0, 0.03)
        killer = Killer(self.app, self.package, target, delay)
        killer.start()
        self.app.key(*keys)
        wait_until(f"the SIGKILL during a write of {target}", lambda: not self.app.alive(), timeout=30)
        killer.close()
        self.app.process.wait()
        self.case.assertTrue(killer.write_began.is_set(), f"no write of {target} began")
        return killer
