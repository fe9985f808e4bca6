#!/usr/bin/env python3
"""Cases for tests/scripts/check_own_home.sh: a small CTest project of the case's own, whose test is started through a
launcher or not, and launchers that each lack one thing the tests' launcher does.
The projects are made by the generator and build program of the build the check belongs to.
Usage: check_own_home_test.py CHECK LAUNCHER GENERATOR MAKE_PROGRAM"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
CHECK, LAUNCHER, GENERATOR, MAKE_PROGRAM = sys.argv[1:5]
del sys.argv[1:5]

# A test that writes into its HOME.
WRITES_HOME = ["sh", "-c", 'echo written >"$HOME/written-by-a-test"']


def launcher_without(line):
    """The tests' launcher with the line that holds line taken out; None for the launcher as it is."""
    with open(LAUNCHER, encoding="utf-8") as f:
        lines = f.read().splitlines(keepends=True)
    if line is None:
        return lines
    kept = [text for text in lines if line not in text]
    assert len(kept) == len(lines) - 1, line
    return kept


class CheckOwnHome(unittest.TestCase):
    CASES = [
        # (what, line taken out of the launcher (None: none), the test started through the launcher, passes)
        ("a test in a home of its own that writes into it", None, True, True),
        ("a test started without the launcher", None, False, False),
        ("a launcher that leaves HOME to the user's", 'export HOME="$home"', True, False),
        ("a launcher that leaves XDG_CONFIG_HOME to the user's", "export XDG_CONFIG_HOME=", True, False),
        ("a launcher that leaves XDG_RUNTIME_DIR to the user's", "export XDG_RUNTIME_DIR=", True, False),
        ("a launcher that leaves XDG_DATA_DIRS to the user's", "export XDG_DATA_DIRS=", True, False),
        ("a launcher that leaves the home it made behind", "trap cleanup EXIT", True, False),
    ]

    def test_cases(self):
        for what, taken_out, through_launcher, passes in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                launcher = os.path.join(root, "own-home.sh")
                with open(launcher, "w", encoding="utf-8") as f:
                    f.writelines(launcher_without(taken_out))
                os.chmod(launcher, 0o755)
                command = ([launcher] if through_launcher else []) + WRITES_HOME
                source = os.path.join(root, "project")
                os.mkdir(source)
                with open(os.path.join(source, "CMakeLists.txt"), "w", encoding="utf-8") as f:
                    f.write("cmake_minimum_required(VERSION 3.16)\nproject(planted NONE)\nenable_testing()\n")
                    f.write("add_test(NAME writes_home COMMAND %s)\n" % " ".join('"%s"' % part.replace('"', '\\"')
                                                                                for part in command))
                build = os.path.join(root, "build")
                configured = subprocess.run(["cmake", "-S", source, "-B", build, "-G", GENERATOR,
                                             "-DCMAKE_MAKE_PROGRAM=" + MAKE_PROGRAM], capture_output=True, text=True)
                self.assertEqual(configured.returncode, 0, configured.stderr)
                # Homes the launcher may leave behind are made here, and looked at.
                homes = os.path.join(root, "tmp")
                os.mkdir(homes)
                checked = subprocess.run([CHECK, build, launcher], capture_output=True, text=True,
                                         env=dict(os.environ, TMPDIR=homes))
                self.assertEqual(checked.returncode == 0, passes, checked.stdout + checked.stderr)
                if passes:
                    self.assertEqual(os.listdir(homes), [])
                shutil.rmtree(homes, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
