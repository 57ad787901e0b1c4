#!/usr/bin/env python3
"""tools/layering on small trees: each holds a README layout table and the includes of one case."""
import os
import subprocess
import sys
import tempfile
import unittest

LAYERING = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "layering")

TABLE = """# Lib

| Folder | Holds | Library | Includes | Owns state |
|---|---|---|---|---|
| `base/` | the bottom | | | |
| `middle/` | above the bottom | | `base` | |
| `top/` | on top | | `base`, `middle` | |
| `testing/` | the tests' fakes | | `middle` | |
"""


def run(files):
    """tools/layering --check on a tree of lib/README.md and files (path: included headers)."""
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "lib"))
        with open(os.path.join(root, "lib", "README.md"), "w", encoding="utf-8") as readme:
            readme.write(TABLE)
        for folder in ("base", "middle", "top", "testing"):
            os.makedirs(os.path.join(root, "lib", folder), exist_ok=True)
            with open(os.path.join(root, "lib", folder, "Unit.h"), "w", encoding="utf-8"):
                pass
        for path, included in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as source:
                # A header given as <name> is included in angle brackets.
                source.writelines(f'#include {header}\n' if header.startswith("<") else f'#include "{header}"\n'
                                  for header in included)
        done = subprocess.run([sys.executable, LAYERING, "--check", "--root", root],
                              capture_output=True, text=True, check=False)
        return done.returncode, done.stdout


class Layering(unittest.TestCase):
    def test_includes_of_the_rows_above_pass(self):
        self.assertEqual(run({"lib/top/Top.cpp": ["lib/middle/Unit.h", "lib/base/Unit.h"],
                              "lib/middle/Middle.cpp": ["lib/base/Unit.h", "Unit.h"]}), (0, ""))

    def test_an_include_of_a_row_below_fails_and_is_named(self):
        code, out = run({"lib/middle/Middle.cpp": ["lib/top/Unit.h"]})
        self.assertEqual(code, 1)
        self.assertEqual(out, "order: lib/middle includes lib/top, a row below its own in lib/README.md\n")

    def test_a_project_header_in_angle_brackets_counts_as_a_quoted_one(self):
        self.assertEqual(run({"lib/top/Top.cpp": ["<lib/middle/Unit.h>", "<vector>", "<Unit.h>"]}), (0, ""))
        code, out = run({"lib/middle/Middle.cpp": ["<lib/top/Unit.h>"]})
        self.assertEqual(code, 1)
        self.assertEqual(out, "order: lib/middle includes lib/top, a row below its own in lib/README.md\n")

    def test_a_cycle_fails_as_well(self):
        code, out = run({"lib/middle/Middle.cpp": ["lib/base/Unit.h"], "lib/base/Base.cpp": ["lib/middle/Unit.h"]})
        self.assertEqual(code, 1)
        self.assertIn("cycle: lib/base <-> lib/middle", out)

    def test_tests_may_include_testing_and_what_it_includes_but_no_other_row_below(self):
        allowed = {"lib/base/tests/BaseTest.cpp": ["lib/base/Unit.h", "lib/testing/Unit.h", "lib/middle/Unit.h"],
                   "lib/testing/Fake.cpp": ["lib/middle/Unit.h"]}
        self.assertEqual(run(allowed), (0, ""))
        code, out = run({**allowed, "lib/base/tests/BaseTest.cpp": ["lib/top/Unit.h"]})
        self.assertEqual(code, 1)
        self.assertIn("order: lib/base/tests includes lib/top", out)

    def test_a_folder_that_no_row_holds_fails(self):
        code, out = run({"stray/Stray.cpp": [], "lib/stray/Stray.cpp": ["lib/base/Unit.h"]})
        self.assertEqual(code, 1)
        self.assertEqual(out, "order: no row of lib/README.md holds lib/stray\n")


if __name__ == "__main__":
    unittest.main()
