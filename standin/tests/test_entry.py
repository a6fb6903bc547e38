"""The entry class that the server launcher starts, run from the server home
with the launcher's system properties, and the choice of signal delivery."""
import os
import shutil
import socket
import sqlite3
import stat
import subprocess
import tempfile
import unittest

import standin_support as support

ENTRY = "org.apache.tomcat.startup.Tomcat"


def home_jar():
    return os.path.join(os.environ["ORVANE_SERVER_HOME"], "lib", "orvane-standin.jar")


def launcher_properties(home, stop=False):
    # The system properties the launcher passes, in its order; the libraries are the build's.
    lib = os.path.join(os.environ["ORVANE_SERVER_HOME"], "lib")
    return [f"-Dtomcat.home={home}", f"-Daltlogging={0 if stop else 1}", f"-Djava.library.path={lib}"]


def entry(*args, properties=(), env=None):
    return subprocess.run([support.java(), *support.JVM_OPTIONS, "-cp", home_jar(), *properties, ENTRY, *args],
                          capture_output=True, text=True, timeout=60, env=env)


class EntryTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="orvane-standin-home-")
        self.home = os.path.join(self.folder, "server")
        os.mkdir(self.home)
        self.user = support.UserFolders(os.path.join(self.folder, "user"))
        self.port_file = self.user.port_file

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def env(self, base=None):
        return self.user.env(base)

    def entry(self, *args, properties=(), env=None):
        return entry(*args, properties=properties, env=self.env(env))

    def start(self, *args, env=None, properties=()):
        return support.StandIn(*args, main=ENTRY, classpath=home_jar(), env=self.env(env),
                               jvm_args=[*launcher_properties(self.home), "-Dorvane.standin.delivery=record",
                                         *properties])

    def test_start_then_stop_through_the_entry(self):
        for args in [(), ("-start",), ("-STOP", "-start")]:
            with self.subTest(args=args), self.start(*args, properties=["-Dorvane.standin.port=0"]) as s:
                self.assertEqual(s.server.Echo.echo(7), [7])
                with open(self.port_file, encoding="ascii") as f:
                    self.assertEqual(f.read(), f"{s.port}\n")
                stopped = self.entry("-stop", properties=[*launcher_properties(self.home, stop=True),
                                                          f"-Dorvane.standin.port={s.port}"])
                self.assertEqual(stopped.returncode, 0, stopped.stderr)
                self.assertEqual(s.process.wait(timeout=support.STOP_TIMEOUT), 0)
                self.assertFalse(os.path.exists(self.port_file))

    def test_stop_finds_the_port_in_the_users_state_folder(self):
        with self.start(properties=["-Dorvane.standin.port=0"]) as s:
            env = {k: v for k, v in os.environ.items() if k != "ORVANE_STANDIN_PORT"}
            stopped = self.entry("-stop", properties=launcher_properties(self.home, stop=True), env=env)
            self.assertEqual(stopped.returncode, 0, stopped.stderr)
            self.assertEqual(s.process.wait(timeout=support.STOP_TIMEOUT), 0)

    def test_the_port_can_come_from_the_environment(self):
        env = dict(os.environ, ORVANE_STANDIN_PORT="0")
        with self.start(env=env) as s:
            stopped = self.entry("-stop", env=dict(os.environ, ORVANE_STANDIN_PORT=str(s.port)))
            self.assertEqual(stopped.returncode, 0, stopped.stderr)
            self.assertEqual(s.process.wait(timeout=support.STOP_TIMEOUT), 0)

    def test_stop_without_a_server_fails_plainly(self):
        with self.start(properties=["-Dorvane.standin.port=0"]) as s:
            port = s.port
        stopped = self.entry("-stop", properties=[f"-Dorvane.standin.port={port}"])
        self.assertEqual(stopped.returncode, 1)
        self.assertIn("no server to stop", stopped.stderr)

    def test_a_server_that_cannot_start_says_why_in_its_log(self):
        with socket.socket() as holder:
            holder.bind(("127.0.0.1", 0))
            holder.listen()
            port = holder.getsockname()[1]
            result = self.entry(properties=[*launcher_properties(self.home), "-Dorvane.standin.delivery=record",
                                            f"-Dorvane.standin.port={port}"])
        self.assertEqual(result.returncode, 1)
        with open(self.user.log_file, encoding="utf-8") as f:
            log = f.read()
        self.assertIn("orvane-standin: cannot serve", log)
        self.assertIn("Address already in use", log)
        self.assertFalse(os.path.exists(self.port_file))

    def test_users_of_one_home_started_together_each_serve_their_own_store(self):
        # The tests of a build folder, and the users of one installation, share its server home;
        # each has folders of their own, and their servers start at nearly the same moment.
        users = [support.UserFolders(os.path.join(self.folder, f"user-{n}")) for n in range(6)]
        servers = [subprocess.Popen(
            [support.java(), *support.JVM_OPTIONS, "-cp", home_jar(), *launcher_properties(self.home),
             "-Dorvane.standin.delivery=record", "-Dorvane.standin.port=0", ENTRY, "-start"],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=user.env()) for user in users]
        try:
            ports = [support.read_ready_line(server)[0] for server in servers]
            for user, port in zip(users, ports):
                self.assertEqual(support.proxy(f"http://127.0.0.1:{port}/XMLRPC/RPC", user.env()).Echo.echo(7),
                                 [7])
                with open(user.port_file, encoding="ascii") as f:
                    self.assertEqual(int(f.read()), port)
                self.assertTrue(os.path.exists(os.path.join(user.data, "orvane.db")))
            self.assertEqual(sorted(os.listdir(self.home)), [], "nothing of a user's in the server home")
        finally:
            for server in servers:
                if server.poll() is None:
                    server.terminate()
                server.communicate(timeout=support.STOP_TIMEOUT)

    def test_two_starts_at_once_leave_one_server_and_one_schema(self):
        starts = [subprocess.Popen(
            [support.java(), *support.JVM_OPTIONS, "-cp", home_jar(), *launcher_properties(self.home),
             "-Dorvane.standin.delivery=record", "-Dorvane.standin.port=0", ENTRY, "-start"],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env()) for _ in range(2)]
        try:
            # The one that finds the store taken says so and ends with 0; the other serves.
            support.wait_until(lambda: any(p.poll() is not None for p in starts), support.START_TIMEOUT,
                               "the second start's end")
            second = next(p for p in starts if p.poll() is not None)
            serving = next(p for p in starts if p is not second)
            said = second.stderr.read().decode()
            self.assertEqual(second.returncode, 0, said)
            self.assertIn("a server already runs for " + self.user.data, said)
            port, _ = support.read_ready_line(serving)
            self.assertEqual(support.proxy(f"http://127.0.0.1:{port}/XMLRPC/RPC", self.env()).Echo.echo(7), [7])
            with sqlite3.connect(os.path.join(self.user.data, "orvane.db")) as db:
                tables = [row[0] for row in db.execute("SELECT name FROM sqlite_master WHERE type='table'")]
            self.assertEqual(sorted(tables),
                             ["agent_properties", "agents", "folder_counts", "nouns", "relations", "tasks"])
        finally:
            for p in starts:
                if p.poll() is None:
                    p.terminate()
                p.communicate(timeout=support.STOP_TIMEOUT)

    def test_what_the_server_keeps_is_private_and_the_previous_log_is_kept(self):
        for turn in range(2):
            with self.start(properties=["-Dorvane.standin.port=0"]) as s:
                self.assertEqual(s.server.Echo.echo(turn), [turn])
        modes = {path: stat.S_IMODE(os.lstat(path).st_mode)
                 for path in (self.user.data, self.user.state, os.path.join(self.user.data, "orvane.db"),
                              self.user.log_file, self.user.log_file + ".1")}
        self.assertEqual(modes, {path: 0o700 if os.path.isdir(path) else 0o600 for path in modes})
        for log in (self.user.log_file, self.user.log_file + ".1"):
            with open(log, encoding="utf-8") as f:
                first = f.readline()
            self.assertRegex(first, r"^orvane-standin: starting at \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ, version \S+,")

    def test_a_folder_others_could_reach_is_refused_and_named(self):
        state_parent = os.path.dirname(self.user.state)
        cases = {
            "open data folder": lambda: (os.makedirs(self.user.data), os.chmod(self.user.data, 0o750)),
            "world-readable state folder": lambda: (os.makedirs(self.user.state), os.chmod(self.user.state, 0o705)),
            "data folder linked elsewhere": lambda: (os.makedirs(os.path.join(self.folder, "elsewhere"), 0o700),
                                                     os.symlink(os.path.join(self.folder, "elsewhere"),
                                                                self.user.data)),
            "open store file": lambda: (os.makedirs(self.user.data, 0o700),
                                        open(os.path.join(self.user.data, "orvane.db"), "w").close(),
                                        os.chmod(os.path.join(self.user.data, "orvane.db"), 0o644)),
        }
        for name, make in cases.items():
            with self.subTest(name):
                for folder in (self.user.data, self.user.state):
                    if os.path.islink(folder):
                        os.remove(folder)
                    shutil.rmtree(folder, ignore_errors=True)
                make()
                result = self.entry(properties=[*launcher_properties(self.home), "-Dorvane.standin.delivery=record",
                                                "-Dorvane.standin.port=0"])
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("orvane-standin: cannot serve: the ", result.stderr)
                named = [p for p in (self.user.data, self.user.state, os.path.join(self.user.data, "orvane.db"))
                         if p + " " in result.stderr]
                self.assertTrue(named, result.stderr)
                self.assertFalse(os.path.exists(self.port_file))
        self.assertTrue(os.path.isdir(state_parent))

    def test_the_store_of_the_server_home_moves_to_the_user_once_whole(self):
        old = os.path.join(self.home, "data")
        with self.start(properties=["-Dorvane.standin.port=0"]) as s:
            s.server.VovavAroziRPCInterface.addNoun(support.file_noun("/kept.txt"), False)
        os.makedirs(old)
        for name in os.listdir(self.user.data):
            if name.startswith("orvane.db"):
                shutil.move(os.path.join(self.user.data, name), os.path.join(old, name))
        with self.start(properties=["-Dorvane.standin.port=0"]) as s:
            found = s.server.VovavAroziRPCInterface.getNoun({"URL": "file:///kept.txt"})
            self.assertEqual(found["success"]["Name"], "kept.txt")
        self.assertFalse(os.path.exists(old))
        with open(self.user.log_file, encoding="utf-8") as f:
            self.assertIn(f"moved the store from {old} to {self.user.data}", f.read())
        self.assertEqual(stat.S_IMODE(os.stat(os.path.join(self.user.data, "orvane.db")).st_mode), 0o600)

    def test_stop_for_a_user_without_a_running_server_calls_no_port(self):
        env = {k: v for k, v in os.environ.items() if k != "ORVANE_STANDIN_PORT"}
        stopped = self.entry("-stop", properties=launcher_properties(self.home, stop=True), env=env)
        self.assertEqual(stopped.returncode, 1)
        self.assertIn(f"no server to stop for {self.user.data}", stopped.stderr)

    def test_stop_finds_its_server_by_the_stores_lock_whatever_the_port_file_says(self):
        # Another server of the user, with a store of its own and the same state folder, rewrites
        # or removes the shared port file; the stop still goes to the server of this store alone.
        env = {k: v for k, v in os.environ.items() if k != "ORVANE_STANDIN_PORT"}
        with socket.socket() as other:
            other.bind(("127.0.0.1", 0))
            other.listen()
            other.setblocking(False)
            for text in ("garbage\n", f"{other.getsockname()[1]}\n", None):
                with self.subTest(text=text), self.start(properties=["-Dorvane.standin.port=0"]) as s:
                    if text is None:
                        os.remove(self.port_file)
                    else:
                        with open(self.port_file, "w", encoding="ascii") as f:
                            f.write(text)
                    stopped = self.entry("-stop", properties=launcher_properties(self.home, stop=True), env=env)
                    self.assertEqual(stopped.returncode, 0, stopped.stderr)
                    self.assertEqual(s.process.wait(timeout=support.STOP_TIMEOUT), 0)
            with self.assertRaises(BlockingIOError):
                other.accept()

    def test_a_stop_and_a_start_run_together_both_end_promptly(self):
        # As a restart runs them, side by side: the stop ends the running server and returns once
        # it has let go of the store, although the start takes the store at that moment.
        def entry_process(*args):
            return subprocess.Popen(
                [support.java(), *support.JVM_OPTIONS, "-cp", home_jar(), *launcher_properties(self.home),
                 "-Dorvane.standin.delivery=record", "-Dorvane.standin.port=0", ENTRY, *args],
                stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env())

        with self.start(properties=["-Dorvane.standin.port=0"]) as old:
            stop, start = entry_process("-stop"), entry_process("-start")
            try:
                _, said = stop.communicate(timeout=support.START_TIMEOUT)
                self.assertEqual(stop.returncode, 0, said.decode())
                self.assertEqual(old.process.wait(timeout=support.STOP_TIMEOUT), 0)
                port, _ = support.read_ready_line(start)
                self.assertEqual(support.proxy(f"http://127.0.0.1:{port}/XMLRPC/RPC", self.env()).Echo.echo(3), [3])
            finally:
                if start.poll() is None:
                    start.terminate()
                start.communicate(timeout=support.STOP_TIMEOUT)

    def test_a_stop_right_after_a_start_ends_the_server_that_was_starting(self):
        start = subprocess.Popen(
            [support.java(), *support.JVM_OPTIONS, "-cp", home_jar(), *launcher_properties(self.home),
             "-Dorvane.standin.delivery=record", "-Dorvane.standin.port=0",
             "-Dorvane.standin.startDelayMillis=2000", ENTRY, "-start"],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env())
        try:
            stopped = self.entry("-stop", properties=launcher_properties(self.home, stop=True))
            self.assertEqual(stopped.returncode, 0, stopped.stderr)
            self.assertEqual(start.wait(timeout=support.STOP_TIMEOUT), 0)
        finally:
            if start.poll() is None:
                start.terminate()
            start.communicate(timeout=support.STOP_TIMEOUT)

    def test_a_runtime_folder_of_another_user_is_named_as_such(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to give a folder to another user")
        foreign = os.path.join(self.folder, "foreign-runtime")
        os.mkdir(foreign, 0o700)
        os.chown(foreign, 65534, 65534)
        with self.start(properties=["-Dorvane.standin.port=0"]) as s:
            stopped = self.entry("-stop", properties=launcher_properties(self.home, stop=True),
                                 env=dict(os.environ, ORVANE_RUNTIME_DIR=foreign))
            self.assertEqual(stopped.returncode, 1)
            self.assertIn(f"{foreign} belongs to another user (uid 65534)", stopped.stderr)
            self.assertEqual(s.server.Echo.echo(1), [1], "the server was left running")

    def test_test_control_is_off_unless_asked_for(self):
        with self.start(properties=["-Dorvane.standin.port=0"]) as s:
            with self.assertRaises(support.xmlrpc.client.Fault):
                s.server.StandIn.reset()
        with self.start(properties=["-Dorvane.standin.port=0", "-Dorvane.standin.testControl=true"]) as s:
            self.assertTrue(s.server.StandIn.reset())

    def test_bad_settings_are_refused(self):
        for props in (["-Dorvane.standin.port=70000"],
                      ["-Dorvane.standin.port=0", "-Dorvane.standin.delivery=carrier-pigeon"]):
            with self.subTest(props=props):
                result = self.entry(properties=props)
                self.assertEqual(result.returncode, 2)
                self.assertIn("orvane-standin:", result.stderr)


class DeliveryTest(unittest.TestCase):
    def test_jni_delivery_falls_back_to_recording_without_the_libraries(self):
        with support.StandIn("--test-control", "--delivery=jni", jvm_args=["-Djava.library.path=/nonexistent"]) as s:
            log = s.server.StandIn.callLog()
        self.assertEqual(s.delivery, "record")
        self.assertIn("signals are recorded, not delivered", s.stderr)
        self.assertEqual([e["method"] for e in log], ["Glintcall.signifyLegend"])

    def test_fixture_file_seeds_the_server(self):
        path = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"standin-seed-{os.getpid()}.xml")
        seed = {"Agents": [{"URL": "agent:only", "Kind": "file"}]}
        with open(path, "w", encoding="utf-8") as f:
            f.write(support.xmlrpc.client.dumps((seed,), "StandIn.reset"))
        try:
            with support.StandIn("--test-control", f"--fixture={path}") as s:
                v = s.server.VovavAroziRPCInterface
                self.assertEqual(v.getFilesystemAgents(), {"success": ["agent:only"]})
                s.server.StandIn.reset()
                self.assertEqual(v.getEmailAgents(), {"success": []})
        finally:
            os.remove(path)

    def test_command_line_mistakes(self):
        for args in (["--port=x"], ["--port=0", "--fixture"], ["--port=0", "--bogus"],
                     ["--port=0", "--fixture=/nonexistent/seed.xml"]):
            with self.subTest(args=args):
                result = subprocess.run([support.java(), "-jar", support.jar(), *args], capture_output=True,
                                        text=True, timeout=60)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("orvane-standin:", result.stderr)


if __name__ == "__main__":
    unittest.main()
