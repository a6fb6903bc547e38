"""scripts/setup.sh installs exactly the listed packages that are not
installed, asking dpkg once, with dpkg and apt replaced by recorders.

    setup_test.py
"""

import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "setup.sh"

# Answers as dpkg-query -W does: the packages it knows, and status 1 with a
# complaint when one it was asked about is unknown.
DPKG_QUERY = """#!/bin/sh
printf "%s\\n" "$*" >>"$LOG_DIR/dpkg-query"
printf '%s' "$DPKG_ANSWER"
[ -z "$DPKG_UNKNOWN" ] || { echo "dpkg-query: no packages found matching $DPKG_UNKNOWN" >&2; exit 1; }
"""
APT_GET = """#!/bin/sh
echo "$@" >>"$LOG_DIR/apt-get"
"""


class SetupTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        root = pathlib.Path(self.folder.name)
        self.scripts = root / "scripts"
        self.scripts.mkdir()
        shutil.copy(SCRIPT, self.scripts / "setup.sh")
        (self.scripts / "packages.txt").write_text(
            "# a comment\ncmake\n  ninja-build  # the builder\n\nlibfoo-dev\n")
        self.bin = root / "bin"
        self.bin.mkdir()
        for name, text in (("dpkg-query", DPKG_QUERY), ("apt-get", APT_GET)):
            (self.bin / name).write_text(text)
            (self.bin / name).chmod(0o755)
        self.logs = root / "logs"
        self.logs.mkdir()

    def tearDown(self):
        self.folder.cleanup()

    def run_setup(self, answer, unknown=""):
        environment = {"PATH": "%s:%s" % (self.bin, os.environ["PATH"]), "LOG_DIR": str(self.logs),
                       "DPKG_ANSWER": answer, "DPKG_UNKNOWN": unknown}
        subprocess.run(["bash", str(self.scripts / "setup.sh")], env=environment, check=True,
                       capture_output=True, text=True)

    def log(self, name):
        path = self.logs / name
        return path.read_text().splitlines() if path.exists() else []

    def test_only_what_is_not_installed_is_installed(self):
        installed = "install ok installed"
        cases = [
            ("all installed",
             "cmake %s\nninja-build %s\nlibfoo-dev %s\n" % (installed, installed, installed), "",
             None),
            ("one not installed",
             "cmake %s\nninja-build %s\n" % (installed, installed), "libfoo-dev", "libfoo-dev"),
            ("removed, its configuration kept",
             "cmake %s\nninja-build deinstall ok config-files\nlibfoo-dev %s\n"
             % (installed, installed), "", "ninja-build"),
            ("none known", "", "cmake ninja-build libfoo-dev", "cmake ninja-build libfoo-dev"),
        ]
        for name, answer, unknown, missing in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                self.run_setup(answer, unknown)
                # One question for the whole list, comments and blanks left out.
                self.assertEqual(len(self.log("dpkg-query")), 1)
                self.assertTrue(self.log("dpkg-query")[0].endswith(" cmake ninja-build libfoo-dev"))
                installs = [line for line in self.log("apt-get") if line.startswith("install")]
                if missing is None:
                    self.assertEqual(self.log("apt-get"), [])
                else:
                    self.assertEqual(installs, ["install -y -qq --no-install-recommends " + missing])


if __name__ == "__main__":
    unittest.main()
