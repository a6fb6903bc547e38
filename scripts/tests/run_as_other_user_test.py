"""scripts/run.sh run by a user who does not own the built tree (user nobody,
as root runs the suite): it starts the built system without building, the
data server comes up in that user's own folders, and the tree gets nothing
of that user's.

    run_as_other_user_test.py
"""

import os
import pathlib
import selectors
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
BUILD = ROOT / "build" / "default"
NOBODY = 65534
# A cold start of the whole system on a busy machine, and its end.
START_DEADLINE = 180.0
END_DEADLINE = 150.0


def as_nobody(*command):
    return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", *command]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Output:
    """What a process writes to its standard output, read as it comes."""

    def __init__(self, process):
        self.process = process
        self.text = ""
        self.selector = selectors.DefaultSelector()
        self.selector.register(process.stdout, selectors.EVENT_READ)

    def read_until(self, condition, deadline=None):
        """Reads until condition(text) holds or the output ends; whether it held."""
        deadline = time.monotonic() + END_DEADLINE if deadline is None else deadline
        while not condition(self.text):
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            if not self.selector.select(min(left, 1.0)):
                continue
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                return condition(self.text)
            self.text += chunk.decode(errors="replace")
        return True


class RunAsOtherUserTest(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0 or shutil.which("setpriv") is None:
            self.skipTest("needs root and setpriv to run as another user")
        reach = subprocess.run(as_nobody("test", "-x", str(BUILD / "orvane")), check=False)
        if reach.returncode != 0:
            self.skipTest(f"user nobody cannot reach the build in {BUILD}")
        self.folder = tempfile.mkdtemp(prefix="orvane-other-user-")
        os.chmod(self.folder, 0o755)
        self.home = pathlib.Path(self.folder) / "home"
        self.home.mkdir(mode=0o700)
        os.chown(self.home, NOBODY, NOBODY)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_another_user_gets_the_built_system_started_in_their_own_folders(self):
        # The owner's last package check older than the packages installed since, as after any
        # apt run: an owner's run checks them again, another user's cannot write down a check.
        stamp = BUILD / ".packages-checked"
        if stamp.exists():
            kept = stamp.stat()
            os.utime(stamp, (0, 0))
            self.addCleanup(os.utime, stamp, ns=(kept.st_atime_ns, kept.st_mtime_ns))
        port = free_port()
        environment = {"HOME": str(self.home), "PATH": os.environ["PATH"], "LANG": "C.UTF-8",
                       "ORVANE_STANDIN_PORT": str(port)}
        state = self.home / ".local" / "state" / "orvane"
        run = subprocess.Popen(as_nobody("env", "-i", *(f"{k}={v}" for k, v in environment.items()),
                                         str(ROOT / "scripts" / "run.sh")),
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd="/")
        output = Output(run)
        try:
            started = output.read_until(lambda text: "Orvane runs (process" in text,
                                        time.monotonic() + START_DEADLINE)
            self.assertTrue(started, output.text)
            self.assertIn("Orvane starts as", output.text)
            self.assertIn("without building", output.text)
            # The data server of this user names its port once it serves.
            deadline = time.monotonic() + START_DEADLINE
            while not (state / "standin.port").exists() and run.poll() is None:
                self.assertLess(time.monotonic(), deadline, "no data server came up; " + output.text)
                time.sleep(0.2)
            self.assertEqual((state / "standin.port").read_text(), f"{port}\n")
            self.assertEqual((state / "standin.port").stat().st_uid, NOBODY)
        finally:
            if run.poll() is None:
                run.send_signal(signal.SIGTERM)
            # To the end of its output: what it says of the programs it waited for.
            output.read_until(lambda text: False)
            try:
                run.wait(timeout=END_DEADLINE)
            except subprocess.TimeoutExpired:
                run.kill()
                run.wait()
        self.assertEqual(run.returncode, 0, output.text)
        self.assertIn("none of its programs is left running", output.text)
        owned = subprocess.run(["find", str(ROOT), "-xdev", "-uid", str(NOBODY), "-print", "-quit"],
                               capture_output=True, text=True, check=False).stdout
        self.assertEqual(owned, "", "files of the other user in the tree")

    def test_what_cannot_run_without_building_is_told_plainly(self):
        # A tree of another user's that holds no build yet, and the scripted run, which writes
        # its test's files into the build folder.
        unbuilt = pathlib.Path(self.folder) / "unbuilt"
        (unbuilt / "scripts").mkdir(parents=True)
        shutil.copy2(ROOT / "scripts" / "run.sh", unbuilt / "scripts" / "run.sh")
        cases = [("not built", unbuilt / "scripts" / "run.sh", [], "ask root to run scripts/run.sh once"),
                 ("headless", ROOT / "scripts" / "run.sh", ["--headless"], "ask root to run it")]
        for name, script, arguments, told in cases:
            with self.subTest(name):
                result = subprocess.run(as_nobody("env", "-i", f"HOME={self.home}", f"PATH={os.environ['PATH']}",
                                                  str(script), *arguments),
                                        capture_output=True, text=True, timeout=60, cwd="/", check=False)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(told, result.stderr)
                self.assertIn("git clone", result.stderr)


if __name__ == "__main__":
    unittest.main()
