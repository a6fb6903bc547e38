"""scripts/test.sh run by a user who does not own the tree (as root runs the
suite, the other user is nobody): it reads the tree's files and checks them,
or, when it cannot write the build folder, says whose it is and what to do.
Only the script's first steps run: the package set-up is replaced, and a
file that is not formatted ends the run at the format check.

    test_as_other_user_test.py
"""

import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "test.sh"
NOBODY = 65534


def as_nobody(*command):
    return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", *command]


class TestAsOtherUserTest(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0 or shutil.which("setpriv") is None or shutil.which("git") is None:
            self.skipTest("needs root, setpriv and git to run as another user")
        self.folder = tempfile.mkdtemp(prefix="orvane-test-other-user-")
        os.chmod(self.folder, 0o755)
        self.tree = pathlib.Path(self.folder) / "tree"
        scripts = self.tree / "scripts"
        scripts.mkdir(parents=True)
        shutil.copy(SCRIPT, scripts / "test.sh")
        (scripts / "setup.sh").write_text("#!/bin/sh\n")
        (scripts / "setup.sh").chmod(0o755)
        (self.tree / "main.cpp").write_text("int  main( ){return 0;}\n")
        (self.tree / "build").mkdir()
        quiet = {"check": True, "capture_output": True, "cwd": self.tree}
        subprocess.run(["git", "init", "-q", "."], **quiet)
        subprocess.run(["git", "add", "-A"], **quiet)
        subprocess.run(["git", "-c", "user.name=Owner", "-c", "user.email=owner@example.org",
                        "commit", "-qm", "tree"], **quiet)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def run_script(self, command):
        return subprocess.run(command, check=False, capture_output=True, text=True,
                              env={"PATH": os.environ["PATH"], "HOME": self.folder})

    def test_a_tree_of_another_user_is_read_and_checked(self):
        for path in [self.tree, *self.tree.rglob("*")]:
            os.lchown(path, NOBODY, NOBODY)
        done = self.run_script(["bash", str(self.tree / "scripts" / "test.sh")])
        self.assertNotIn("dubious ownership", done.stderr)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("main.cpp", done.stderr, "the format check read the tree's files")

    def test_a_build_folder_of_another_user_is_named_with_what_to_do(self):
        done = self.run_script(as_nobody("bash", str(self.tree / "scripts" / "test.sh")))
        self.assertEqual(done.returncode, 1)
        self.assertNotIn("dubious ownership", done.stderr)
        build = self.tree.resolve() / "build"
        self.assertEqual(done.stderr.strip(),
                         f"scripts/test.sh builds and tests in {build}; {build} is root's, not yours: "
                         f"run it as that user, or in a copy of the tree of your own "
                         f"(git clone {self.tree.resolve()}).")


if __name__ == "__main__":
    unittest.main()
