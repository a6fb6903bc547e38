#!/usr/bin/env python3
"""What the stand-in's database costs, all in one run, beside the same server
without a data folder (its database in memory, gone when it stops):

1. a whole crawl of 10,000 generated messages through libMailweir.so by fresh
   servers in alternated rounds, in messages per second (medians);
2. a legend fetch (setActiveNoun, then every part of the legend) of a
   gathered person, median over interleaved rounds;
3. the start of a server whose database holds those 10,000 messages, from
   the process start to its "ready" line;
4. the legend fetch of one person with 228 related messages while the server
   holds 1,000, 10,000 and 100,000 messages, median and 95th percentile, each
   filled over XML-RPC into a server with the launcher's 64 MiB heap.

    standin/bench/store_bench.py [BUILD_DIR]
"""
import http.client
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import xmlrpc.client

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "default").resolve()
HOME = BUILD / "server-home"
sys.path.insert(0, str(ROOT / "standin" / "tests"))
import standin_support as support  # noqa: E402
AGENT = "agent:outlook"
READY = b"orvane-standin ready port="
HEAP = "-Xmx64m"
ROUNDS = 200
CRAWL_ROUNDS = 5
MAIL = "com.vestrel.orvane.nouns.MailMessage;com.vestrel.orvane.nouns.BaseNoun"
PERSON = "com.vestrel.orvane.nouns.Person;com.vestrel.orvane.nouns.BaseNoun"
FILE = "com.vestrel.orvane.nouns.FileInstance;com.vestrel.orvane.nouns.BaseNoun"


class Server:
    """A stand-in with the launcher's heap; its data folder, when given, holds its database."""

    def __init__(self, data=None, env=None, mail="mailweir"):
        command = ["java", HEAP, f"-Djava.library.path={HOME / 'lib'}", "-jar",
                   str(HOME / "lib" / "orvane-standin.jar"), "--port=0", f"--mail={mail}"]
        if data:
            command.append(f"--data={data}")
        start = time.monotonic()
        self.env = env
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        line = b""
        while READY not in line:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("the stand-in ended before it was ready")
        self.startup = time.monotonic() - start
        self.port = int(line.split(READY)[1].split()[0])
        self.rpc = support.proxy(f"http://127.0.0.1:{self.port}/XMLRPC/RPC", env).VovavAroziRPCInterface

    def stop(self):
        self.rpc.shutdownVovavArozi(0)
        self.process.wait(timeout=60)


class Raw:
    """One keep-alive connection sending prepared calls, as the clients do."""

    def __init__(self, port, env=None):
        self.connection = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        self.headers = {"Content-Type": "text/xml", **support.secret_headers(port, env)}

    def call(self, method, *params):
        body = xmlrpc.client.dumps(params, "VovavAroziRPCInterface." + method, allow_none=False).encode()
        self.connection.request("POST", "/XMLRPC/RPC", body, self.headers)
        return xmlrpc.client.loads(self.connection.getresponse().read())[0][0]


def prop(rpc, key):
    return rpc.getAgentProperty(AGENT, key).get("success", {}).get(key)


def crawl(server):
    """Seconds from the task's start to the finished crawl of every folder."""
    rpc = server.rpc
    tops = prop(rpc, "FoldersOf:")
    children = prop(rpc, "FoldersOf:" + tops.split(";")[0])
    rpc.setAgentProperty(AGENT, "TrollFolders", ";".join(r.replace("#false#", "#true#") for r in children.split(";")))
    start = time.monotonic()
    rpc.setAgentTaskState(AGENT, "troll", 1)
    while True:
        rpc.getStatus()
        if prop(rpc, "TrollComplete"):
            return time.monotonic() - start
        time.sleep(0.02)


def legend_fetch(raw, active):
    start = time.perf_counter()
    raw.call("setActiveNoun", active)
    part = raw.call("getFullLegendData")["success"]
    while part["HasMoreData"]:
        part = raw.call("getMoreLegendData", part["HasMoreData"])["success"]
    return (time.perf_counter() - start) * 1000


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def gathered(work, maildir):
    config = work / "config" / "orvane"
    config.mkdir(parents=True, exist_ok=True)
    (config / "mail-profiles.conf").write_text(f"[Bench]\ndefault = yes\nstore Bench = {maildir}\n")
    return dict(os.environ, XDG_CONFIG_HOME=str(work / "config"))


