"""The layering checker on a small tree: a part `top` above a part `bottom`,
and `gen`, a folder inside bottom that may see top."""

import contextlib
import io
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "cmake"))

import check_layers  # noqa: E402

PARTS = ["top=src/top:bottom", "bottom=src/bottom:", "gen=src/bottom/gen:top"]


def parts_arguments(parts):
    return [argument for part in parts for argument in ("--part", part)]


def found(parts):
    lines = check_layers.violations(
        os.path.join(HERE, "tree"), ["src", "include", "."], "include",
        [check_layers.parse_part(p) for p in parts])
    return {":".join(line.split(":")[:2]) for line in lines}


class CheckLayersTest(unittest.TestCase):
    def test_reports_each_include_out_of_bounds(self):
        # Allowed: a part's own headers, the parts below it, the public header,
        # a header next to the file, and headers that are no file of the tree.
        self.assertEqual(found(PARTS), {
            "src/bottom/reaches_up.cpp:2",  # up a layer
            "src/bottom/climbs_out.cpp:1",  # up a layer by a relative path
            "src/bottom/angled.cpp:1",      # a file of the tree outside every part
            "src/bottom/angled.cpp:2",      # up a layer in angle brackets
        })

    def test_a_part_that_sees_more_is_judged_by_its_own_rule(self):
        # Without its own rule, gen's file is bottom's and reaches up.
        self.assertIn("src/bottom/gen/maker.cpp:1", found(PARTS[:2]))
        self.assertNotIn("src/bottom/gen/maker.cpp:1", found(PARTS))

    def test_exit_status(self):
        tree = os.path.join(HERE, "tree")
        arguments = ["--source-dir", tree, "--root", "src", "--root", "include",
                     "--public", "include"]
        # Without the root ".", tools/ is no file the compiler would find.
        clean = ["top=src/top:bottom", "bottom=src/bottom:top"]
        with contextlib.redirect_stdout(io.StringIO()) as output:
            self.assertEqual(check_layers.main(arguments + parts_arguments(clean)), 0)
            self.assertEqual(check_layers.main(arguments + parts_arguments(PARTS)), 1)
        self.assertIn("src/bottom/reaches_up.cpp:2: bottom includes top/own.h", output.getvalue())

if __name__ == "__main__":
    unittest.main()
