#!/usr/bin/env python3
"""The ctest fixture "standin": `start STATE_DIR` runs a stand-in on a free port
in the background and writes its URL to STATE_DIR/standin.url (and its process
id to STATE_DIR/standin.pid); `stop STATE_DIR` shuts it down and waits until
the process is gone."""
import os
import select
import signal
import subprocess
import sys

import standin_support as support


def start(state_dir):
    os.makedirs(state_dir, exist_ok=True)
    stop(state_dir, quiet=True)
    log = open(os.path.join(state_dir, "standin.log"), "wb")
    process = subprocess.Popen(
        [support.java(), *support.JVM_OPTIONS, "-jar", support.jar(), "--port=0", "--test-control"],
        stdout=subprocess.PIPE, stderr=log, start_new_session=True)
    port, _ = support.read_ready_line(process)
    url = f"http://127.0.0.1:{port}/XMLRPC/RPC"
    write(os.path.join(state_dir, "standin.pid"), str(process.pid))
    write(os.path.join(state_dir, "standin.url"), url)
    print("stand-in fixture at", url)


def stop(state_dir, quiet=False):
    pid_file = os.path.join(state_dir, "standin.pid")
    try:
        with open(pid_file, encoding="utf-8") as f:
            pid = int(f.read())
        with open(os.path.join(state_dir, "standin.url"), encoding="utf-8") as f:
            url = f.readline().strip()
    except (OSError, ValueError):
        if not quiet:
            print("no stand-in fixture is running")
        return
    try:
        pidfd = os.pidfd_open(pid)
    except ProcessLookupError:
        pidfd = None
    try:
        support.proxy(url).VovavAroziRPCInterface.shutdownVovavArozi(0)
    except ConnectionRefusedError:
        # Nothing listens there: the server is gone, and the process id may belong to
        # someone else by now, so nothing is signalled.
        print("no stand-in answered at", url)
        if pidfd is not None:
            os.close(pidfd)
        pidfd = None
    except OSError as e:
        print("the stand-in did not take the shutdown call:", e)
        if pidfd is not None:
            signal.pidfd_send_signal(pidfd, signal.SIGTERM)
    if pidfd is not None:
        # Signals go through the pidfd, so they reach this very process or nothing.
        if not select.select([pidfd], [], [], support.STOP_TIMEOUT)[0]:
            signal.pidfd_send_signal(pidfd, signal.SIGKILL)
            select.select([pidfd], [], [], support.STOP_TIMEOUT)
        os.close(pidfd)
    for name in ("standin.pid", "standin.url"):
        os.remove(os.path.join(state_dir, name))


def write(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text + "\n")
    os.replace(tmp, path)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        sys.exit("usage: standin_fixture.py start|stop STATE_DIR")
    (start if sys.argv[1] == "start" else stop)(sys.argv[2])
