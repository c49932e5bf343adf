"""A record loop drawn on a lane with the red pen by pressing, moving and
releasing the mouse, then dragged along the lane with the arrow, reaches the
song: the next timed autosave (once a minute while stopped) holds it where it
was dropped."""
import glob
import os
import time
import unittest
import xml.etree.ElementTree as ElementTree

from harness import Desktop, wait_until

# Window points of the song screen at its first size (1024 x 768 with the
# menu bar): the tool strip's arrow and red pen, and the middle of lane 1
# ("Audio Track") of the six lanes that fill the lane area.
ARROW = (985, 294)
RED_PEN = (985, 358)
LANE_1_Y = 199
# The lane area starts 245 points in and is 341 points narrower than the
# window; the new song is 192 beats long.
BEATS_PER_POINT = 192 / (1024 - 341)


class DrawAndDrag(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        self.app = self.desktop.start_app()
        self.addCleanup(self.app.close)
        self.window = self.app.wait_window(r"Brevant VYR2: New Song")
        self.app.focus()
        time.sleep(1.0)  # the first frames of a software renderer

    def pointer(self, *args):
        self.desktop.run("xdotool", *[str(a) for a in args])

    def press_move_release(self, start_x, end_x, y):
        self.pointer("mousemove", "--window", self.window, start_x, y)
        self.pointer("mousedown", 1)
        time.sleep(0.2)
        for step in range(1, 6):
            self.pointer("mousemove", "--window", self.window, start_x + (end_x - start_x) * step // 5, y)
            time.sleep(0.1)
        self.pointer("mouseup", 1)
        time.sleep(0.5)

    def click(self, at):
        self.pointer("mousemove", "--window", self.window, *at)
        self.pointer("click", 1)
        time.sleep(0.3)

    def loops_on(self, track_name):
        """The loops of a track in the latest autosave, as (regionType, begin, end); None before one."""
        found = glob.glob(os.path.join(self.desktop.tmp, "**", "autosave.xml"), recursive=True)
        if not found:
            return None
        try:
            root = ElementTree.parse(found[0]).getroot()
        except ElementTree.ParseError:
            return None  # caught while it is written
        track = next(t for t in root.iter("track") if t.get("name") == track_name)
        result = []
        for loop in track.iter("loop"):
            span = loop.find("Doubleinterval")
            result.append((loop.get("regionType"), float(span.get("begin")), float(span.get("end"))))
        return result

    def test_a_loop_drawn_with_the_pen_and_dragged_with_the_arrow_is_in_the_song(self):
        self.click(RED_PEN)
        self.press_move_release(372, 572, LANE_1_Y)
        self.click(ARROW)
        self.press_move_release(432, 592, LANE_1_Y)
        drawn = (572 - 372) * BEATS_PER_POINT
        moved = (592 - 432) * BEATS_PER_POINT
        start = (372 - 245) * BEATS_PER_POINT

        def dragged():
            found = self.loops_on("Audio Track")
            return found if found and found[0][1] > start + moved / 2 else None
        loops = wait_until("an autosave with the dragged loop", dragged, timeout=100, interval=1.0)
        self.assertEqual(len(loops), 1, loops)
        kind, begin, end = loops[0]
        self.assertEqual(kind, "0", "the red pen draws record loops")
        # Snapping moves each edge to the grid (a bar here) at most.
        self.assertAlmostEqual(end - begin, drawn, delta=10, msg=loops)
        self.assertAlmostEqual(begin, start + moved, delta=6, msg=loops)
        self.assertEqual(self.loops_on("Test Note"), [], "no other lane got a loop")


if __name__ == "__main__":
    unittest.main()
