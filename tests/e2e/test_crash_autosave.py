"""A crash never costs a saved song. The application is killed the moment
an autosave starts to write, or at a random point until it is in place;
started again on the package it always opens it, offers an autosave newer
than the project, and Yes gives back the tracks of the last autosave that
completed."""
import os
import unittest

from crash_rounds import ROUNDS, SEED, Rounds
from harness import Desktop
from songs import track_names


class KilledWhileAutosaving(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)

    def test_killed_while_autosaving_a_new_track(self):
        rounds = Rounds(self)
        for number in range(ROUNDS):
            # "tna" adds an audio track, which autosaves at once.
            killer = rounds.kill_while_writing(["t", "n", "a"], "autosave.xml")
            autosave = os.path.join(rounds.package, "autosave.xml")
            if rounds.autosave_is_newer():
                rounds.expected = track_names(autosave)
            context = (f"round {number} (seed {SEED}), killed "
                       f"{'during' if killer.killed_during_write else 'right after'} an autosave")
            rounds.reopen(context)


if __name__ == "__main__":
    unittest.main()
