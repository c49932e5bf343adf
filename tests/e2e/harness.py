"""The world of one end-to-end test: a private X server with a window
manager, a JACK server with its dummy backend, and the application started as
./run starts it, in fresh HOME, XDG_CONFIG_HOME and TMPDIR folders.

The harness sees only what a user or the desktop sees: window titles,
screenshots, the files the application writes, its standard output, its JACK
ports and /proc. Each process is started and stopped by its own PID.
"""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import xml.etree.ElementTree as ElementTree

from pictures import differing_fraction, is_flat

APP = os.environ.get("VYR_APP", "")
PROBE = os.environ.get("VYR_JACK_PROBE", "")
# A line of GTK's or GLib's critical warnings, as g_critical prints it.
CRITICAL = re.compile(r"\b(Gtk|GLib|GLib-GObject|GLib-GIO|Gdk)-CRITICAL\b")


class Timeout(AssertionError):
    pass


def wait_until(what, condition, timeout=20.0, interval=0.1):
    """Polls `condition` until it returns a true value, which it returns."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def _stop(process, grace=8.0):
    """Ends a process we started: SIGTERM, then SIGKILL after `grace` seconds."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def thread_cpu_seconds(pid):
    """The CPU time of a process's threads so far, user and system, summed
    by thread name: {name: seconds}."""
    ticks = os.sysconf("SC_CLK_TCK")
    used = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/stat") as stat:
                text = stat.read()
        except FileNotFoundError:
            continue  # the thread ended meanwhile
        # The name stands in parentheses and may hold spaces.
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text[text.rindex(")") + 2:].split()
        used[name] = used.get(name, 0.0) + (int(fields[11]) + int(fields[12])) / ticks
    return used


class JackServer:
    """A JACK server with its dummy backend at 48 kHz and 256 frames, named
    `name`, its output in `log_path`: `env` is the environment its clients
    find it by."""

    def __init__(self, name, log_path, env):
        self.name = name
        self.log_path = log_path
        self._env = env
        self.log = open(log_path, "w")
        # JACK keeps the registry places of killed servers; free them, or a
        # machine that saw eight killed test servers starts none.
        if os.environ.get("VYR_JACK_RECLAIM"):
            subprocess.run([os.environ["VYR_JACK_RECLAIM"]], check=True)
        self.process = subprocess.Popen(
            ["jackd", "--realtime", "--timeout", "10000", "--name", name,
             "-d", "dummy", "-r", "48000", "-p", "256"],
            env=env, stdout=self.log, stderr=subprocess.STDOUT)
        try:
            # The server takes clients a moment before its playback ports exist.
            wait_until("the JACK server's ports", lambda: "system:playback_1" in self.ports(), timeout=15)
        except BaseException:
            self.close()
            raise

    def env(self):
        return dict(self._env)

    def ports(self):
        result = subprocess.run(["jack_lsp"], env=self._env, capture_output=True, text=True)
        return result.stdout.split("\n") if result.returncode == 0 else []

    def late_clients(self):
        """The server's own account of each xrun so far: (client, state) of
        the client that had not finished its cycle, in order."""
        with open(self.log_path, errors="replace") as log:
            return re.findall(r"client = (.+?) was not finished, state = (\w+)", log.read())

    def close(self):
        _stop(self.process)
        self.log.close()


