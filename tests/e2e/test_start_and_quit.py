"""The application starts on a new song, quits from the keyboard without a
question when nothing changed, and stores its window frame."""
import os
import unittest

from harness import Desktop


class StartAndQuit(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)

    def test_a_new_song_opens_and_ctrl_q_quits_cleanly_storing_the_frame(self):
        app = self.desktop.start_app()
        self.addCleanup(app.close)
        app.wait_window(r"Brevant VYR2: New Song")
        # The application is an audio program: it is a client of the JACK server.
        ports = self.desktop.jack_ports()
        self.assertTrue(any(p.startswith("Brevant VYR2:") for p in ports if p and not p.startswith("system:")),
                        f"no JACK ports of the application among {ports}")
        shot = app.screenshot(os.path.join(self.desktop.root, "start.png"))
        self.assertGreater(os.path.getsize(shot), 0)
        app.key("ctrl+q")
        self.assertEqual(app.wait_exit(), 0, app.output()[-2000:])
        frame = self.desktop.setting("windowRect")
        self.assertIsNotNone(frame, "no windowRect stored")
        x, y, w, h = (float(v) for v in frame.split(","))
        self.assertGreaterEqual(w, 640)
        self.assertGreaterEqual(h, 480)


if __name__ == "__main__":
    unittest.main()
