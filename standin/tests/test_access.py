"""Who may use the stand-in, and what others can do to it: every request must carry the secret
that only the server's own user can read; other users, web pages, floods of connections and
slow senders must neither get calls carried out nor keep the owner's calls from being answered."""
import http.client
import os
import re
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import unittest
import xmlrpc.client

import standin_support as support

NOBODY = 65534
# The watcher waits this long for the first byte of an answer (its header time-out), then gives
# up on the call and restarts the server.
WATCHER_DEADLINE = 5.0
# The launcher's heap, which it ends the server on exhausting: what floods must not exhaust.
LAUNCHER_HEAP = ["-Xmx64m", "-XX:+ExitOnOutOfMemoryError"]
ECHO = xmlrpc.client.dumps((1,), "Echo.echo").encode()


def request_bytes(port, body, secret=None, extra=""):
    """One whole POST of body, with the secret header when one is given."""
    head = f"POST /XMLRPC/RPC HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nContent-Type: text/xml\r\n"
    if secret is not None:
        head += f"{support.SECRET_HEADER}: {secret}\r\n"
    head += extra + f"Content-Length: {len(body)}\r\n\r\n"
    return head.encode() + body


def exchange(port, data):
    """What a client sending data got back: the answer's bytes, b"" when closed unanswered."""
    with socket.create_connection(("127.0.0.1", port), timeout=support.CALL_TIMEOUT) as s:
        s.sendall(data)
        received = b""
        try:
            while chunk := s.recv(65536):
                received += chunk
                if b"\r\n\r\n" in received:
                    break
        except ConnectionResetError:
            pass
        return received


