"""The entry class that the server launcher starts, run from the server home
with the launcher's system properties, and the choice of signal delivery."""
import os
import shutil
import socket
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
        self.home = tempfile.mkdtemp(prefix="orvane-standin-home-")
        os.mkdir(os.path.join(self.home, "logs"))
        self.port_file = os.path.join(self.home, "logs", "standin.port")

    def tearDown(self):
        shutil.rmtree(self.home, ignore_errors=True)

    def start(self, *args, env=None, properties=()):
        return support.StandIn(*args, main=ENTRY, classpath=home_jar(), env=env,
                               jvm_args=[*launcher_properties(self.home), "-Dorvane.standin.delivery=record",
                                         *properties])

    def test_start_then_stop_through_the_entry(self):
        for args in [(), ("-start",), ("-STOP", "-start")]:
            with self.subTest(args=args), self.start(*args, properties=["-Dorvane.standin.port=0"]) as s:
                self.assertEqual(s.server.Echo.echo(7), [7])
                with open(self.port_file, encoding="ascii") as f:
                    self.assertEqual(f.read(), f"{s.port}\n")
                stopped = entry("-stop", properties=[*launcher_properties(self.home, stop=True),
                                                     f"-Dorvane.standin.port={s.port}"])
                self.assertEqual(stopped.returncode, 0, stopped.stderr)
                self.assertEqual(s.process.wait(timeout=support.STOP_TIMEOUT), 0)
                self.assertFalse(os.path.exists(self.port_file))

    def test_stop_finds_the_port_in_the_server_home(self):
        with self.start(properties=["-Dorvane.standin.port=0"]) as s:
            env = {k: v for k, v in os.environ.items() if k != "ORVANE_STANDIN_PORT"}
            stopped = entry("-stop", properties=launcher_properties(self.home, stop=True), env=env)
            self.assertEqual(stopped.returncode, 0, stopped.stderr)
            self.assertEqual(s.process.wait(timeout=support.STOP_TIMEOUT), 0)

    def test_the_port_can_come_from_the_environment(self):
        env = dict(os.environ, ORVANE_STANDIN_PORT="0")
        with self.start(env=env) as s:
            stopped = entry("-stop", env=dict(os.environ, ORVANE_STANDIN_PORT=str(s.port)))
            self.assertEqual(stopped.returncode, 0, stopped.stderr)
            self.assertEqual(s.process.wait(timeout=support.STOP_TIMEOUT), 0)

    def test_stop_without_a_server_fails_plainly(self):
        with self.start(properties=["-Dorvane.standin.port=0"]) as s:
            port = s.port
        stopped = entry("-stop", properties=[f"-Dorvane.standin.port={port}"])
        self.assertEqual(stopped.returncode, 1)
        self.assertIn("no server to stop", stopped.stderr)

    def test_a_server_that_cannot_start_says_why_in_the_home(self):
        with socket.socket() as holder:
            holder.bind(("127.0.0.1", 0))
            holder.listen()
            port = holder.getsockname()[1]
            result = entry(properties=[*launcher_properties(self.home), "-Dorvane.standin.delivery=record",
                                       f"-Dorvane.standin.port={port}"])
        self.assertEqual(result.returncode, 1)
        with open(os.path.join(self.home, "logs", "standin.log"), encoding="utf-8") as f:
            log = f.read()
        self.assertIn("orvane-standin: cannot serve", log)
        self.assertIn("Address already in use", log)
        self.assertFalse(os.path.exists(self.port_file))

    def test_servers_of_one_home_started_together_all_serve(self):
        # The tests of a build folder share its server home, and their servers bind their ports
        # and write them to the home at nearly the same moment; each must go on serving. The
        # writes have to meet for the fault to show, so the servers start in a few rounds.
        for turn in range(3):
            servers = [subprocess.Popen(
                [support.java(), *support.JVM_OPTIONS, "-cp", home_jar(), *launcher_properties(self.home),
                 "-Dorvane.standin.delivery=record", "-Dorvane.standin.port=0",
                 f"-Dorvane.standin.data={os.path.join(self.home, f'data-{turn}-{n}')}", ENTRY, "-start"],
                stdout=subprocess.PIPE, stderr=subprocess.PIPE) for n in range(8)]
            ended = None
            try:
                ports = [support.read_ready_line(server)[0] for server in servers]
                for port in ports:
                    self.assertEqual(support.proxy(f"http://127.0.0.1:{port}/XMLRPC/RPC").Echo.echo(7), [7])
                with open(self.port_file, encoding="ascii") as f:
                    self.assertIn(int(f.read()), ports)
                self.assertEqual(sorted(os.listdir(os.path.join(self.home, "logs"))),
                                 ["standin.log", "standin.port"])
            except RuntimeError as e:
                ended = e
            finally:
                for server in servers:
                    if server.poll() is None:
                        server.terminate()
                said = [server.communicate(timeout=support.STOP_TIMEOUT)[1].decode() for server in servers]
            if ended is not None:
                self.fail(f"{ended}; {[line for text in said for line in text.splitlines() if 'cannot' in line]}")

    def test_stop_in_a_home_without_a_running_server_calls_no_port(self):
        env = {k: v for k, v in os.environ.items() if k != "ORVANE_STANDIN_PORT"}
        stopped = entry("-stop", properties=launcher_properties(self.home, stop=True), env=env)
        self.assertEqual(stopped.returncode, 1)
        self.assertIn(f"no server to stop in {self.home}", stopped.stderr)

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
                result = entry(properties=props)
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
