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

APP = os.environ.get("VYR_APP", "")
PROBE = os.environ.get("VYR_JACK_PROBE", "")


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


class Desktop:
    """Xvfb at 1280 x 800 x 24 with GLX, and openbox, plus a JACK dummy server."""

    def __init__(self, width=1280, height=800):
        self.root = tempfile.mkdtemp(prefix="vyr-e2e-")
        self.home = os.path.join(self.root, "home")
        self.config = os.path.join(self.root, "config")
        self.tmp = os.path.join(self.root, "tmp")
        for folder in (self.home, self.config, self.tmp):
            os.makedirs(folder, mode=0o700)
        self.xvfb = self.openbox = self.jackd = None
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
        self.jack_log = open(os.path.join(self.root, "jackd.log"), "w")
        # JACK keeps the registry places of killed servers; free them, or a
        # machine that saw eight killed test servers starts none.
        if os.environ.get("VYR_JACK_RECLAIM"):
            subprocess.run([os.environ["VYR_JACK_RECLAIM"]], check=True)
        self.jackd = subprocess.Popen(
            ["jackd", "--no-realtime", "--timeout", "10000", "--name", self.jack_name,
             "-d", "dummy", "-r", "48000", "-p", "256"],
            env=self.env(), stdout=self.jack_log, stderr=subprocess.STDOUT)
        # The server takes clients a moment before its playback ports exist.
        wait_until("the JACK server's ports", lambda: "system:playback_1" in self.jack_ports(), timeout=15)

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
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "VYR_RESOURCES"):
            if name in os.environ:
                env[name] = os.environ[name]
        env.update(extra)
        return env

    def run(self, *command, check=True, **kwargs):
        return subprocess.run(list(command), env=self.env(), capture_output=True, text=True, check=check, **kwargs)

    def jack_ports(self):
        result = subprocess.run(["jack_lsp"], env=self.env(), capture_output=True, text=True)
        return result.stdout.split("\n") if result.returncode == 0 else []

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

    def start_app(self, *args):
        return App(self, list(args))

    def close(self):
        _stop(getattr(self, "jackd", None))
        _stop(getattr(self, "openbox", None))
        _stop(getattr(self, "xvfb", None))
        if getattr(self, "jack_log", None):
            self.jack_log.close()
        if os.environ.get("VYR_E2E_KEEP"):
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

    def windows(self, name_pattern=".*"):
        result = self.desktop.run("xdotool", "search", "--onlyvisible", "--pid", str(self.pid),
                                  "--name", name_pattern, check=False)
        return [w for w in result.stdout.split() if w]

    def title(self, window=None):
        window = window or self.window
        result = self.desktop.run("xdotool", "getwindowname", window, check=False)
        return result.stdout.strip()

    def wait_window(self, title_pattern, timeout=40.0):
        """Waits for a window of ours whose whole title matches; it becomes the main one."""
        def found():
            if not self.alive():
                raise AssertionError(f"the application ended ({self.process.returncode}):\n{self.output()[-3000:]}")
            for window in self.windows():
                if re.fullmatch(title_pattern, self.title(window)):
                    return window
            return None
        self.window = wait_until(f"a window titled {title_pattern!r}", found, timeout)
        return self.window

    def wait_title(self, title_pattern, timeout=20.0):
        return wait_until(f"the title {title_pattern!r}",
                          lambda: re.fullmatch(title_pattern, self.title()) is not None, timeout)

    def focus(self, window=None):
        window = window or self.window
        self.desktop.run("xdotool", "windowactivate", "--sync", window, check=False)
        self.desktop.run("xdotool", "windowfocus", "--sync", window, check=False)

    def key(self, *keys, window=None, delay_ms=60):
        """Types key combinations (xdotool names: ctrl+s, space, Return) into a window."""
        self.focus(window)
        for combo in keys:
            self.desktop.run("xdotool", "key", "--delay", str(delay_ms), "--clearmodifiers", combo)
            time.sleep(delay_ms / 1000.0)

    def type(self, text, delay_ms=40):
        self.desktop.run("xdotool", "type", "--delay", str(delay_ms), "--clearmodifiers", text)

    def dialog(self, title_pattern, timeout=20.0):
        """Waits for a dialog window of ours (a GTK alert or file chooser) and focuses it."""
        window = wait_until(f"a dialog titled {title_pattern!r}", lambda: next(
            (w for w in self.windows() if w != self.window and re.fullmatch(title_pattern, self.title(w))), None),
            timeout)
        self.focus(window)
        return window

    def screenshot(self, path, window=None):
        self.desktop.run("import", "-window", window or self.window, path)
        return path

    def resident_kib(self):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def wait_exit(self, timeout=30.0):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Timeout(f"the application still runs {timeout:.0f} s later:\n{self.output()[-3000:]}")

    def kill(self):
        if self.alive():
            self.process.kill()
            self.process.wait()

    def close(self):
        _stop(self.process, grace=15.0)
        self.log.close()
