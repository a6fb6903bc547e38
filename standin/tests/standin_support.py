"""Starts and reaches the stand-in data server from Python tests.

The jar and the java program come from the environment that ctest sets
(ORVANE_STANDIN_JAR, ORVANE_JAVA_EXECUTABLE); every call has a timeout and
every wait a deadline.
"""
import http.client
import os
import selectors
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import xmlrpc.client

CALL_TIMEOUT = 20.0
# A start or a stop only fails once these have passed: beside a moderate load the Java runtime
# takes a quarter of a minute to come up and a server on disk seconds to close its store, and
# builds beside the suite make both slower still.
START_TIMEOUT = 120.0
STOP_TIMEOUT = 60.0
READY_PREFIX = "orvane-standin ready port="
JVM_OPTIONS = ["-Xmx128m", "-XX:+UseSerialGC", "-XX:TieredStopAtLevel=1"]

# Another user's socket on a port: family, address and whether it listens; prints its port, then
# counts what reaches it until its stdin closes, and prints "connections bytes".
HOLDER = ("import select, socket, sys\n"
          "family, address, listens = int(sys.argv[1]), sys.argv[2], sys.argv[3] == '1'\n"
          "l = socket.socket(family); l.bind((address, 0))\n"
          "if listens: l.listen(64)\n"
          "print(l.getsockname()[1], flush=True)\n"
          "conns, total, open_ = 0, 0, []\n"
          "while True:\n"
          "    ready, _, _ = select.select([sys.stdin, *open_] + ([l] if listens else []), [], [])\n"
          "    if sys.stdin in ready: break\n"
          "    if l in ready: c, _ = l.accept(); open_.append(c); conns += 1\n"
          "    for c in [c for c in ready if c in open_]:\n"
          "        data = c.recv(65536); total += len(data)\n"
          "        if not data: open_.remove(c); c.close()\n"
          "print(conns, total, flush=True)\n")

MAIL = "com.vestrel.orvane.nouns.MailMessage;com.vestrel.orvane.nouns.BaseNoun"
FILE = "com.vestrel.orvane.nouns.FileInstance;com.vestrel.orvane.nouns.BaseNoun"
PERSON = "com.vestrel.orvane.nouns.Person;com.vestrel.orvane.nouns.BaseNoun"
GROUP = ("com.vestrel.orvane.nouns.Group;com.vestrel.orvane.nouns.Person;"
         "com.vestrel.orvane.nouns.BaseNoun")
PROJECT = "com.vestrel.orvane.nouns.Project;com.vestrel.orvane.nouns.BaseNoun"
THROWER = "com.vestrel.xmlrpc.FlarepostThrower"


def jar():
    return os.environ["ORVANE_STANDIN_JAR"]


def java():
    return os.environ.get("ORVANE_JAVA_EXECUTABLE", "java")


def message(n, **extra):
    return {"Type": MAIL, "URL": f"outlook:/{n:04X}", "Name": f"subject {n}", "Topic": "t", **extra}


def file_noun(path, **extra):
    return {"Type": FILE, "URL": "file://" + path, "Name": os.path.basename(path), "Path": path, **extra}


def person(address, **extra):
    return {"Type": PERSON, "URL": "mailto:" + address, "Name": address, "EmailAddress": address, **extra}


SECRET_HEADER = "Orvane-Secret"


def runtime_folder(env=None):
    """The runtime folder a server started with this environment uses, as the programs find it."""
    env = os.environ if env is None else env
    if env.get("ORVANE_RUNTIME_DIR"):
        return env["ORVANE_RUNTIME_DIR"]
    if env.get("XDG_RUNTIME_DIR", "").startswith("/"):
        return os.path.join(env["XDG_RUNTIME_DIR"], "orvane")
    return os.path.join(env.get("HOME") or os.path.expanduser("~"), ".orvane-runtime")


def secret_for(port, env=None):
    """The secret the server on this port wrote for its clients; empty when there is none."""
    try:
        with open(os.path.join(runtime_folder(env), f"server-{port}.secret"), encoding="ascii") as f:
            return f.read().strip()
    except OSError:
        return ""


def secret_headers(port, env=None):
    """The header that lets a request of this user through to the server on this port."""
    return {SECRET_HEADER: secret_for(port, env)}


def port_of(url):
    return int(url.split("://", 1)[1].split("/", 1)[0].rsplit(":", 1)[1])


