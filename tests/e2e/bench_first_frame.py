"""Start-up figures, measured from outside as the desktop sees them, all in
one run under one Xvfb and JACK dummy server:

- the application starting on its new song to its first drawn frame,
  against a bare GTK window with a GL area reaching its first frame;
- the application opening the 32-track soak song from the command line to
  its first frame, against loading the same package headless.

"First frame" is the first moment the window's pixels are not one flat
colour (tests/support/first_frame). Each figure is the median of
VYR_BENCH_ROUNDS starts (five by default), with the load average beside it.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys

from harness import APP, Desktop
from soak_song import make_soak_package
from songs import TITLE

FIRST_FRAME = os.environ.get("VYR_FIRST_FRAME", "")
BARE_WINDOW = os.environ.get("VYR_BARE_GL_WINDOW", "")
HEADLESS_BENCH = os.environ.get("VYR_BENCH_SONG_FILES", "")
ROUNDS = int(os.environ.get("VYR_BENCH_ROUNDS", "5"))


def load_average():
    with open("/proc/loadavg") as loadavg:
        return float(loadavg.read().split()[0])


def first_frame(desktop, title_pattern, *command):
    """Milliseconds from the start to the window's map and its first frame, and the load average."""
    result = subprocess.run([FIRST_FRAME, title_pattern, *command], env=desktop.env(), capture_output=True,
                            text=True, cwd=desktop.home, timeout=300)
    if result.returncode != 0:
        raise RuntimeError(f"{command[0]}: {result.stderr.strip()}")
    figures = dict(zip(result.stdout.split()[0::2], (float(v) for v in result.stdout.split()[1::2])))
    return figures["mapped_ms"], figures["first_frame_ms"], load_average()


def headless_load_ms(desktop, package):
    """The median time of loading the package with no window, by the song-files benchmark."""
    result = subprocess.run([HEADLESS_BENCH, "--benchmark_filter=^LoadGivenPackage$",
                             f"--benchmark_repetitions={ROUNDS}", "--benchmark_report_aggregates_only=true"],
                            env=dict(os.environ, VYR_BENCH_PACKAGE=package), capture_output=True, text=True,
                            check=True, timeout=600)
    median = re.search(r"LoadGivenPackage_median\s+([0-9.]+) ms", result.stdout)
    if median is None:
        raise RuntimeError(f"no median in the benchmark's output:\n{result.stdout}\n{result.stderr}")
    return None, float(median.group(1)), load_average()


def report(name, samples):
    mapped = [m for m, _, _ in samples if m is not None]
    times = [t for _, t, _ in samples]
    loads = [l for _, _, l in samples]
    shown = f"; mapped at {statistics.median(mapped):.1f} ms" if mapped else ""
    print(f"{name:<44} median {statistics.median(times):8.1f} ms  (min {min(times):.1f}, max {max(times):.1f}{shown};"
          f" load average {min(loads):.1f}-{max(loads):.1f})")
    sys.stdout.flush()


def main():
    for name, value in (("VYR_APP", APP), ("VYR_FIRST_FRAME", FIRST_FRAME), ("VYR_BARE_GL_WINDOW", BARE_WINDOW),
                        ("VYR_BENCH_SONG_FILES", HEADLESS_BENCH)):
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

        bare, new_song, soak = [], [], []
        for number in range(ROUNDS):
            bare.append(first_frame(desktop, "Bare GL Window", BARE_WINDOW))
            new_song.append(first_frame(desktop, re.escape(TITLE) + "New Song", APP))
            # A fresh copy each time, so that no round opens what the last one left.
            opened = os.path.join(desktop.home, f"Soak {number}.vyr")
            shutil.copytree(package, opened)
            soak.append(first_frame(desktop, re.escape(TITLE) + "Soak.*", APP, opened))
        headless = [headless_load_ms(desktop, package)]

        print(f"{ROUNDS} rounds on {os.cpu_count()} cores")
        report("bare GTK window with a GL area", bare)
        report("application, new song", new_song)
        report("application, 32-track soak song", soak)
        report("headless load of the soak song (median)", headless)
    finally:
        desktop.close()


if __name__ == "__main__":
    main()