class Desktop:
    """Xvfb at 1280 x 800 x 24 with GLX, and openbox, plus a JACK dummy server."""

    def __init__(self, width=1280, height=800):
        self.root = tempfile.mkdtemp(prefix="vyr-e2e-")
        # Kept at the end when asked for, or when a failure points into it.
        self.keep = bool(os.environ.get("VYR_E2E_KEEP"))
        self.home = os.path.join(self.root, "home")
        self.config = os.path.join(self.root, "config")
        self.tmp = os.path.join(self.root, "tmp")
        for folder in (self.home, self.config, self.tmp):
            os.makedirs(folder, mode=0o700)
        self.xvfb = self.openbox = self.jack = None
        self.jack_name = f"vyr-e2e-{os.getpid()}-{id(self) & 0xffff:x}"
        try:
            self._start_x(width, height)
            self._start_jack()
        except BaseException:
            self.close()
            raise

    def _start_x(self, width, height):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "+extension", "GLX", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = f":{number}"
        self.openbox = subprocess.Popen(["openbox", "--sm-disable"], env=self.env(),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until("the window manager", lambda: subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env(),
            capture_output=True, text=True).stdout.find("window id") >= 0, timeout=15)

    def _start_jack(self):
        self.jack = JackServer(self.jack_name, os.path.join(self.root, "jackd.log"), self.env())

    def env(self, **extra):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config,
            "TMPDIR": self.tmp,
            "DISPLAY": getattr(self, "display", ""),
            "GDK_BACKEND": "x11",
            "LIBGL_ALWAYS_SOFTWARE": "1",
            "GSETTINGS_BACKEND": "memory",
            "NO_AT_BRIDGE": "1",
            "JACK_DEFAULT_SERVER": self.jack_name,
            "JACK_NO_START_SERVER": "1",
            "LANG": "C.UTF-8",
        }
        # The sanitizers' settings, and GLib's allocator's (plain malloc under the thread sanitizer).
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "G_SLICE", "VYR_RESOURCES"):
            if name in os.environ:
                env[name] = os.environ[name]
        env.update(extra)
        return env

    def run(self, *command, check=True, **kwargs):
        return subprocess.run(list(command), env=self.env(), capture_output=True, text=True, check=check, **kwargs)

    def jack_ports(self):
        return self.jack.ports()

    def settings_file(self):
        return os.path.join(self.config, "Brevant", "Preferences", "Brevant.settings")

    def setting(self, key):
        """A value of the settings store as the application wrote it, or None."""
        try:
            tree = ElementTree.parse(self.settings_file())
        except (OSError, ElementTree.ParseError):
            return None
        for value in tree.getroot().iter("VALUE"):
            if value.get("name") == key:
                return value.get("val")
        return None

    def screen_evidence(self):
        """Keeps the whole screen and this test's folder, for a failure's message."""
        self.keep = True
        path = os.path.join(self.root, f"screen-{time.monotonic_ns()}.png")
        self.run("import", "-window", "root", path, check=False)
        return path

    def start_app(self, *args):
        return App(self, list(args))

    def wait_plugin_scan(self, timeout=180.0):
        """The first start in a fresh configuration scans the machine's plug-ins,
        loading each one: it ends by storing the list of those that failed."""
        wait_until("the first plug-in scan to end", lambda: self.setting("failedPlugins") is not None, timeout)

    def close(self):
        if getattr(self, "jack", None):
            self.jack.close()
        _stop(getattr(self, "openbox", None))
        _stop(getattr(self, "xvfb", None))
        if self.keep:
            print(f"kept {self.root}")
        else:
            shutil.rmtree(self.root, ignore_errors=True)