def crawl_and_fetch(work):
    maildir = work / "Maildir"
    subprocess.run([str(BUILD / "platform" / "mapi" / "bench" / "maildir_bench"), "--generate", str(maildir)],
                   check=True, stdout=subprocess.DEVNULL)
    count = sum(1 for p in maildir.rglob("*") if p.is_file() and p.parent.name in ("cur", "new"))
    env = gathered(work, maildir)
    # Fresh servers each round, the order alternating, so neither side always meets a cold page
    # cache or the busier moment of a shared machine; the last round's pair serves the fetches.
    rates = {"memory": [], "disk": []}
    servers = {}
    for round_ in range(CRAWL_ROUNDS):
        for name in ("memory", "disk") if round_ % 2 == 0 else ("disk", "memory"):
            if name in servers:
                servers[name].stop()
            servers[name] = Server(env=env) if name == "memory" else Server(data=work / f"data{round_}", env=env)
            rates[name].append(count / crawl(servers[name]))
    memory, disk = servers["memory"], servers["disk"]
    m, d = statistics.median(rates["memory"]), statistics.median(rates["disk"])
    print(f"crawl of {count} messages, median of {CRAWL_ROUNDS} alternated rounds: in memory {m:.0f} messages/s, "
          f"with the database on disk {d:.0f} messages/s, ratio {d / m:.2f} (at least 0.8); rounds: "
          + ", ".join(f"{a:.0f}/{b:.0f}" for a, b in zip(rates["disk"], rates["memory"])) + " (disk/memory)")

    # A gathered sender: the legend fetch of the same person on both servers, interleaved.
    person = {"Type": PERSON, "URL": "smtp:aliceexample@example.com", "Name": "Alice Example"}
    raws = {"memory": Raw(memory.port, memory.env), "disk": Raw(disk.port, disk.env)}
    times = {"memory": [], "disk": []}
    for _ in range(20):
        for name in times:
            legend_fetch(raws[name], person)
    for _ in range(ROUNDS):
        for name in times:
            times[name].append(legend_fetch(raws[name], person))
    sizes = raws["disk"].call("getFullLegendData")["success"]
    m, d = statistics.median(times["memory"]), statistics.median(times["disk"])
    print(f"legend fetch of a gathered person ({len(sizes['Messages'])} messages in the first part): "
          f"median in memory {m:.2f} ms, on disk {d:.2f} ms, change {100 * (d - m) / m:+.0f} %")
    memory.stop()
    disk.stop()

    starts = []
    for _ in range(5):
        again = Server(data=work / f"data{CRAWL_ROUNDS - 1}", env=env, mail="scripted")
        starts.append(again.startup)
        again.stop()
    print(f"start with {count} gathered messages to \"ready\": median {statistics.median(starts):.2f} s "
          f"(of {len(starts)})")


TARGET_MESSAGES = 228


def fill(port, first, last):
    raw = Raw(port)
    for n in range(first, last):
        sender = "target@example.com" if n < TARGET_MESSAGES else f"p{n % 997}@example.com"
        message = {"Type": MAIL, "URL": f"outlook:/{n:08X}", "Name": f"message {n}", "Topic": "t",
                   "Digest": "Some words of the message body, as the crawler keeps them." * 2}
        raw.call("addMailMessage", message, {"Type": PERSON, "URL": "mailto:" + sender, "Name": sender},
                 [{"Type": PERSON, "URL": "mailto:me@example.com", "Name": "Me"}],
                 [{"Type": FILE, "URL": f"outlook_file:/{n:08X}/a.txt", "Name": "a.txt"}] if n % 10 == 0 else [],
                 False)


def legend_at_scale(work):
    server = Server(data=work / "scale", mail="scripted")
    target = {"Type": PERSON, "URL": "mailto:target@example.com", "Name": "target"}
    held = 0
    for size in (1_000, 10_000, 100_000):
        # The target person sent the first 228 messages; the rest are other people's.
        workers = [threading.Thread(target=fill, args=(server.port, held + k * (size - held) // 4,
                                                       held + (k + 1) * (size - held) // 4))
                   for k in range(4)]
        for w in workers:
            w.start()
        for w in workers:
            w.join()
        held = size
        raw = Raw(server.port, server.env)
        for _ in range(20):
            legend_fetch(raw, target)
        times = [legend_fetch(raw, target) for _ in range(ROUNDS)]
        print(f"legend fetch of a person with {TARGET_MESSAGES} messages among {size} ({HEAP}): "
              f"median {statistics.median(times):.2f} ms, p95 {percentile(times, 0.95):.2f} ms")
    server.stop()


def main():
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        crawl_and_fetch(work)
        legend_at_scale(work)


if __name__ == "__main__":
    main()
