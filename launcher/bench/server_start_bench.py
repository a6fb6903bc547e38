#!/usr/bin/env python3
"""How long the data server takes to start as startup starts it, with the
class-data archive its runtime keeps and, in the same interleaved rounds,
without one (the floor: a server home whose working folder cannot be made,
so startup leaves the archive out and the runtime reads every class from the
jars). Each round starts the server with `startup -start` in a private copy
of the build's server home, on a free port, and times:

1. from startup's start to the port file written (the port bound);
2. the processor time the server's runtime had used by then;
3. the first call (getEmailAgents), which loads the classes a call needs.

The runtime is the one startup chooses among those register_java records
(the highest version); with a runtime older than feature release 19 both
columns are the same.

    launcher/bench/server_start_bench.py [BUILD_DIR] [ROUNDS]
"""
import os
import pathlib
import random
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import xmlrpc.client

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "standin" / "tests"))
import standin_support as support  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "default").resolve()
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 9
PATIENCE = 120
TICKS = os.sysconf("SC_CLK_TCK")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_home(folder, archived, environment):
    """A copy of the server home and a user of its own (store, logs, cache); the home and the
    environment its starts run with."""
    home = folder / ("archived" if archived else "floor")
    shutil.copytree(BUILD / "server-home" / "bin", home / "bin")
    shutil.copytree(BUILD / "server-home" / "lib", home / "lib")
    shutil.copytree(BUILD / "server-home" / "res", home / "res")
    user = home / "user"
    for sub in ("data", "state", "cache"):
        (user / sub).mkdir(parents=True, mode=0o700)
    if not archived:
        # Where the archive's folder would be: startup cannot make it.
        (user / "cache" / "orvane").write_text("")
    return home, dict(environment, XDG_DATA_HOME=str(user / "data"), XDG_STATE_HOME=str(user / "state"),
                      XDG_CACHE_HOME=str(user / "cache"))


def server_process(home):
    marker = f"-Dtomcat.home={home}".encode()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if marker in f.read().split(b"\0"):
                    return int(pid)
        except OSError:
            pass
    return None


def processor_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def wait_for(condition, what):
    deadline = time.monotonic() + PATIENCE
    while not condition():
        if time.monotonic() > deadline:
            sys.exit(f"server_start_bench: {what}")
        time.sleep(0.002)


def one_start(home, environment):
    port_file = pathlib.Path(environment["XDG_STATE_HOME"]) / "orvane" / "standin.port"
    start = time.monotonic()
    subprocess.run([home / "bin" / "startup", "-start"], env=environment, check=True)
    wait_for(port_file.exists, f"no server bound its port in {home}")
    bound = time.monotonic() - start
    pid = server_process(home)
    cpu = processor_seconds(pid) if pid else float("nan")
    port = int(port_file.read_text())
    api = support.proxy(f"http://127.0.0.1:{port}/XMLRPC/RPC", environment).VovavAroziRPCInterface
    call_start = time.monotonic()
    api.getEmailAgents()
    first_call = time.monotonic() - call_start
    subprocess.run([home / "bin" / "startup", "-stop"], env=environment, check=True)
    wait_for(lambda: pid is None or not os.path.exists(f"/proc/{pid}"), "the server did not end")
    return bound * 1000, cpu * 1000, first_call * 1000


def summary(values):
    values = sorted(values)
    return f"median {statistics.median(values):.0f} ms ({values[0]:.0f}-{values[-1]:.0f})"


def main():
    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch)
        runtime = folder / "runtime"
        runtime.mkdir(mode=0o700)
        # A private home: register_java writes the user's registry there.
        environment = dict(os.environ, HOME=str(folder), XDG_CONFIG_HOME=str(folder / ".config"),
                           ORVANE_STANDIN_PORT=str(free_port()), XDG_RUNTIME_DIR=str(runtime))
        for variable in ("XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "ORVANE_RUNTIME_DIR"):
            environment.pop(variable, None)
        subprocess.run([BUILD / "launcher" / "register_java"], env=environment, check=True,
                       stdout=subprocess.DEVNULL)
        homes = {archived: make_home(folder, archived, environment) for archived in (True, False)}
        # The first start on the archived home writes the archive when it ends.
        one_start(*homes[True])
        results = {True: [], False: []}
        for _ in range(ROUNDS):
            for archived in random.sample([True, False], 2):
                results[archived].append(one_start(*homes[archived]))
        log = (pathlib.Path(homes[True][1]["XDG_STATE_HOME"]) / "orvane" / "startup.log").read_text().splitlines()
        print(f"runtime: {log[0].split(None, 2)[-1] if log else 'unknown'}")
        for column, name in enumerate(["port bound", "processor time until bound", "first call"]):
            print(f"{name:28} with the archive {summary(r[column] for r in results[True])}, "
                  f"without (floor) {summary(r[column] for r in results[False])}")
        print(f"{ROUNDS} interleaved rounds; load average: "
              f"{' '.join(open('/proc/loadavg').read().split()[:3])}")


if __name__ == "__main__":
    main()