class UserFolders:
    """A user's own folders in a folder of the test's: the home and the XDG base folders, so that
    a server started with `env()` keeps its store, logs and port file there and never in the real
    user's folders; tests that share none of them never share a store."""

    def __init__(self, folder):
        self.folder = folder
        for sub in ("home", "data", "state", "cache"):
            os.makedirs(os.path.join(folder, sub), mode=0o700, exist_ok=True)

    def env(self, base=None):
        return dict(os.environ if base is None else base, HOME=os.path.join(self.folder, "home"),
                    XDG_DATA_HOME=os.path.join(self.folder, "data"),
                    XDG_STATE_HOME=os.path.join(self.folder, "state"),
                    XDG_CACHE_HOME=os.path.join(self.folder, "cache"))

    @property
    def data(self):
        return os.path.join(self.folder, "data", "orvane")

    @property
    def state(self):
        return os.path.join(self.folder, "state", "orvane")

    @property
    def port_file(self):
        return os.path.join(self.state, "standin.port")

    @property
    def log_file(self):
        return os.path.join(self.state, "standin.log")


class TimeoutTransport(xmlrpc.client.Transport):
    def make_connection(self, host):
        connection = super().make_connection(host)
        connection.timeout = CALL_TIMEOUT
        return connection


def proxy(url, env=None):
    headers = list(secret_headers(port_of(url), env).items())
    return xmlrpc.client.ServerProxy(url, transport=TimeoutTransport(headers=headers))


def socket_for(port, env=None):
    """The socket on which the server known by this port serves its own user's programs."""
    return os.path.join(runtime_folder(env), f"server-{port}.sock")


class SocketConnection(http.client.HTTPConnection):
    """HTTP over the server's own socket, as the system's programs call it."""

    def __init__(self, path, host):
        super().__init__(host, timeout=CALL_TIMEOUT)
        self.path = path

    def connect(self):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(self.timeout)
        self.sock.connect(self.path)


class SocketTransport(xmlrpc.client.Transport):
    def __init__(self, path):
        super().__init__()
        self.path = path

    def make_connection(self, host):
        return SocketConnection(self.path, host)


def socket_proxy(port, env=None):
    """A proxy that calls over the server's own socket, without the secret."""
    return xmlrpc.client.ServerProxy(f"http://127.0.0.1:{port}/XMLRPC/RPC",
                                     transport=SocketTransport(socket_for(port, env)))


def read_ready_line(process, timeout=START_TIMEOUT):
    """Reads the child's stdout until the ready line; returns (port, delivery)."""
    deadline = time.monotonic() + timeout
    output = b""
    with selectors.DefaultSelector() as selector:
        selector.register(process.stdout, selectors.EVENT_READ)
        while b"\n" not in output.partition(READY_PREFIX.encode())[2]:
            left = deadline - time.monotonic()
            if left <= 0 or not selector.select(left):
                raise RuntimeError(f"no ready line in time; output so far: {output!r}")
            chunk = os.read(process.stdout.fileno(), 4096)
            if not chunk:
                raise RuntimeError(f"the stand-in ended before it was ready: {output!r}")
            output += chunk
    fields = output.partition(READY_PREFIX.encode())[2].decode().split()
    return int(fields[0]), fields[1].removeprefix("delivery=")


