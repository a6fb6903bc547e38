"""scripts/call_server.py sends the secret only to a server of its own
user: with another user (nobody, as root runs the suite) listening on the
published port, as after a killed server, it refuses and nothing reaches
that user; with the user's own listener there, the call goes out with the
secret.

    call_server_test.py
"""

import os
import pathlib
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
CLIENT = ROOT / "scripts" / "call_server.py"
NOBODY = 65534
SECRET = "ab" * 32
ANSWER = (b"<?xml version='1.0'?><methodResponse><params><param><value><string>pong"
          b"</string></value></param></params></methodResponse>")

# Listens on the port it is given, says so, and writes what it receives.
LISTENER = """
import socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", int(sys.argv[1])))
s.listen()
print("listening", flush=True)
c, _ = s.accept()
c.settimeout(10)
data = b""
try:
    while True:
        chunk = c.recv(65536)
        if not chunk:
            break
        data += chunk
except OSError:
    pass
print(repr(data), flush=True)
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class CallServerTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        base = pathlib.Path(self.folder.name)
        self.port = free_port()
        state = base / "state" / "orvane"
        runtime = base / "runtime"
        for folder in (state, runtime):
            folder.mkdir(parents=True, mode=0o700)
        for path, text in ((state / "standin.port", f"{self.port}\n"),
                           (runtime / f"server-{self.port}.secret", SECRET)):
            path.write_text(text)
            path.chmod(0o600)
        self.environment = dict(os.environ, XDG_STATE_HOME=str(base / "state"),
                                ORVANE_RUNTIME_DIR=str(runtime))

    def tearDown(self):
        self.folder.cleanup()

    def call(self):
        return subprocess.run([sys.executable, str(CLIENT), "echo", "ping"], env=self.environment,
                              capture_output=True, text=True, timeout=60)

    def test_another_users_listener_gets_no_secret(self):
        other = subprocess.Popen(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                                  "/usr/bin/python3", "-c", LISTENER, str(self.port)],
                                 stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(other.stdout.readline().strip(), "listening")
            called = self.call()
            self.assertEqual(called.returncode, 2, called.stderr)
            self.assertIn("not your server's", called.stderr)
            received = other.stdout.readline().strip()
            self.assertEqual(received, "b''")
        finally:
            other.kill()
            other.wait()
            other.stdout.close()

    def test_the_users_own_server_gets_the_call_with_the_secret(self):
        listener = socket.socket()
        listener.bind(("127.0.0.1", self.port))
        listener.listen()
        received = []

        def serve():
            connection, _ = listener.accept()
            with connection:
                data = b""
                while b"</methodCall>" not in data:
                    chunk = connection.recv(65536)
                    if not chunk:
                        break
                    data += chunk
                received.append(data)
                connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: "
                                   + str(len(ANSWER)).encode() + b"\r\nConnection: close\r\n\r\n" + ANSWER)

        server = threading.Thread(target=serve)
        server.start()
        try:
            called = self.call()
        finally:
            server.join(timeout=60)
            listener.close()
        self.assertEqual(called.returncode, 0, called.stderr)
        self.assertEqual(called.stdout.strip(), "pong")
        self.assertIn(f"Orvane-Secret: {SECRET}".encode(), received[0])


if __name__ == "__main__":
    unittest.main()
