"""Signals through the real native libraries: the stand-in loads Flarepost and
Glintcall from the server home, and a window of another process (the message
layer's test peer) receives the ready broadcast and the catcher's signal."""
import os
import selectors
import shutil
import subprocess
import tempfile
import time
import unittest

import standin_support as support

READY_WPARAM, READY_LPARAM = 0x1234, 0x4321


class Peer:
    """winmsg_peer serving a window that has registered "orvane"; reads its lines."""

    def __init__(self, env):
        self.process = subprocess.Popen(
            [os.environ["ORVANE_WINMSG_PEER"], "serve", "--class", "OrvaneStandInTest", "--register", "orvane"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        self.buffer = b""
        ready = self.line()
        if not ready.startswith("READY "):
            raise RuntimeError(f"peer did not start: {ready!r}")
        self.hwnd = int(ready.split()[1], 0)

    def line(self, timeout=support.CALL_TIMEOUT):
        deadline = time.monotonic() + timeout
        with selectors.DefaultSelector() as selector:
            selector.register(self.process.stdout, selectors.EVENT_READ)
            while b"\n" not in self.buffer:
                left = deadline - time.monotonic()
                if left <= 0 or not selector.select(left):
                    raise TimeoutError(f"no line from the peer; so far {self.buffer!r}")
                chunk = os.read(self.process.stdout.fileno(), 4096)
                if not chunk:
                    raise RuntimeError(f"the peer ended; so far {self.buffer!r}")
                self.buffer += chunk
        line, _, self.buffer = self.buffer.partition(b"\n")
        return line.decode()

    def close(self):
        self.process.stdin.close()
        try:
            self.process.wait(timeout=support.STOP_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=support.STOP_TIMEOUT)
        self.process.stdout.close()
        self.process.stderr.close()


class JniSignalTest(unittest.TestCase):
    def setUp(self):
        self.runtime = tempfile.mkdtemp(prefix="orvane-standin-rt-")
        os.chmod(self.runtime, 0o700)
        self.env = dict(os.environ, ORVANE_RUNTIME_DIR=self.runtime)
        self.peer = Peer(self.env)
        lib = os.path.join(os.environ["ORVANE_SERVER_HOME"], "lib")
        self.standin = support.StandIn("--test-control", "--delivery=jni", env=self.env,
                                       jvm_args=[f"-Djava.library.path={lib}"])

    def tearDown(self):
        self.standin.close()
        self.peer.close()
        shutil.rmtree(self.runtime, ignore_errors=True)

    def test_ready_broadcast_and_catcher_signal_reach_another_process(self):
        self.assertEqual(self.standin.delivery, "jni")
        fields = self.peer.line().split()
        self.assertEqual(fields[0:2], ["POST", str(self.peer.hwnd)])
        self.assertEqual([int(f) for f in fields[3:5]], [READY_WPARAM, READY_LPARAM])

        v = self.standin.server.VovavAroziRPCInterface
        v.registerSignalCatcher(support.THROWER, {"HWND": self.peer.hwnd, "MessageID": 1026})
        v.registerSignalCatcher(support.THROWER, {"HWND": self.peer.hwnd + 1000, "MessageID": 1026})
        v.setActiveNoun(support.message(1))
        self.assertEqual(self.peer.line().split(), ["POST", str(self.peer.hwnd), "1026", "1", "0"])
        # The catcher whose window does not exist is dropped after its failed post; the call log
        # answers once both posts are done, so the next signal finds it gone.
        self.standin.server.StandIn.callLog()
        v.setActiveNoun(support.message(2))
        self.assertEqual(self.peer.line().split(), ["POST", str(self.peer.hwnd), "1026", "1", "0"])
        results = [(e["params"][0], e["result"]) for e in self.standin.server.StandIn.callLog()
                   if e["method"] == "FlarepostThrower.postMessage"]
        self.assertEqual(results, [(self.peer.hwnd, 1), (self.peer.hwnd + 1000, 0), (self.peer.hwnd, 1)])


if __name__ == "__main__":
    unittest.main()