class StandIn:
    """A private stand-in on a free port: `with StandIn("--test-control") as s: s.server...`."""

    def __init__(self, *args, jvm_args=(), main=None, classpath=None, env=None):
        if main is None:
            command = [java(), *JVM_OPTIONS, *jvm_args, "-jar", jar(), "--port=0", *args]
        else:
            command = [java(), *JVM_OPTIONS, *jvm_args, "-cp", classpath or jar(), main, *args]
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        env=env)
        try:
            self.port, self.delivery = read_ready_line(self.process)
        except Exception:
            self.close()
            raise
        self.env = env
        self.url = f"http://127.0.0.1:{self.port}/XMLRPC/RPC"
        self.server = proxy(self.url, env)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        try:
            self.process.wait(timeout=STOP_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=STOP_TIMEOUT)
        self.stderr = self.process.stderr.read().decode(errors="replace")
        self.process.stdout.close()
        self.process.stderr.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def wait_until(condition, timeout, what):
    """Polls a state until it holds; fails after the deadline (a limit on failure, not a pause)."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise RuntimeError(f"{what}: not within {timeout} s")
        time.sleep(0.02)


class LaunchedStandIn:
    """A stand-in started as the watcher starts it: `startup -start` in a private copy of the built
    server home, so it runs with the launcher's own Java options. Settings the launcher does not
    pass (test control, signal delivery) are system properties the Java runtime reads from
    JAVA_TOOL_OPTIONS; the port is a free one (ORVANE_STANDIN_PORT=0), read from the home."""

    def __init__(self, *properties):
        built = os.environ["ORVANE_SERVER_HOME"]
        self.folder = tempfile.mkdtemp(prefix="orvane-launched-")
        self.home = os.path.join(self.folder, "server")
        for sub in ("bin", "lib"):
            os.makedirs(os.path.join(self.home, sub))
        self.user = UserFolders(os.path.join(self.folder, "user"))
        shutil.copy2(os.path.join(built, "bin", "startup"), os.path.join(self.home, "bin", "startup"))
        for name in os.listdir(os.path.join(built, "lib")):
            os.symlink(os.path.join(built, "lib", name), os.path.join(self.home, "lib", name))
        runtime = os.path.join(self.folder, "runtime")
        os.mkdir(runtime, 0o700)
        # The file agent gathers the desktop's recent files (in the user's data folder): those of
        # this folder, not the user's.
        self.env = dict(self.user.env(), XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                        ORVANE_MACHINE_REGISTRY_DIR=os.path.join(self.folder, "machine"),
                        XDG_RUNTIME_DIR=runtime, ORVANE_STANDIN_PORT="0",
                        PATH=os.path.dirname(os.path.realpath(java())) + os.pathsep + os.environ["PATH"],
                        JAVA_TOOL_OPTIONS=" ".join(properties))
        self.port_file = self.user.port_file
        self.pid = None
        try:
            self._startup("-start")
            wait_until(self._port_written, START_TIMEOUT, "the launched stand-in's port")
            with open(self.port_file, encoding="ascii") as f:
                self.port = int(f.read())
            self.pid = self._server_pid()
        except Exception:
            self.close()
            raise
        self.url = f"http://127.0.0.1:{self.port}/XMLRPC/RPC"
        self.server = proxy(self.url, self.env)

    def _startup(self, command):
        subprocess.run([os.path.join(self.home, "bin", "startup"), command], env=self.env,
                       timeout=START_TIMEOUT, check=True, stdout=subprocess.DEVNULL)

    def _port_written(self):
        try:
            with open(self.port_file, encoding="ascii") as f:
                return f.read().endswith("\n")
        except FileNotFoundError:
            return False

    def _server_pid(self):
        """The Java process of this home (the launcher leaves it to run detached)."""
        tag = f"-Dtomcat.home={self.home}".encode()
        for entry in os.listdir("/proc"):
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    arguments = f.read().split(b"\0")
            except (OSError, ValueError):
                continue
            if tag in arguments and b"-stop" not in arguments:
                return int(entry)
        raise RuntimeError("no server process of " + self.home)

    def command_line(self):
        with open(f"/proc/{self.pid}/cmdline", "rb") as f:
            return f.read().decode().split("\0")

    def alive(self):
        try:
            with open(f"/proc/{self.pid}/stat", encoding="ascii") as f:
                return f.read().rpartition(")")[2].split()[0] != "Z"
        except FileNotFoundError:
            return False

    def close(self):
        if self.pid is not None and self.alive():
            try:
                self._startup("-stop")
                wait_until(lambda: not self.alive(), STOP_TIMEOUT, "the launched stand-in's end")
            except (subprocess.SubprocessError, RuntimeError):
                os.kill(self.pid, signal.SIGKILL)
        self.stderr = ""
        log = self.user.log_file
        if os.path.exists(log):
            with open(log, encoding="utf-8", errors="replace") as f:
                self.stderr = f.read()
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def started(*args):
    """The stand-in of a test module: bare, or through the launcher when ORVANE_STANDIN_LAUNCHED is
    set (the same checks then hold with the launcher's Java options)."""
    if not os.environ.get("ORVANE_STANDIN_LAUNCHED"):
        return StandIn(*args)
    properties = ["-Dorvane.standin.delivery=record"]
    if "--test-control" in args:
        properties.append("-Dorvane.standin.testControl=true")
    return LaunchedStandIn(*properties)


def fixture_url():
    with open(os.environ["ORVANE_STANDIN_URL_FILE"], encoding="utf-8") as f:
        return f.readline().strip()
