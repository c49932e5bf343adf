"""The frame loop's figures, measured from outside as the desktop sees them,
all in one run under one Xvfb and JACK dummy server, each over
VYR_BENCH_SECONDS (30 by default):

- frames drawn per second: the damage events of the window, counted by the X
  server (tests/support/frame_counter);
- CPU per thread from /proc, in cores: the main thread, the rasteriser's
  threads, the real-time threads (the engine: the audio callback and the
  workers it hands stretching to) and the rest;

for a bare GTK window with a GL area redrawing at 30 fps (also with its GL
area in an X window of its own, as the application's is), the application
idle on its new song, and the application playing the 32-track soak song;
then the bare window and the playing song again while the machine is loaded
by twice as many spinning processes as it has cores. The load average
stands beside each figure: other work on the machine shows there.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import time

from harness import APP, Desktop
from soak_song import make_soak_package
from songs import TITLE

COUNTER = os.environ.get("VYR_FRAME_COUNTER", "")
BARE_WINDOW = os.environ.get("VYR_BARE_GL_WINDOW", "")
SECONDS = float(os.environ.get("VYR_BENCH_SECONDS", "30"))
SETTLE_SECONDS = 5.0
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def load_average():
    with open("/proc/loadavg") as loadavg:
        return float(loadavg.read().split()[0])


def thread_times(pid):
    """Per thread: its group and its CPU time so far in clock ticks."""
    times = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as comm_file:
                comm = comm_file.read().strip()
            with open(f"/proc/{pid}/task/{tid}/stat") as stat_file:
                fields = stat_file.read().rsplit(")", 1)[1].split()
        except OSError:
            continue  # the thread ended
        used = int(fields[11]) + int(fields[12])
        policy = int(fields[38])
        if tid == str(pid):
            group = "main"
        elif comm.startswith("llvmpipe"):
            group = "rasteriser"
        elif policy != 0:
            group = "real-time"
        else:
            group = "other"
        times[tid] = (group, used)
    return times


def measure(desktop, pid, window):
    """Frames per second and cores per thread group over SECONDS."""
    before, started = thread_times(pid), time.monotonic()
    counted = subprocess.run([COUNTER, window, str(SECONDS)], env=desktop.env(), capture_output=True, text=True,
                             check=True, timeout=SECONDS + 60).stdout.split()
    after, elapsed = thread_times(pid), time.monotonic() - started
    cores = {"main": 0.0, "rasteriser": 0.0, "real-time": 0.0, "other": 0.0}
    for tid, (group, used) in after.items():
        cores[group] += (used - before.get(tid, (group, 0))[1]) / CLOCK_TICKS / elapsed
    frames = int(counted[counted.index("frames") + 1])
    return {"fps": frames / float(counted[counted.index("seconds") + 1]), "cores": cores,
            "total": sum(cores.values()), "load": load_average()}


def report(name, figures, peer=None):
    cores = figures["cores"]
    line = (f"{name:<46} {figures['fps']:5.1f} fps  {figures['total']:5.2f} cores (main {cores['main']:.2f},"
            f" rasteriser {cores['rasteriser']:.2f}, real-time {cores['real-time']:.2f}, other {cores['other']:.2f})")
    if peer is not None:
        own = figures["total"] - cores["real-time"]
        line += f"; less real-time {own:.2f} = {own / peer['total']:.2f}x the bare window"
    print(f"{line}; load average {figures['load']:.1f}")
    sys.stdout.flush()


def window_of(desktop, title_pattern, pid, timeout=90.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = desktop.run("xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", title_pattern,
                            check=False).stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    raise RuntimeError(f"no window titled {title_pattern!r}")


def window_size(desktop, window):
    geometry = desktop.run("xdotool", "getwindowgeometry", window).stdout
    width, height = re.search(r"Geometry: (\d+)x(\d+)", geometry).groups()
    return width, height


class BareWindow:
    def __init__(self, desktop, size, own_window):
        flags = ["--redraw"] + (["--own-window"] if own_window else [])
        self.process = subprocess.Popen([BARE_WINDOW, *flags, *size], env=desktop.env(),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = window_of(desktop, "Bare GL Window", self.process.pid)

    def close(self):
        self.process.terminate()
        self.process.wait(10)


class Spinners:
    """Twice as many busy processes as the machine has cores, at the user's priority."""

    def __init__(self):
        self.processes = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
                          for _ in range(2 * os.cpu_count())]

    def close(self):
        for process in self.processes:
            process.send_signal(signal.SIGTERM)
        for process in self.processes:
            process.wait(10)


def bare_case(desktop, size, own_window=False):
    bare = BareWindow(desktop, size, own_window)
    try:
        time.sleep(SETTLE_SECONDS)
        return measure(desktop, bare.process.pid, bare.window)
    finally:
        bare.close()


def playing_case(desktop, package, number):
    # A fresh copy each time, so that no run opens what the last one left.
    opened = os.path.join(desktop.home, f"Soak {number}.vyr")
    shutil.copytree(package, opened)
    app = desktop.start_app(opened)
    try:
        window = app.wait_window(re.escape(TITLE) + "Soak.*")
        time.sleep(SETTLE_SECONDS)
        app.key("g", "g", "space")
        time.sleep(SETTLE_SECONDS)
        return measure(desktop, app.pid, window)
    finally:
        app.close()


def main():
    for name, value in (("VYR_APP", APP), ("VYR_FRAME_COUNTER", COUNTER), ("VYR_BARE_GL_WINDOW", BARE_WINDOW)):
        if not value:
            raise SystemExit(f"{name} names no program")
    desktop = Desktop()
    try:
        # The first start scans the plug-ins; it also makes the soak song.
        app = desktop.start_app()
        try:
            app.wait_window(re.escape(TITLE) + "New Song")
            desktop.wait_plugin_scan()
            package = make_soak_package(app, desktop.home)
        finally:
            app.close()

        app = desktop.start_app()
        try:
            window = app.wait_window(re.escape(TITLE) + "New Song")
            size = window_size(desktop, window)
            time.sleep(SETTLE_SECONDS)
            idle = measure(desktop, app.pid, window)
        finally:
            app.close()
        bare = bare_case(desktop, size)
        bare_own_window = bare_case(desktop, size, own_window=True)
        playing = playing_case(desktop, package, 0)

        spinners = Spinners()
        try:
            time.sleep(SETTLE_SECONDS)
            loaded_bare = bare_case(desktop, size)
            loaded_playing = playing_case(desktop, package, 1)
        finally:
            spinners.close()

        print(f"{SECONDS:.0f} s per figure, windows of {size[0]} x {size[1]}, {os.cpu_count()} cores")
        report("bare GTK window with a GL area", bare)
        report("the same, its GL area in an X window of its own", bare_own_window)
        report("application, new song idle", idle, bare)
        report("application, 32-track soak song playing", playing, bare)
        report("loaded: bare GTK window", loaded_bare)
        report("loaded: application, soak song playing", loaded_playing, loaded_bare)
    finally:
        desktop.close()


if __name__ == "__main__":
    main()
