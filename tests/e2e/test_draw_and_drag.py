"""A record loop drawn on a lane with the red pen by pressing, moving and
releasing the mouse, then dragged along the lane with the arrow, is in the
saved song where it was dropped, as long as it was drawn. Undo and redo take
the drag back and make it again, and a lane dragged by its header to another
place keeps its loop there, through undo and redo too."""
import os
import time
import unittest
import xml.etree.ElementTree as ElementTree

from songs import SongCase, project_file, save_again, save_through_dialog, track_names

# Points of a 1024 x 768 window: the tool strip's arrow and red pen, and the
# middle of lane 1 ("Audio Track"). The lane area starts 245 points in and is
# 341 points narrower than the window; the new song's 192 beats fill it, and
# its fine grid, which the pen snaps to, is 8 beats.
ARROW = (985, 294)
RED_PEN = (985, 358)
LANE_1_Y = 199
LANE_AREA_LEFT = 245
BEATS_PER_POINT = 192 / (1024 - 341)
GRID = 8
# Lanes are 100 points high from y = 50; a header is dragged by its body, left of its buttons.
HEADER_X = 100
DEFAULT_TRACKS = ["Metronome", "Audio Track", "Test Note", "MIDI Track", "Control Track", "Command Track"]


def beat_at(x):
    return (x - LANE_AREA_LEFT) * BEATS_PER_POINT


class DrawAndDrag(SongCase):
    def press_move_release(self, app, start_x, end_x, y, steps=10, end_y=None):
        """A drag in even steps, each one waited for by the X server; the
        pointer's pace does not change where the drag ends."""
        end_y = y if end_y is None else end_y
        app.hover(start_x, y)
        self.desktop.run("xdotool", "mousedown", "1")
        for step in range(1, steps + 1):
            app.hover(start_x + (end_x - start_x) * step // steps, y + (end_y - y) * step // steps)
            time.sleep(0.05)
        self.desktop.run("xdotool", "mouseup", "1")

    def draw_and_drag(self, app):
        """Draws a loop on lane 1 with the pen and drags it 160 points to the
        right with the arrow; returns the beats it spanned when drawn."""
        app.click(*RED_PEN)
        self.press_move_release(app, 372, 572, LANE_1_Y)
        app.click(*ARROW)
        # From inside the loop, 160 points to the right.
        self.press_move_release(app, 432, 592, LANE_1_Y)
        # The pen spans the grid cells from the press to the release.
        return GRID * (beat_at(372) // GRID), GRID * -(-beat_at(572) // GRID)

    def loops_on(self, project, track_name):
        """The loops of a track as (regionType, begin, end)."""
        track = next(t for t in ElementTree.parse(project).getroot().iter("track") if t.get("name") == track_name)
        return [(loop.get("regionType"), float(loop.find("Doubleinterval").get("begin")),
                 float(loop.find("Doubleinterval").get("end"))) for loop in track.iter("loop")]

    def test_a_loop_drawn_with_the_pen_and_dragged_with_the_arrow_is_in_the_song(self):
        app = self.start(title="New Song")
        drawn = self.draw_and_drag(app)
        package = save_through_dialog(app, os.path.join(self.desktop.home, "Drawn.vyr"))

        loops = self.loops_on(project_file(package), "Audio Track")
        self.assertEqual(len(loops), 1, loops)
        kind, begin, end = loops[0]
        self.assertEqual(kind, "0", "the red pen draws a record loop")
        self.assertEqual(end - begin, drawn[1] - drawn[0], loops)
        # The drag moved it by the pointer's distance, to the grid.
        moved = begin - drawn[0]
        self.assertLessEqual(abs(moved - (592 - 432) * BEATS_PER_POINT), GRID, loops)
        self.assertGreater(moved, 0, loops)
        self.quit_without_question(app)

    def test_undo_and_redo_take_back_and_remake_a_drag_also_after_a_lane_move(self):
        app = self.start(title="New Song")
        drawn = self.draw_and_drag(app)
        app.key("z")
        package = save_through_dialog(app, os.path.join(self.desktop.home, "Undone.vyr"))
        project = project_file(package)
        self.assertEqual(self.loops_on(project, "Audio Track"), [("0", *drawn)], "undo puts the loop back where it was drawn")
        # The first save gave the song new ids; the steps recorded before it still reach their lane.
        app.key("shift+z")
        save_again(app, package)
        loops = self.loops_on(project, "Audio Track")
        self.assertEqual(len(loops), 1, loops)
        moved = loops[0]
        self.assertEqual(moved[2] - moved[1], drawn[1] - drawn[0], loops)
        self.assertGreater(moved[1], drawn[0], "redo makes the drag again")

        # Audio Track's header, dragged down onto MIDI Track's lane, moves the lane below it.
        self.press_move_release(app, HEADER_X, HEADER_X, LANE_1_Y + 16, steps=20, end_y=LANE_1_Y + 216)
        moved_order = ["Metronome", "Test Note", "MIDI Track", "Audio Track", "Control Track", "Command Track"]
        save_again(app, package)
        self.assertEqual(track_names(project), moved_order)
        self.assertEqual(self.loops_on(project, "Audio Track"), [moved], "the loop goes with its lane")
        # A lane move is no undo step: undo takes back the drag, on the lane where it is now.
        app.key("z")
        save_again(app, package)
        self.assertEqual(track_names(project), moved_order)
        self.assertEqual(self.loops_on(project, "Audio Track"), [("0", *drawn)])
        app.key("shift+z")
        save_again(app, package)
        self.assertEqual(track_names(project), moved_order)
        self.assertEqual(self.loops_on(project, "Audio Track"), [moved])
        for other in DEFAULT_TRACKS:
            if other != "Audio Track":
                self.assertEqual(self.loops_on(project, other), [], other)
        self.quit_without_question(app)


if __name__ == "__main__":
    unittest.main()