def exchange_whole(port, data):
    """The body of the answer to one request that asks to close its connection."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=support.CALL_TIMEOUT)
    try:
        connection.connect()
        connection.sock.sendall(data)
        response = http.client.HTTPResponse(connection.sock)
        response.begin()
        return response.read()
    finally:
        connection.close()


def as_nobody(script, *args):
    """Runs a Python script as user nobody; its standard output."""
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        raise unittest.SkipTest("needs root and setpriv to act as another user")
    result = subprocess.run(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                             sys.executable, "-c", script, *map(str, args)],
                            capture_output=True, text=True, timeout=300, cwd="/")
    if result.returncode != 0:
        raise AssertionError(result.stderr)
    return result.stdout.strip()


def nobody_process(script, *args):
    """Starts a Python script as user nobody in the background; it ends when its stdin closes."""
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        raise unittest.SkipTest("needs root and setpriv to act as another user")
    return subprocess.Popen(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                             sys.executable, "-c", script, *map(str, args)],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, cwd="/")


def logged_methods(server):
    """The calls the server carried out (not the signals it sent)."""
    return [e["method"] for e in server.server.StandIn.callLog() if not e["method"].startswith("Glintcall.")]


class SecretTest(unittest.TestCase):
    def test_the_secret_lies_in_the_private_runtime_folder_while_the_server_runs(self):
        with tempfile.TemporaryDirectory() as scratch:
            runtime = os.path.join(scratch, "runtime")
            env = dict(os.environ, ORVANE_RUNTIME_DIR=runtime)
            secrets = []
            for _ in range(2):
                with support.StandIn(env=env) as server:
                    path = os.path.join(runtime, f"server-{server.port}.secret")
                    self.assertEqual(stat.S_IMODE(os.stat(runtime).st_mode), 0o700)
                    self.assertEqual(stat.S_IMODE(os.lstat(path).st_mode), 0o600)
                    secret = support.secret_for(server.port, env)
                    self.assertRegex(secret, "^[0-9a-f]{64}$")
                    secrets.append(secret)
                    self.assertEqual(server.server.Echo.echo(1), [1])
                self.assertFalse(os.path.exists(path))
            self.assertNotEqual(secrets[0], secrets[1])

    def test_the_users_own_socket_serves_without_the_secret_and_goes_with_the_server(self):
        with tempfile.TemporaryDirectory() as scratch:
            runtime = os.path.join(scratch, "runtime")
            env = dict(os.environ, ORVANE_RUNTIME_DIR=runtime)
            with support.StandIn(env=env) as server:
                path = support.socket_for(server.port, env)
                self.assertTrue(stat.S_ISSOCK(os.lstat(path).st_mode))
                self.assertEqual(stat.S_IMODE(os.lstat(path).st_mode), 0o600)
                self.assertEqual(support.socket_proxy(server.port, env).Echo.echo(4), [4])
            self.assertFalse(os.path.exists(path))
            # One left by a server that was killed is taken over by the next on the port.
            with support.StandIn(env=env) as killed:
                killed.process.kill()
                killed.process.wait(timeout=support.STOP_TIMEOUT)
            self.assertTrue(os.path.exists(support.socket_for(killed.port, env)))
            with support.StandIn(f"--port={killed.port}", env=env) as server:
                self.assertEqual(support.socket_proxy(server.port, env).Echo.echo(5), [5])

    def test_a_runtime_folder_others_can_enter_is_refused(self):
        with tempfile.TemporaryDirectory() as scratch:
            os.chmod(scratch, 0o755)
            with self.assertRaisesRegex(RuntimeError, "ended before it was ready"):
                support.StandIn(env=dict(os.environ, ORVANE_RUNTIME_DIR=scratch)).close()

    def test_requests_without_this_servers_secret_are_closed_unanswered(self):
        with support.StandIn("--test-control") as server, support.StandIn() as other:
            port = server.port
            secret = support.secret_for(port)
            wrong = ("0" if secret[0] != "0" else "1") + secret[1:]
            call = xmlrpc.client.dumps((support.message(7),), "VovavAroziRPCInterface.addNoun").encode()
            browser = "Origin: http://evil.example\r\nSec-Fetch-Site: cross-site\r\n"
            cases = [
                ("no secret", request_bytes(port, call)),
                ("empty secret", request_bytes(port, call, "")),
                ("wrong secret", request_bytes(port, call, wrong)),
                ("secret cut short", request_bytes(port, call, secret[:-1])),
                ("another server's secret", request_bytes(port, call, support.secret_for(other.port))),
                ("secret and more", request_bytes(port, call, secret + "0")),
                ("page of another site", request_bytes(port, call, None, browser)),
                ("crawl trigger", f"GET /outlook/servlet/outlook/troll HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n"
                 .encode()),
            ]
            for name, data in cases:
                with self.subTest(name):
                    self.assertEqual(exchange(port, data), b"")
            self.assertEqual(logged_methods(server), [])
            # A page of another site that somehow had the secret is still refused, with an answer.
            refused = exchange(port, request_bytes(port, call, secret, browser))
            self.assertTrue(refused.startswith(b"HTTP/1.1 403 "), refused)
            self.assertEqual(logged_methods(server), [])
            answered = exchange(port, request_bytes(port, ECHO, secret))
            self.assertTrue(answered.startswith(b"HTTP/1.1 200 "), answered)


class OtherUserTest(unittest.TestCase):
    """Another local user, as user nobody: the server runs as root here, the only way to have two."""

    def test_requests_sent_and_closed_at_once_are_never_carried_out(self):
        # A request sent whole and closed before any answer leaves no socket behind to ask about.
        script = ("import socket, sys\n"
                  "port, count, data = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3].encode()\n"
                  "for _ in range(count):\n"
                  "    with socket.create_connection(('127.0.0.1', port), timeout=20) as s:\n"
                  "        s.sendall(data)\n"
                  "with socket.create_connection(('127.0.0.1', port), timeout=20) as s:\n"
                  "    s.sendall(data)\n"
                  "    print('answered' if s.recv(1) else 'closed')\n")
        with support.StandIn("--test-control") as server:
            server.server.VovavAroziRPCInterface.addNoun(support.message(1), False)
            removal = request_bytes(server.port, xmlrpc.client.dumps((), "VovavAroziRPCInterface.removeAllNouns")
                                    .encode()).decode()
            self.assertEqual(as_nobody(script, server.port, 100, removal), "closed")
            self.assertEqual(logged_methods(server), ["VovavAroziRPCInterface.addNoun"])
            self.assertEqual(server.server.VovavAroziRPCInterface.getNoun(support.message(1))["success"]["URL"],
                             support.message(1)["URL"])

    def test_a_flood_of_another_users_closed_connections_leaves_the_owner_answered(self):
        # Each connection closed first by its client lingers in TIME_WAIT, listed among every socket
        # of the machine; the other user's own listener is all it takes.
        script = ("import socket, sys\n"
                  "count = int(sys.argv[1])\n"
                  "listeners = []\n"
                  "for _ in range(4):\n"
                  "    l = socket.socket(); l.bind(('127.0.0.2', 0)); l.listen(512); listeners.append(l)\n"
                  "for n in range(count):\n"
                  "    l = listeners[n % len(listeners)]\n"
                  "    c = socket.create_connection(l.getsockname())\n"
                  "    a, _ = l.accept()\n"
                  "    c.close(); a.close()\n"
                  "print('done')\n")
        with support.StandIn(jvm_args=LAUNCHER_HEAP) as server:
            self.assertEqual(as_nobody(script, 40000), "done")
            failures = []

            def calls():
                try:
                    for n in range(20):
                        # A new connection each time: the cost fell on every new connection.
                        if support.proxy(server.url).Echo.echo(n) != [n]:
                            failures.append(n)
                except (OSError, xmlrpc.client.Error) as e:
                    failures.append(e)

            threads = [threading.Thread(target=calls) for _ in range(4)]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
            self.assertEqual(failures, [])
            self.assertIsNone(server.process.poll())


class OtherUserOnTheSocketAndPortTest(unittest.TestCase):
    """What another user, as user nobody, can do to the user's own socket and to the port."""

    def test_another_user_on_the_socket_is_closed_unanswered(self):
        # The folder opened up after the server started: the socket still serves its user alone.
        script = ("import socket, sys\n"
                  "s = socket.socket(socket.AF_UNIX); s.settimeout(20); s.connect(sys.argv[1])\n"
                  "try:\n"
                  "    s.sendall(sys.argv[2].encode())\n"
                  "    print('answered' if s.recv(1) else 'closed')\n"
                  "except (BrokenPipeError, ConnectionResetError):\n"
                  "    print('closed')\n")
        with tempfile.TemporaryDirectory() as scratch:
            runtime = os.path.join(scratch, "runtime")
            env = dict(os.environ, ORVANE_RUNTIME_DIR=runtime)
            with support.StandIn("--test-control", env=env) as server:
                os.chmod(scratch, 0o755)
                os.chmod(runtime, 0o711)
                os.chmod(support.socket_for(server.port, env), 0o666)
                removal = request_bytes(server.port, xmlrpc.client.dumps((), "VovavAroziRPCInterface.removeAllNouns")
                                        .encode()).decode()
                self.assertEqual(as_nobody(script, support.socket_for(server.port, env), removal), "closed")
                self.assertEqual(logged_methods(server), [])
                self.assertEqual(support.socket_proxy(server.port, env).Echo.echo(1), [1])

    def test_a_port_another_user_holds_leaves_the_server_on_its_socket_publishing_nothing(self):
        # A killed server left its secret and its port file; the port is then taken by another
        # user in one of the ways the kernel allows, none of which a listing of listeners shows
        # in full. The new server serves its user on the socket, and names no port, and gives no
        # secret, to any client that would then talk to the other user.
        cases = [("bound on 127.0.0.1", socket.AF_INET, "127.0.0.1", False),
                 ("bound on 0.0.0.0", socket.AF_INET, "0.0.0.0", False),
                 ("bound on [::1]", socket.AF_INET6, "::1", False),
                 ("listening on 127.0.0.1", socket.AF_INET, "127.0.0.1", True),
                 ("listening on 0.0.0.0", socket.AF_INET, "0.0.0.0", True),
                 ("listening on [::1]", socket.AF_INET6, "::1", True)]
        for name, family, address, listens in cases:
            if family == socket.AF_INET6 and not socket.has_ipv6:
                continue
            with self.subTest(name), tempfile.TemporaryDirectory() as scratch:
                holder = nobody_process(support.HOLDER, int(family), address, int(listens))
                try:
                    port = int(holder.stdout.readline())
                    runtime = os.path.join(scratch, "runtime")
                    os.mkdir(runtime, 0o700)
                    env = dict(os.environ, ORVANE_RUNTIME_DIR=runtime)
                    old_secret = os.path.join(runtime, f"server-{port}.secret")
                    port_file = os.path.join(scratch, "standin.port")
                    for path, text in ((old_secret, "ab" * 32), (port_file, f"{port}\n")):
                        with open(os.open(path, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
                            f.write(text)
                    with support.StandIn(f"--port={port}", f"--port-file={port_file}", env=env) as server:
                        self.assertEqual(server.port, port)
                        self.assertEqual(support.socket_proxy(port, env).Echo.echo(2), [2])
                        self.assertFalse(os.path.exists(old_secret), "a secret for the port")
                        self.assertFalse(os.path.exists(port_file), "a port file")
                    self.assertIn(f"port {port} is ", server.stderr)
                    self.assertIn("only this user's programs reach the server, on its socket", server.stderr)
                finally:
                    holder.stdin.close()
                    counts = holder.stdout.readline().split()
                    holder.wait(timeout=support.STOP_TIMEOUT)
                self.assertEqual(counts, ["0", "0"], "connections and bytes that reached the other user")

    def test_the_port_is_taken_on_both_loopback_addresses(self):
        if not socket.has_ipv6:
            self.skipTest("no IPv6 on this machine")
        # Nobody can listen on [::1] at the server's port, where a client of "localhost" may go.
        script = ("import socket, sys\n"
                  "s = socket.socket(socket.AF_INET6)\n"
                  "try:\n"
                  "    s.bind(('::1', int(sys.argv[1]))); print('bound')\n"
                  "except OSError as e:\n"
                  "    print(e.strerror)\n")
        with support.StandIn() as server:
            self.assertEqual(as_nobody(script, server.port), "Address already in use")
            self.assertEqual(support.proxy(f"http://[::1]:{server.port}/XMLRPC/RPC").Echo.echo(3), [3])

    def test_a_flood_of_empty_connections_on_the_port_leaves_the_owners_calls_answered(self):
        # Connections opened and left silent until the server closes them: before the user's own
        # socket they crowded out the user's connections on the port.
        flood = ("import collections, resource, socket, sys, time\n"
                 "resource.setrlimit(resource.RLIMIT_NOFILE, (4096, 4096))\n"
                 "port, seconds = int(sys.argv[1]), float(sys.argv[2])\n"
                 "held = collections.deque()\n"
                 "print('flooding', flush=True)\n"
                 "end = time.monotonic() + seconds\n"
                 "while time.monotonic() < end:\n"
                 "    if len(held) >= 4000: held.popleft().close()\n"
                 "    s = socket.socket(); s.setblocking(False); s.connect_ex(('127.0.0.1', port))\n"
                 "    held.append(s)\n")
        with support.StandIn(jvm_args=LAUNCHER_HEAP) as server:
            flooders = [nobody_process(flood, server.port, 3) for _ in range(2)]
            try:
                for f in flooders:
                    self.assertEqual(f.stdout.readline().strip(), "flooding")
                owner = support.socket_proxy(server.port)
                answered = [owner.Echo.echo(n) == [n] for n in range(100)]
            finally:
                for f in flooders:
                    f.stdin.close()
                    f.wait(timeout=support.STOP_TIMEOUT)
            self.assertTrue(all(answered), answered.count(False))
            self.assertIsNone(server.process.poll())


class FloodTest(unittest.TestCase):
    def test_half_requests_opened_and_closed_leave_the_server_alive(self):
        with support.StandIn(jvm_args=LAUNCHER_HEAP) as server:
            head = f"POST /XMLRPC/RPC HTTP/1.1\r\nHost: 127.0.0.1:{server.port}\r\nContent-".encode()
            for _ in range(3):
                sockets = []
                try:
                    for _ in range(1000):
                        s = socket.create_connection(("127.0.0.1", server.port), timeout=support.CALL_TIMEOUT)
                        s.sendall(head)
                        sockets.append(s)
                finally:
                    for s in sockets:
                        s.close()
                self.assertEqual(server.server.Echo.echo(2), [2])
            self.assertIsNone(server.process.poll())


    def test_slow_senders_leave_the_owner_answered_within_the_watchers_deadline(self):
        with support.StandIn(jvm_args=LAUNCHER_HEAP) as server:
            stop = threading.Event()
            sockets = []

            def trickle():
                # One byte of a head at a time, for as long as the server keeps the connection.
                head = f"POST /XMLRPC/RPC HTTP/1.1\r\nHost: 127.0.0.1:{server.port}\r\n".encode()
                while not stop.wait(0.2):
                    for s in list(sockets):
                        try:
                            s.send(head[:1])
                        except OSError:
                            sockets.remove(s)

            for _ in range(1000):
                s = socket.create_connection(("127.0.0.1", server.port), timeout=support.CALL_TIMEOUT)
                s.setblocking(False)
                s.send(b"P")
                sockets.append(s)
            sender = threading.Thread(target=trickle)
            sender.start()
            try:
                owner = support.proxy(server.url)
                for n in range(10):
                    # The watcher's own limit: a call that takes longer fails here.
                    connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=WATCHER_DEADLINE)
                    connection.request("POST", "/XMLRPC/RPC", xmlrpc.client.dumps((n,), "Echo.echo").encode(),
                                       {"Content-Type": "text/xml", **support.secret_headers(server.port)})
                    self.assertEqual(xmlrpc.client.loads(connection.getresponse().read())[0][0], [n])
                    connection.close()
                self.assertEqual(owner.Echo.echo(3), [3])
            finally:
                stop.set()
                sender.join()
                for s in sockets:
                    s.close()



class AnswerTest(unittest.TestCase):
    def test_an_answer_that_does_not_fit_gets_the_busy_fault_and_the_server_lives(self):
        # Each empty value of the request comes back several times larger.
        empties = b"<value/>" * 520000
        huge = (b"<?xml version='1.0'?><methodCall><methodName>Echo.echo</methodName><params><param><value>"
                b"<array><data>" + empties + b"</data></array></value></param></params></methodCall>")
        self.assertLessEqual(len(huge), 4 << 20)
        large = "x" * (3 << 20)
        with support.StandIn(jvm_args=LAUNCHER_HEAP) as server:
            reply = exchange_whole(server.port, request_bytes(server.port, huge, support.secret_for(server.port)))
            with self.assertRaises(xmlrpc.client.Fault) as caught:
                xmlrpc.client.loads(reply)
            self.assertEqual(caught.exception.faultCode, -32400)
            self.assertIn("Server busy", caught.exception.faultString)
            # A large answer that fits is still given whole.
            self.assertEqual(server.server.Echo.echo(large), [large])
            self.assertIsNone(server.process.poll())

    def test_large_answers_written_by_many_workers_all_arrive(self):
        # Every worker that writes a large answer keeps what it wrote the answer through; together
        # the workers must stay within the memory the launcher's heap allows besides the heap.
        large = "x" * (3 << 20)
        with support.StandIn(jvm_args=LAUNCHER_HEAP) as server:
            for n in range(32):
                self.assertEqual(support.proxy(server.url).Echo.echo(large), [large], f"answer {n}")
            self.assertIsNone(server.process.poll())

    def test_memory_that_large_calls_took_is_given_back_once_they_are_over(self):
        large = "x" * (3 << 20)
        given_back = re.compile(r"memory given back after large calls: heap (\d+) -> (\d+) MiB, "
                                r"resident (\d+) -> (\d+) MiB")

        def told():
            with open(server.user.log_file, encoding="utf-8", errors="replace") as f:
                return given_back.search(f.read())

        # As the launcher starts it: a heap that starts small, and may grow and shrink.
        with support.LaunchedStandIn() as server:
            for n in range(3):
                self.assertEqual(support.proxy(server.url, server.env).Echo.echo(large), [large], f"answer {n}")
            support.wait_until(told, support.CALL_TIMEOUT, "the memory given back")
            heap, heap_after, resident, resident_after = map(int, told().groups())
            self.assertLess(heap_after, heap)
            self.assertLess(resident_after, resident)
            self.assertEqual(server.server.Echo.echo(1), [1])


def workers_of(pid):
    """How many call workers the server's process has now."""
    count = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm", encoding="utf-8") as f:
                count += f.read().strip() == "standin-http"
        except OSError:
            pass  # the thread ended meanwhile
    return count


class WorkerTest(unittest.TestCase):
    def test_calls_one_after_another_are_served_by_few_workers_that_end_when_idle(self):
        # Each worker keeps what its calls grew until it ends: one started for every call would
        # leave the server dozens of them after a gathering's stream of calls.
        calls = 20
        with support.StandIn(jvm_args=LAUNCHER_HEAP) as server:
            for n in range(calls):
                self.assertEqual(support.proxy(server.url).Echo.echo(n), [n])
            self.assertLessEqual(workers_of(server.process.pid), calls // 2)
            support.wait_until(lambda: workers_of(server.process.pid) == 0, support.CALL_TIMEOUT,
                               "the idle workers' end")
            self.assertEqual(support.proxy(server.url).Echo.echo(1), [1])


if __name__ == "__main__":
    unittest.main()