class App:
    """The application's process and its window, driven as a user would."""

    def __init__(self, desktop, args):
        if not APP:
            raise RuntimeError("VYR_APP names no application")
        self.desktop = desktop
        self.log_path = os.path.join(desktop.root, f"app-{time.monotonic_ns()}.log")
        self.log = open(self.log_path, "w")
        env = desktop.env()
        # LeakSanitizer's tracer can crash while it stops the threads that the GL
        # driver and GTK start; the test programs check for leaks, these tests the program.
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        self.process = subprocess.Popen([APP] + args, env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                        cwd=desktop.home)
        self.pid = self.process.pid
        self.window = None

    def output(self):
        self.log.flush()
        with open(self.log_path, errors="replace") as log:
            return log.read()

    def alive(self):
        return self.process.poll() is None

    def check_alive(self):
        if not self.alive():
            raise AssertionError(f"the application ended ({self.process.returncode}):\n{self.output()[-3000:]}")

    def windows(self, name_pattern=".*"):
        result = self.desktop.run("xdotool", "search", "--onlyvisible", "--pid", str(self.pid),
                                  "--name", name_pattern, check=False)
        return [w for w in result.stdout.split() if w]

    def title(self, window=None):
        window = window or self.window
        result = self.desktop.run("xdotool", "getwindowname", window, check=False)
        return result.stdout.strip()

    def wait_window(self, title_pattern, timeout=90.0):
        """Waits for a window of ours whose whole title matches; it becomes the main one."""
        def found():
            self.check_alive()
            for window in self.windows():
                if re.fullmatch(title_pattern, self.title(window)):
                    return window
            return None
        try:
            self.window = wait_until(f"a window titled {title_pattern!r}", found, timeout)
        except Timeout as timeout_error:
            raise Timeout(f"{timeout_error} (the screen is in {self.desktop.screen_evidence()}, "
                          f"the application's output in {self.log_path})") from None
        return self.window

    def wait_title(self, title_pattern, timeout=20.0):
        try:
            return wait_until(f"the title {title_pattern!r}",
                              lambda: re.fullmatch(title_pattern, self.title()) is not None, timeout)
        except Timeout as timeout_error:
            raise Timeout(f"{timeout_error} (the screen is in {self.desktop.screen_evidence()})") from None

    def focus(self, window=None):
        """Raises a window and waits until it has the keyboard focus, so no key is lost."""
        window = window or self.window

        def focused():
            if self.desktop.run("xdotool", "getwindowfocus", check=False).stdout.strip() == window:
                return True
            self.desktop.run("xdotool", "windowactivate", "--sync", window, check=False)
            self.desktop.run("xdotool", "windowfocus", "--sync", window, check=False)
            return False

        wait_until(f"the keyboard focus on window {window}", focused, timeout=10, interval=0.1)

    def key(self, *keys, window=None, delay_ms=60):
        """Types key combinations (xdotool names: ctrl+s, space, Return) into a window."""
        self.focus(window)
        for combo in keys:
            self.desktop.run("xdotool", "key", "--delay", str(delay_ms), "--clearmodifiers", combo)
            time.sleep(delay_ms / 1000.0)

    def hold(self, modifier, *keys, delay_ms=150):
        """Types keys while a modifier stays down, as a hand holding Ctrl does:
        a gesture that repeats with the modifier held sees one gesture."""
        self.focus()
        self.desktop.run("xdotool", "keydown", modifier)
        try:
            for combo in keys:
                self.desktop.run("xdotool", "key", combo)
                time.sleep(delay_ms / 1000.0)
        finally:
            self.desktop.run("xdotool", "keyup", modifier)

    def click(self, x, y, button=1, window=None, focus=True):
        """A click at a point of the window's client area, in its pixels; a
        pop-up menu is clicked without the focus, which it never takes."""
        window = window or self.window
        if focus:
            self.focus(window)
        self.desktop.run("xdotool", "mousemove", "--sync", "--window", window, str(x), str(y), "click", str(button))

    def press(self, *keys):
        """Types keys to whatever holds the keyboard: a pop-up menu grabs it
        without taking the focus."""
        for combo in keys:
            self.desktop.run("xdotool", "key", "--clearmodifiers", combo)

    def hover(self, x, y, window=None):
        """Moves the pointer to a point of the window's client area."""
        self.desktop.run("xdotool", "mousemove", "--sync", "--window", window or self.window, str(x), str(y))

    def type(self, text, delay_ms=40):
        self.desktop.run("xdotool", "type", "--delay", str(delay_ms), "--clearmodifiers", text)

    def dialog(self, title_pattern, timeout=20.0, evidence=True):
        """Waits for a dialog window of ours (a GTK alert or file chooser) and
        focuses it. Without `evidence` a wait that times out keeps no screen:
        for a look whose timeout the caller expects."""
        def found():
            self.check_alive()
            return next((w for w in self.windows() if w != self.window and re.fullmatch(title_pattern, self.title(w))),
                        None)

        return self._wait_drawn_and_focus(f"a dialog titled {title_pattern!r}", "dialog", found, timeout, evidence)

    def alert(self, timeout=20.0):
        """Waits for an alert of ours and focuses it. A GTK alert has no window
        title (its title is the first line of its text): it is the untitled
        dialog window that the window manager manages."""
        def found():
            self.check_alive()
            for window in self.windows():
                if window == self.window or self.title(window):
                    continue
                kind = self.desktop.run("xprop", "-id", window, "_NET_WM_WINDOW_TYPE", "WM_STATE", check=False).stdout
                if "_NET_WM_WINDOW_TYPE_DIALOG" in kind and "Normal" in kind:
                    return window
            return None

        return self._wait_drawn_and_focus("an alert", "alert", found, timeout)

    def _wait_drawn_and_focus(self, what, kind, found, timeout, evidence=True):
        """Waits until `found` returns a window, then until it has drawn its
        first frame (a dialog takes keys only then), and focuses it."""
        try:
            window = wait_until(what, found, timeout)
        except Timeout as timeout_error:
            if not evidence:
                raise
            raise Timeout(f"{timeout_error} (the screen is in {self.desktop.screen_evidence()})") from None
        shot = os.path.join(self.desktop.root, f"{kind}.png")
        wait_until(f"the {kind}'s first frame", lambda: self.shows_a_frame(window, shot), timeout)
        self.focus(window)
        return window

    def popup_menu(self, timeout=20.0):
        """Waits for a GTK pop-up menu of ours; returns its window."""
        def found():
            self.check_alive()
            for window in self.windows():
                kind = self.desktop.run("xprop", "-id", window, "_NET_WM_WINDOW_TYPE", check=False).stdout
                if "_NET_WM_WINDOW_TYPE_POPUP_MENU" in kind or "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU" in kind:
                    return window
            return None

        window = wait_until("a pop-up menu", found, timeout)
        shot = os.path.join(self.desktop.root, "menu.png")
        wait_until("the menu's first frame", lambda: self.shows_a_frame(window, shot), timeout)
        return window

    def screenshot(self, path, window=None):
        self.desktop.run("import", "-window", window or self.window, path)
        return path

    def shows_a_frame(self, window, path):
        """True once a window is mapped and not one flat colour."""
        if self.desktop.run("import", "-window", window, path, check=False).returncode != 0:
            return False
        return not is_flat(path)

    def drawn_screenshot(self, path, timeout=30.0):
        """A screenshot once the window shows a whole frame: not one flat
        colour, and the same as the shot before it apart from the readouts."""
        previous = path + ".previous.png"

        def settled():
            if not self.shows_a_frame(self.window, previous):
                return False
            self.screenshot(path)
            return differing_fraction(previous, path) < 0.0005

        wait_until("a whole frame in the window", settled, timeout, interval=0.3)
        os.remove(previous)
        return path

    def wait_settled(self, window, timeout=20.0):
        """Waits until a window stops changing: a file chooser completes a
        typed path as it reads the folder, and takes Return only after."""
        shots = [os.path.join(self.desktop.root, f"settle-{i}.png") for i in (0, 1)]
        self.screenshot(shots[0], window)

        def unchanged():
            self.screenshot(shots[1], window)
            same = differing_fraction(shots[0], shots[1]) == 0.0
            shots.reverse()
            return same

        wait_until("the window to settle", unchanged, timeout, interval=0.25)

    def wait_changed(self, window, before, timeout=5.0):
        """Waits until a window looks other than the screenshot `before`;
        False when it still looks the same after `timeout` seconds."""
        after = os.path.join(self.desktop.root, "changed.png")

        def changed():
            self.screenshot(after, window)
            return differing_fraction(before, after) > 0.0

        try:
            wait_until("the window to change", changed, timeout, interval=0.25)
            return True
        except Timeout:
            return False

    def resident_kib(self):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def thread_cpu_seconds(self):
        return thread_cpu_seconds(self.pid)

    def wait_exit(self, timeout=30.0):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Timeout(f"the application still runs {timeout:.0f} s later:\n{self.output()[-3000:]}")

    def kill(self):
        if self.alive():
            self.process.kill()
            self.process.wait()

    def criticals(self):
        """The lines of GTK's and GLib's critical warnings in the application's output."""
        return [line for line in self.output().splitlines() if CRITICAL.search(line)]

    def close(self):
        """Stops the application; fails the case when it printed a critical
        warning of GTK or GLib at any time: each is a fault of ours."""
        _stop(self.process, grace=15.0)
        if self.log.closed:
            return
        criticals = self.criticals()
        self.log.close()
        if criticals:
            raise AssertionError("the application printed critical warnings:\n" + "\n".join(criticals[:20]))
