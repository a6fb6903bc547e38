#!/usr/bin/env python3
"""The data server's heap under the largest calls at once, run by hand:

    python3 standin/bench/call_memory_bench.py [BUILD_DIR] [--clients N] [--rounds N]

Starts the server as the watcher does (startup -start in a copy of the built
server home, so with the launcher's heap limit), with the Java runtime's
collection log on. Then, for each of the call shapes that take the most memory
for their size, N clients at once send calls of nearly the largest size a
request may have, each the given number of times, and every call must come
back answered or refused as busy. Prints, per shape, how many were answered,
and for the whole run the heap in use when a collection began (its peak) and
what was left after one, beside the heap limit, and the server's resident
memory before the calls, at its peak, and once the calls are over: after the
server gave back what they took, and after its idle workers ended. Builds
nothing."""
import argparse
import http.client
import os
import re
import sys
import tempfile
import threading
import time
import xmlrpc.client

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))

import standin_support as support  # noqa: E402

LARGEST_REQUEST = 4 << 20
HEAD = "<?xml version='1.0'?><methodCall><methodName>Echo.echo</methodName><params><param><value><array><data>"
TAIL = "</data></array></value></param></params></methodCall>"
# The server gives memory back this long after the last large call.
RELEASE_SECONDS = 2
# Workers idle this long end.
WORKER_IDLE_SECONDS = 5
# Array items whose values take the most memory for the bytes they come in; one text whose one
# character outside Latin-1 makes the whole text take two bytes a character.
SHAPES = {
    "one text": None,
    "one-member structs": "<value><struct><member><name>m{n}</name><value>{n}</value></member></struct></value>",
    "short texts": "<value>{n}</value>",
    "empty structs": "<value><struct/></value>",
    "small numbers": "<value><i4>{n}</i4></value>",
}


def body_of(item):
    """An Echo.echo call of one array, as many items as fit below the size limit (one text when
    there is no item)."""
    if item is None:
        head, tail = HEAD.removesuffix("<array><data>"), TAIL.removeprefix("</data></array>")
        text = "x" * (LARGEST_REQUEST - 1024 - len(head) - len(tail) - 3) + "\u20ac"
        return (head + text + tail).encode()
    parts = []
    size = len(HEAD) + len(TAIL)
    n = 0
    while True:
        part = item.format(n=n % 100000)
        if size + len(part) > LARGEST_REQUEST - 1024:
            return (HEAD + "".join(parts) + TAIL).encode()
        parts.append(part)
        size += len(part)
        n += 1


def send(port, env, body):
    """'answered', 'busy', 'closed' (by the server, unanswered), the fault or what went wrong."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
    try:
        connection.request("POST", "/XMLRPC/RPC", body,
                           {"Content-Type": "text/xml", **support.secret_headers(port, env)})
        reply = connection.getresponse().read()
    except (ConnectionError, http.client.RemoteDisconnected):
        return "closed"
    except OSError as e:
        return f"failed: {e}"
    finally:
        connection.close()
    try:
        xmlrpc.client.loads(reply)
        return "answered"
    except xmlrpc.client.Fault as fault:
        return "busy" if fault.faultCode == -32400 else f"fault {fault.faultCode}: {fault.faultString}"
    except Exception as e:  # noqa: BLE001 - an answer that is not XML-RPC is an outcome to report
        return f"unreadable answer: {e}"


def storm(server, body, clients, rounds):
    results = []
    lock = threading.Lock()

    def client():
        for _ in range(rounds):
            outcome = send(server.port, server.env, body)
            with lock:
                results.append(outcome)

    threads = [threading.Thread(target=client) for _ in range(clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return results


def heap_figures(folder):
    """(heap in use when a collection began, most live after a full collection, largest heap size)
    in MiB, from the collection logs in folder; only a full collection tells what is live."""
    pattern = re.compile(r"Pause (Young|Full).* (\d+)M->(\d+)M\((\d+)M\)")
    before = live = capacity = 0
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
            for line in f:
                m = pattern.search(line)
                if m:
                    before = max(before, int(m.group(2)))
                    capacity = max(capacity, int(m.group(4)))
                    if m.group(1) == "Full":
                        live = max(live, int(m.group(3)))
    return before, live, capacity


def resident(pid, field="VmRSS"):
    """A memory figure of the process from /proc, in MiB."""
    with open(f"/proc/{pid}/status", encoding="ascii") as f:
        return next(int(line.split()[1]) for line in f if line.startswith(field + ":")) // 1024


def settled(server):
    """The server's resident memory once it settled after its start (class data, first collections)."""
    server.server.Echo.echo(1)
    time.sleep(RELEASE_SECONDS)
    return resident(server.pid)


def resident_after(server):
    """The server's resident memory at its peak, once it gave back what the calls took, and once its
    idle workers ended."""
    peak = resident(server.pid, "VmHWM")
    time.sleep(RELEASE_SECONDS + 2)
    released = resident(server.pid)
    time.sleep(WORKER_IDLE_SECONDS + 2)
    return peak, released, resident(server.pid)


def resident_line(before, peak, released, idle):
    return (f"resident memory: before the calls {before} MiB, peak {peak} MiB, {RELEASE_SECONDS + 2} s after them "
            f"{released} MiB, once the idle workers ended {idle} MiB")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(HERE, "..", "..", "build", "default"))
    parser.add_argument("--clients", type=int, default=8)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    os.environ["ORVANE_SERVER_HOME"] = os.path.join(os.path.abspath(args.build), "server-home")
    folder = tempfile.mkdtemp(prefix="orvane-call-memory-")
    # A log per Java runtime: the stop's runtime would take over a shared one.
    with support.LaunchedStandIn(f"-Xlog:gc:file={folder}/gc-%p.log") as server:
        heap_limit = next((a for a in server.command_line() if a.startswith("-Xmx")), "?")
        before = settled(server)
        for name, item in SHAPES.items():
            body = body_of(item)
            results = storm(server, body, args.clients, args.rounds)
            others = [r for r in results if r not in ("answered", "busy")]
            print(f"{name:20s} {len(body) / 1048576:.2f} MiB calls, {args.clients} clients x {args.rounds}: "
                  f"{results.count('answered')} answered, {results.count('busy')} busy"
                  + (f", {others[:3]}" if others else ""))
        alive = server.server.Echo.echo(1) == [1]
        after = resident_after(server)
        in_use, live, capacity = heap_figures(folder)
    print(f"server alive and answering after it: {alive}")
    print(f"heap in use when a collection began, peak: {in_use} MiB; live after a full collection, most: {live} MiB; "
          f"heap limit {heap_limit} (largest heap size seen {capacity} MiB)")
    print(resident_line(before, *after))


if __name__ == "__main__":
    main()
