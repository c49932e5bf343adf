#!/usr/bin/env python3
"""The layer check on small trees: what it lets through and what it stops."""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the checkout
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402


def problems_of(files, upward=()):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "base"))
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text + "\n")
        return check_layers.check(root, list(upward))


class LayerCheck(unittest.TestCase):
    def test_arrows(self):
        # (what, files, allowed upward arrows, the start of each problem expected)
        cases = [
            ("downwards", {"audio/a.cpp": '#include "base/x.h"\n#include "model/m.h"'}, [], []),
            ("within a folder and between rooms",
             {"arrangement/surface/a.cpp": '#include "arrangement/lanes/b.h"\n#include "arrangement/v.h"'}, [], []),
            ("upwards", {"model/m.cpp": '#include "arrangement/v.h"'}, [],
             ['model/m.cpp:1: includes "arrangement/v.h"']),
            ("upwards, indented and spaced",
             {"base/x.cpp": '#include <vector>\n  #  include "audio/a.h"'}, [],
             ['base/x.cpp:2: includes "audio/a.h"']),
            ("views/native sits above views",
             {"views/v.cpp": '#include "views/native/p.h"', "views/native/p.cpp": '#include "views/v.h"'}, [],
             ['views/v.cpp:1: includes "views/native/p.h"']),
            ("listed for the file", {"model/m.cpp": '#include "audio/t.h"'},
             [("model/m.cpp", "audio/t.h", "why")], []),
            ("listed for the folders", {"audio/sub/a.cpp": '#include "application/d/doc.h"'},
             [("audio", "application", "why")], []),
            ("listed for another file",
             {"model/m.cpp": '#include "audio/t.h"'}, [("model/n.cpp", "audio/t.h", "why")],
             ['model/m.cpp:1: includes "audio/t.h"', "tools/check_layers.py: the allowed arrow model/n.cpp"]),
            ("listed for another header",
             {"model/m.cpp": '#include "audio/t.h"'}, [("model/m.cpp", "audio/u.h", "why")],
             ['model/m.cpp:1: includes "audio/t.h"', "tools/check_layers.py: the allowed arrow model/m.cpp"]),
            ("a folder's name is not a prefix of another's",
             {"model/m.cpp": '#include "audio/t.h"'}, [("mod", "audio", "why")],
             ['model/m.cpp:1: includes "audio/t.h"', "tools/check_layers.py: the allowed arrow mod"]),
            ("GTK in the back end and the panes",
             {"platform/w.cpp": "#include <gtk/gtk.h>", "views/native/p.cpp": "#include <gdk/gdk.h>"}, [], []),
            ("GTK elsewhere",
             {"ui_toolkit/s.cpp": "#include <gtk/gtk.h>", "views/v.h": "#include <gdk/gdkx.h>"}, [],
             ["ui_toolkit/s.cpp:1: includes <gtk/gtk.h>", "views/v.h:1: includes <gdk/gdkx.h>"]),
        ]
        for what, files, upward, expected in cases:
            with self.subTest(what):
                problems = problems_of(files, upward)
                self.assertEqual(len(problems), len(expected), problems)
                for problem in expected:
                    self.assertTrue(any(p.startswith(problem) for p in problems), (problem, problems))

    def test_the_message_says_what_to_do(self):
        [problem] = problems_of({"model/m.cpp": '#include "audio/t.h"'})
        self.assertIn("model/ may include only the folders below it (base/)", problem)
        self.assertIn("list it with its reason in UPWARD", problem)


if __name__ == "__main__":
    unittest.main()
