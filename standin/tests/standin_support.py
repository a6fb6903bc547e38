"""Starts and reaches the stand-in data server from Python tests.

The jar and the java program come from the environment that ctest sets
(ORVANE_STANDIN_JAR, ORVANE_JAVA_EXECUTABLE); every call has a timeout and
every wait a deadline.
"""
import os
import selectors
import subprocess
import time
import xmlrpc.client

CALL_TIMEOUT = 20.0
START_TIMEOUT = 30.0
STOP_TIMEOUT = 15.0
READY_PREFIX = "orvane-standin ready port="
JVM_OPTIONS = ["-Xmx128m", "-XX:+UseSerialGC", "-XX:TieredStopAtLevel=1"]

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


class TimeoutTransport(xmlrpc.client.Transport):
    def make_connection(self, host):
        connection = super().make_connection(host)
        connection.timeout = CALL_TIMEOUT
        return connection


def proxy(url):
    return xmlrpc.client.ServerProxy(url, transport=TimeoutTransport())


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
        self.url = f"http://127.0.0.1:{self.port}/XMLRPC/RPC"
        self.server = proxy(self.url)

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


def fixture_url():
    with open(os.environ["ORVANE_STANDIN_URL_FILE"], encoding="utf-8") as f:
        return f.readline().strip()
