"""A crash during Ctrl+S never costs a saved song: the project file is the
old one or the new one, whole, and the package opens again with the
tracks the user last had (the newer autosave offered and taken)."""
import os
import unittest

from crash_rounds import ROUNDS, SEED, Rounds
from harness import Desktop
from songs import project_file, track_names


def one_track_more(saved, before):
    """True when `saved` is `before` with one track added somewhere."""
    return len(saved) == len(before) + 1 and any(saved[:i] + saved[i + 1:] == before for i in range(len(saved)))


class KilledWhileSaving(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)

    def test_killed_while_saving(self):
        rounds = Rounds(self)
        for number in range(ROUNDS):
            before = list(rounds.expected)
            killer = rounds.kill_while_writing(["t", "n", "a", "ctrl+s"], "project.vyr")
            # The project is the old one or the new one, whole.
            saved = track_names(project_file(rounds.package))
            context = (f"round {number} (seed {SEED}), killed "
                       f"{'during' if killer.killed_during_write else 'right after'} a save")
            self.assertTrue(saved == before or one_track_more(saved, before), f"{saved} after {before}; {context}")
            # What the user gets back: the newer autosave when offered, else the project.
            if rounds.autosave_is_newer():
                rounds.expected = track_names(os.path.join(rounds.package, "autosave.xml"))
            else:
                rounds.expected = saved
            rounds.reopen(context)


if __name__ == "__main__":
    unittest.main()
