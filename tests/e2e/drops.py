"""Files dragged from another program onto the song window, and how dark the
first lanes' headers are (the import's overlay darkens them)."""
import os
import subprocess

from harness import wait_until
from pictures import read_png

DRAG_SOURCE = os.environ.get("VYR_DRAG_SOURCE", "")
# On the lane area of a 1024 x 768 window, below the default lanes.
DROP_POINT = (600, 420)
# The first lanes' headers: what the overlay darkens, and new lanes leave as they are.
HEADERS = (slice(60, 200), slice(10, 230))


def header_brightness(path):
    return float(read_png(path)[HEADERS].astype(float).mean())


def overlay_label_pixels(path):
    """The pixels in the overlay's light blue where its box sits, centred at 40
    percent of the song area's height (the label and the bar's border); the
    lanes' purples have less green than red, their blues far less red."""
    shot = read_png(path)
    height, width, _ = shot.shape
    box = shot[int(0.4 * height) - 30:int(0.4 * height) + 50, width // 2 - 150:width // 2 + 150].astype(int)
    red, green, blue = box[:, :, 0], box[:, :, 1], box[:, :, 2]
    return int(((blue > 200) & (blue > red + 40) & (green > red) & (red > 120)).sum())


def shows_the_overlay(path):
    return overlay_label_pixels(path) > 200


def drag_from_source(case, app, *paths):
    """Drags the files from the drag-source program (top-left of the screen)
    onto the lane area; XDND needs motion in steps and pauses."""
    desktop = app.desktop
    source = subprocess.Popen([DRAG_SOURCE, *paths], env=desktop.env(),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    case.addCleanup(lambda: source.poll() is None and (source.terminate(), source.wait()))
    desktop.run("xdotool", "search", "--sync", "--onlyvisible", "--name", "^vyr drag source$")
    x, y = DROP_POINT
    desktop.run(
        "xdotool", "mousemove", "--sync", "50", "50", "sleep", "0.3", "mousedown", "1", "sleep", "0.3",
        "mousemove", "60", "60", "sleep", "0.2", "mousemove", "200", "200", "sleep", "0.2",
        "mousemove", "--window", app.window, str(x - 10), str(y - 10), "sleep", "0.2",
        "mousemove", "--window", app.window, str(x), str(y), "sleep", "0.3", "mouseup", "1")
    # The source quits once its drag has ended.
    wait_until("the drag to end", lambda: source.poll() is not None, timeout=30)
