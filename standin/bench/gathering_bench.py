#!/usr/bin/env python3
"""A large mailbox through the data server as the system runs it: started by the launcher's
`startup` (the newest Java runtime register_java recorded, its class archive written by an earlier
start, the launcher's heap and collector, the store on disk, the crawler in libMailweir.so), each
figure beside its floor in the same run:

1. a cheap call (an agent property) every half second during the first gathering: median,
   95th percentile and worst, beside the same call on the idle server before it;
2. the gathering's first progress (the first status that counts its messages) after its start,
   asked for as the wizard's page asks (every 0.1 s until then), and its time estimate against
   the real remaining time when 10 % is done;
3. the server's resident memory at its peak while gathering (VmHWM), after it and 30 s after it,
   beside the idle server before it;
4. the processor time of the catch-up at the next start with nothing new and with 100 new
   messages, beside the processor time of the same server starting without a mail agent, and
   split: the crawl's own threads from their start, the runtime's compilers after "ready",
   and every thread's time after "ready" by its name (the legend's warm-up runs then too); and
   how many messages each read, as the crawl's log counts them by the hundred; and the server
   40 s after a start's catch-up beside an empty store's server as long after its start, with
   the legend's warm-up's processor time, and the owner's legend then, served first and again;
5. `notmuch new` indexing the same tree (when notmuch is installed), beside the gathering; the
   tree is read once before the gathering, so both find it in the page cache.

    standin/bench/gathering_bench.py [--kept-store DIR] [--removed N] [--without-notmuch] [--varied] [--gathering-only]
                                     [--with-writer] [BUILD_DIR] [MESSAGES] [MAILDIR]

MESSAGES defaults to 100000 (1.4 GB of mail written to a temporary folder); use a few
thousand while developing. With MAILDIR, the mailbox there is used, written first when it
does not exist, and kept: a rerun spares the writing (the 100 new messages are taken out
again at the end).

The gathering's server starts without a class archive, as the first server of a system does, and
its runtime writes one as it ends, which the catch-ups' servers map.

With --kept-store DIR (and MAILDIR), the server's folders after the gathering (its store, logs
and class archive) are kept in DIR; a later run with the same DIR starts from a copy of them and
measures only the catch-ups (1 and 2 of the figures above come from a run that gathers). Before
them, a start catches up 100 other new messages and ends, as a system's last session did: when the
kept archive was written for other jars (another build), the launcher removes it and that start's
runtime writes the archive the measured starts map. With
--removed N, a third catch-up follows with N of the inbox's messages gone while the server was
down: they are moved (renamed, never copied or edited: the mailboxes' files may be hard links
shared with other folders) into a folder of the bench's own beside MAILDIR, and moved back at the
end. A rename sets a file's change time, so the next run's earlier start reads those N again. With
--without-notmuch, 5 is left out (a run for the server's own figures). With --varied, a mailbox
written here is written by `generate_maildir --varied`: mail as varied as a person's. With
--gathering-only, 1 to 3 alone; with --with-writer, a writing call (an agent property set) every
second runs beside the cheap calls, as a window that stores what its owner does. Beside 1 the bench
prints the load over the gathering and the nice value each of the server's threads ran at.
"""
import http.client
import os
import re
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import xmlrpc.client

ROOT = pathlib.Path(__file__).resolve().parents[2]
ARGS = sys.argv[1:]
KEPT_STORE = None
if ARGS[:1] == ["--kept-store"]:
    KEPT_STORE = pathlib.Path(ARGS[1]).resolve()
    ARGS = ARGS[2:]
REMOVED = 0
if ARGS[:1] == ["--removed"]:
    REMOVED = int(ARGS[1])
    ARGS = ARGS[2:]
WITH_NOTMUCH = ARGS[:1] != ["--without-notmuch"]
if not WITH_NOTMUCH:
    ARGS = ARGS[1:]
# The mailbox's messages as varied as a person's (generate_maildir --varied).
VARIED = ["--varied"] if ARGS[:1] == ["--varied"] else []
ARGS = ARGS[len(VARIED):]
# The gathering's figures alone (1 to 3): no catch-ups, no notmuch.
GATHERING_ONLY = ARGS[:1] == ["--gathering-only"]
ARGS = ARGS[1:] if GATHERING_ONLY else ARGS
# A writing call (an agent property set) every second beside the cheap calls, as a window that
# stores what its owner does while the gathering runs.
WITH_WRITER = ARGS[:1] == ["--with-writer"]
ARGS = ARGS[1:] if WITH_WRITER else ARGS
WRITE_GAP = 1.0
sys.path.insert(0, str(ROOT / "standin" / "tests"))
import standin_support as support  # noqa: E402

BUILD = pathlib.Path(ARGS[0] if len(ARGS) > 0 else ROOT / "build" / "default").resolve()
MESSAGES = int(ARGS[1]) if len(ARGS) > 1 else 100_000
KEPT_MAILDIR = pathlib.Path(ARGS[2]).resolve() if len(ARGS) > 2 else None
NEW_MAIL_TAG = "bench"
EARLIER_MAIL_TAG = "earlier"
HOME = BUILD / "server-home"
GENERATE = BUILD / "platform" / "mapi" / "sample" / "generate_maildir"
AGENT = "agent:outlook"
READY = b"orvane-standin ready port="
ENDED = "orvane-standin: the mail crawl ended"
# The crawl's thread; the helpers it starts to read messages side by side take its name.
CRAWL_THREAD = "mail-troll"
# As the launcher starts the server.
JAVA_OPTIONS = ["-Xmx64m", "-Xms8m", "-XX:-ShrinkHeapInSteps", "-XX:+UseSerialGC"]
TICKS = os.sysconf("SC_CLK_TCK")
CALL_GAP = 0.5
# The memory a gathering took is given back within this long of its end.
AFTER_GATHERING = 30
# The server after a start is measured once this long has passed since its catch-up ended.
SETTLED_AFTER_START = 40
WARM_UP_THREAD = "standin-warm-up"
OWNER = "owner@large.example"
NEXT_PART = re.compile(rb"<name>HasMoreData</name><value><string>([^<]*)</string>")
FIRST_POLL = 0.1
POLL = 1.0
END_POLL = 0.05


class Server:
    """A stand-in run by the java on PATH with the launcher's heap and a data folder; its messages
    go to a file. For building stores: the figures come from LaunchedServer."""

    def __init__(self, data, env, mail="mailweir"):
        self.log_path = data.parent / f"{data.name}-{time.monotonic_ns()}.log"
        self.log_file = open(self.log_path, "wb")
        command = ["java", *JAVA_OPTIONS, f"-Djava.library.path={HOME / 'lib'}", "-jar",
                   str(HOME / "lib" / "orvane-standin.jar"), "--port=0", f"--mail={mail}", f"--data={data}"]
        self.env = env
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=self.log_file)
        self.pid = self.process.pid
        line = b""
        while READY not in line:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("the stand-in ended before it was ready: " + self.log_path.read_text())
        self.port = int(line.split(READY)[1].split()[0])
        self.rpc = support.proxy(f"http://127.0.0.1:{self.port}/XMLRPC/RPC", env).VovavAroziRPCInterface

    def log(self):
        return self.log_path.read_text(errors="replace")

    def cpu_seconds(self):
        fields = pathlib.Path(f"/proc/{self.pid}/stat").read_text().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS

    def rss_mib(self):
        for line in pathlib.Path(f"/proc/{self.pid}/status").read_text().splitlines():
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
        return 0.0

    def stop(self):
        self.rpc.shutdownVovavArozi(0)
        self.process.wait(timeout=120)
        self.log_file.close()


class LaunchedServer(Server):
    """The server as the system starts it: the built home's `startup -start`, so the newest Java
    runtime register_java recorded, with its class archive and the launcher's options, in the
    user folders of work (its store, logs and archive kept there from one start to the next).
    Without a mail profile in config it has no mail agent."""

    def __init__(self, work, config):
        self.user = support.UserFolders(str(work / "user"))
        runtime = work / "runtime"
        runtime.mkdir(mode=0o700, exist_ok=True)
        self.env = dict(self.user.env(), XDG_CONFIG_HOME=str(config), XDG_RUNTIME_DIR=str(runtime),
                        ORVANE_STANDIN_PORT="0")
        self.marker = f"XDG_DATA_HOME={self.env['XDG_DATA_HOME']}".encode()
        port_file = pathlib.Path(self.user.port_file)
        port_file.unlink(missing_ok=True)
        # As scripts/run.sh does before each start: the runtimes recorded where startup looks.
        subprocess.run([str(BUILD / "launcher" / "register_java")], env=self.env, check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run([str(HOME / "bin" / "startup"), "-start"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL)
        support.wait_until(lambda: port_file.exists() and port_file.read_text().endswith("\n"),
                           support.START_TIMEOUT, "the launched server's port")
        self.port = int(port_file.read_text())
        self.pid = self.server_pid()
        self.rpc = support.proxy(f"http://127.0.0.1:{self.port}/XMLRPC/RPC", self.env).VovavAroziRPCInterface

    def server_pid(self):
        for entry in pathlib.Path("/proc").iterdir():
            try:
                if entry.name.isdigit() and self.marker in (entry / "environ").read_bytes().split(b"\0") \
                        and (entry / "comm").read_text().strip() == "java":
                    return int(entry.name)
            except OSError:
                pass
        raise RuntimeError("no launched server process")

    def log(self):
        # Each start begins a log of its own (the last one kept beside it).
        return pathlib.Path(self.user.log_file).read_text(errors="replace")

    def runtime(self):
        return os.readlink(f"/proc/{self.pid}/exe")

    def stop(self):
        self.rpc.shutdownVovavArozi(0)
        support.wait_until(lambda: not os.path.exists(f"/proc/{self.pid}"), support.STOP_TIMEOUT,
                           "the launched server's end")


class Raw:
    """One keep-alive connection, as the window keeps one."""

    def __init__(self, port, env=None):
        self.connection = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
        self.headers = {"Content-Type": "text/xml", **support.secret_headers(port, env)}

    def call(self, method, *params):
        body = xmlrpc.client.dumps(params, "VovavAroziRPCInterface." + method, allow_none=False).encode()
        self.connection.request("POST", "/XMLRPC/RPC", body, self.headers)
        return xmlrpc.client.loads(self.connection.getresponse().read())[0][0]


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def summary(times):
    return (f"median {statistics.median(times):.1f} ms, p95 {percentile(times, 0.95):.1f} ms, "
            f"worst {max(times):.1f} ms ({len(times)} calls)")


def cheap_call(raw):
    start = time.perf_counter()
    raw.call("getAgentProperty", AGENT, "TrollComplete")
    return (time.perf_counter() - start) * 1000


def call_every_gap(port, env, stop, times):
    raw = Raw(port, env)
    while not stop.is_set():
        times.append(cheap_call(raw))
        stop.wait(CALL_GAP)


def write_every_gap(port, env, stop, times):
    raw = Raw(port, env)
    n = 0
    while not stop.is_set():
        n += 1
        start = time.perf_counter()
        raw.call("setAgentProperty", AGENT, "BenchNote", str(n))
        times.append((time.perf_counter() - start) * 1000)
        stop.wait(WRITE_GAP)


def prop(rpc, key):
    return rpc.getAgentProperty(AGENT, key).get("success", {}).get(key)


def troll_status(rpc):
    for status in rpc.getStatus().get("success", []):
        if status.get("TaskId") == "troll":
            return status
    return None


def start_gathering(rpc):
    tops = prop(rpc, "FoldersOf:")
    records = []
    pending = [r for r in tops.split(";") if r]
    # Every folder of the tree: the top ones and their children, depth first.
    while pending:
        record = pending.pop(0)
        records.append(record.replace("#false#", "#true#"))
        children = prop(rpc, "FoldersOf:" + record) or ""
        pending[0:0] = [r for r in children.split(";") if r]
    rpc.setAgentProperty(AGENT, "TrollFolders", ";".join(records))
    rpc.setAgentTaskState(AGENT, "troll", 1)


def read_through(maildir):
    """Every file of the tree read once, so that the gathering and `notmuch new` after it both find
    the mailbox in the page cache (otherwise the gathering alone pays for reading it from disk)."""
    for folder, _, files in os.walk(maildir):
        for name in files:
            with open(os.path.join(folder, name), "rb") as f:
                while f.read(1 << 20):
                    pass


def wizard_shows_end(rpc, start, next_poll):
    """When the gathering page, asking once a second, shows the end: the ended task is listed once
    more, and the page shows the completion at the first poll that finds the list empty."""
    while True:
        time.sleep(max(0.0, next_poll - (time.monotonic() - start)))
        now = time.monotonic() - start
        if troll_status(rpc) is None:
            return now
        next_poll = now + POLL


def gathering(work, config):
    server = LaunchedServer(work, config)
    print(f"the server runs {server.runtime()} (load {load()})")
    pid_rss_idle = server.rss_mib()
    idle_where = where_memory(server.pid)
    idle_runtime = runtime_memory(server.pid)
    env = server.env
    raw = Raw(server.port, env)
    for _ in range(10):
        cheap_call(raw)
    idle = []
    for _ in range(60):
        idle.append(cheap_call(raw))
        time.sleep(0.05)

    times = []
    stop = threading.Event()
    caller = threading.Thread(target=call_every_gap, args=(server.port, env, stop, times))
    writes = []
    writer = threading.Thread(target=write_every_gap, args=(server.port, env, stop, writes))
    start = time.monotonic()
    start_gathering(server.rpc)
    caller.start()
    if WITH_WRITER:
        writer.start()
    first_progress = None
    samples = []  # (seconds since start, current, maximum, estimate in seconds)
    # Where the memory lies at the peak: read again whenever the peak grows by a MiB or more.
    peak_where, peak_where_at, peak_second = "", 0.0, 0.0
    next_wizard_poll = 0.0
    # The nice value each thread ran at, by name, and the load over the gathering.
    nice = {}
    loads = []
    while True:
        now = time.monotonic() - start
        for name, values in thread_nice(server.pid).items():
            nice.setdefault(name, set()).update(values)
        loads.append(float(load()))
        if now >= next_wizard_poll:
            status = troll_status(server.rpc)
            if status and status["MaxItemCount"] > 0:
                if first_progress is None:
                    first_progress = now
                samples.append((now, status["CurItemCount"], status["MaxItemCount"],
                                status.get("TimeRemaining", 0)))
            # As the wizard's page asks: often until the first progress, then once a second.
            next_wizard_poll = now + (FIRST_POLL if first_progress is None else POLL)
        resident = server.rss_mib()
        if resident >= peak_where_at + 1:
            peak_where, peak_where_at, peak_second = where_memory(server.pid), resident, now
        if prop(server.rpc, "TrollComplete"):
            break
        # The end itself is watched closely: the wizard's once a second would round it up by as much.
        time.sleep(END_POLL)
    total_seconds = time.monotonic() - start
    gathered_load = load()
    # As the kernel keeps it: the idle server before was smaller, so the highest is the gathering's.
    peak = peak_mib(server.pid)
    after = server.rss_mib()
    stop.set()
    caller.join()
    if WITH_WRITER:
        writer.join()
    shown_seconds = wizard_shows_end(server.rpc, start, next_wizard_poll)
    time.sleep(max(0.0, AFTER_GATHERING - (time.monotonic() - start - total_seconds)))
    idle_after = server.rss_mib()
    after_where = where_memory(server.pid)

    print(f"gathering of {MESSAGES} messages: {total_seconds:.1f} s, {MESSAGES / total_seconds:.0f} messages/s "
          f"(load {gathered_load}); the gathering page, asking once a second, shows it done at {shown_seconds:.1f} s")
    print(f"cheap call during the gathering: {summary(times)}; idle floor: {summary(idle)}")
    if WITH_WRITER:
        print(f"the writing call beside them, every {WRITE_GAP:.0f} s: {summary(writes)}")
    print(f"load over the gathering: {min(loads):.1f} to {max(loads):.1f}, mean {statistics.mean(loads):.1f}")
    print("the threads' nice values while gathering: "
          + ", ".join(f"{name} {sorted(values)}" for name, values in sorted(nice.items())))
    print(f"first progress shown {first_progress:.2f} s after the start")
    tenth = next(((t, cur, mx, est) for t, cur, mx, est in samples if cur >= mx / 10), None)
    if tenth:
        real = total_seconds - tenth[0]
        print(f"estimate at {100 * tenth[1] / tenth[2]:.0f} % done: {tenth[3]} s shown, {real:.0f} s real "
              f"(ratio {tenth[3] / real:.2f})")
    print(f"server resident memory: peak {peak:.0f} MiB while gathering, {after:.0f} MiB after it, "
          f"{idle_after:.0f} MiB after {AFTER_GATHERING} s idle ({idle_after / pid_rss_idle:.2f} times the idle "
          f"floor); idle floor before gathering {pid_rss_idle:.0f} MiB")
    print(f"where it lies, idle before: {idle_where} MiB; at the peak ({peak_where_at:.0f} MiB, "
          f"{peak_second:.0f} s in): {peak_where} MiB; {AFTER_GATHERING} s after: {after_where} MiB")
    if "NativeMemoryTracking" in os.environ.get("JAVA_TOOL_OPTIONS", ""):
        print("the runtime's own, idle before:\n" + idle_runtime + f"\n{AFTER_GATHERING} s after:\n"
              + runtime_memory(server.pid))
    server.stop()


def profile_env(work, maildir):
    """The environment of a server whose one mail profile is the maildir."""
    config = work / "config" / "orvane"
    config.mkdir(parents=True)
    (config / "mail-profiles.conf").write_text(f"[Bench]\ndefault = yes\nstore Bench = {maildir}\n")
    return dict(os.environ, XDG_CONFIG_HOME=str(work / "config"))


def gathered_store(work, messages):
    """A data folder whose store holds a generated mailbox of that many messages, gathered whole."""
    maildir = work / "Maildir"
    print(subprocess.run([str(GENERATE), "--messages", str(messages), *VARIED, str(maildir)], check=True,
                         capture_output=True, text=True).stdout.strip(), flush=True)
    data = work / "data"
    server = Server(data, profile_env(work, maildir))
    start = time.monotonic()
    start_gathering(server.rpc)
    while not prop(server.rpc, "TrollComplete"):
        troll_status(server.rpc)
        time.sleep(0.5)
    print(f"gathered {messages} messages in {time.monotonic() - start:.0f} s", flush=True)
    server.stop()
    return data


def threads_now(pid):
    """Each of the process's threads now: its id, name and the fields of its stat after the name."""
    for task in pathlib.Path(f"/proc/{pid}/task").iterdir():
        try:
            name = (task / "comm").read_text().strip()
            fields = (task / "stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue  # ended meanwhile
        yield task.name, name, fields


def thread_cpu_seconds(pid):
    """The processor seconds of each of the process's threads, by thread id: (name, seconds)."""
    return {tid: (name, (int(fields[11]) + int(fields[12])) / TICKS) for tid, name, fields in threads_now(pid)}


def catch_up(work, config, label):
    """Processor seconds from "ready" to the catch-up's end, and the same for a server without
    the mail agent (no mail profile) over the same wall time; beside them, the processor seconds
    of each from its start to then (the mail agent's catch-up begins before the server is ready).
    The catch-up's own share: its threads' time before "ready", and after it the process's time
    less that of every other thread seen (looked at every few milliseconds, as a thread's time
    goes with it when it ends), so that of the crawl thread and of the short-lived helpers it
    starts to read messages; and apart, what the runtime's compilers spent after "ready" (the
    crawl's code compiled as it runs hot)."""
    server = LaunchedServer(work, config)
    ready_cpu = server.cpu_seconds()
    ready = time.monotonic()
    at_ready = thread_cpu_seconds(server.pid)
    seen = dict(at_ready)
    while ENDED not in server.log():
        seen.update(thread_cpu_seconds(server.pid))
        time.sleep(0.01)
    whole = server.cpu_seconds()
    seen.update(thread_cpu_seconds(server.pid))
    cpu = whole - ready_cpu
    wall = time.monotonic() - ready
    def after_ready(names):
        return sum(seconds - at_ready.get(tid, (name, 0.0))[1] for tid, (name, seconds) in seen.items()
                   if names(name))

    crawl_after = cpu - after_ready(lambda name: name != CRAWL_THREAD)
    crawl = crawl_after + sum(seconds for name, seconds in at_ready.values() if name == CRAWL_THREAD)
    compilers = after_ready(lambda name: name.startswith(("C1 Compiler", "C2 Compiler")))
    rss = server.rss_mib()
    peak = peak_mib(server.pid)
    # Where the time after "ready" went, by thread name (the crawl's helpers take its name).
    by_name = {}
    for tid, (name, seconds) in seen.items():
        by_name[name] = by_name.get(name, 0.0) + seconds - at_ready.get(tid, (name, 0.0))[1]
    threads = ", ".join(f"{name} {seconds:.2f} s" for name, seconds in sorted(by_name.items(), key=lambda kv: -kv[1])
                        if seconds >= 0.005)
    # The crawl logs each hundredth message it reads: more than it should read means the files
    # changed under the bench (a link made or removed elsewhere changes a file's change time).
    read = max((int(n) for n in re.findall(r"(\d+) Emails trolled", server.log())), default=0)
    server.stop()
    floor = LaunchedServer(work, work / "no-mail")
    floor_start = floor.cpu_seconds()
    time.sleep(wall)
    floor_whole = floor.cpu_seconds()
    floor_cpu = floor_whole - floor_start
    floor.stop()
    print(f"catch-up with {label}: {cpu:.2f} s processor time in {wall:.2f} s, resident {rss:.0f} MiB (peak {peak:.0f} MiB); "
          f"floor (the server without mail over as long) {floor_cpu:.2f} s; from the start of each: "
          f"{whole:.2f} s, floor {floor_whole:.2f} s; the crawl's own threads {crawl:.2f} s ({crawl_after:.2f} s "
          f"after ready), the compilers after ready {compilers:.2f} s; messages read: {read} to {read + 99} "
          f"(load {load()}); after ready by thread: {threads}")


def thread_nice(pid):
    """The nice value of each of the process's threads now, as {name: {values}}."""
    seen = {}
    for _, name, fields in threads_now(pid):
        seen.setdefault(name, set()).add(int(fields[16]))
    return seen


def peak_mib(pid):
    """The process's highest resident memory so far."""
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) / 1024
    return 0.0


def notmuch_new(maildir, work):
    """`notmuch new` indexing the same tree into a database of its own, beside the gathering."""
    if shutil.which("notmuch") is None:
        print("notmuch new: not installed")
        return
    database = work / "notmuch"
    database.mkdir()
    config = work / "notmuch-config"
    config.write_text(f"[database]\npath={database}\nmail_root={maildir}\n[new]\ntags=\n"
                      "[maildir]\nsynchronize_flags=false\n")
    start = time.monotonic()
    subprocess.run(["notmuch", "new", "--quiet"], env=dict(os.environ, NOTMUCH_CONFIG=str(config)), check=True,
                   stdout=subprocess.DEVNULL)
    seconds = time.monotonic() - start
    shutil.rmtree(database, ignore_errors=True)
    print(f"notmuch new on the same tree: {seconds:.1f} s, {MESSAGES / seconds:.0f} messages/s (load {load()})")


def load():
    return open("/proc/loadavg").read().split()[0]


ARENA_BYTES = 64 << 20
# With the launcher's heap limit of 64 MiB and compressed references, the runtime places the
# heap so that it ends at 4 GiB.
JAVA_HEAP = ((4 << 30) - (64 << 20), 4 << 30)


def runtime_memory(pid):
    """The runtime's summary of its own native memory, when it tracks it (JAVA_TOOL_OPTIONS with
    -XX:NativeMemoryTracking=summary): committed memory by what the runtime holds it for."""
    if "NativeMemoryTracking" not in os.environ.get("JAVA_TOOL_OPTIONS", ""):
        return ""
    text = subprocess.run(["jcmd", str(pid), "VM.native_memory", "summary"], capture_output=True,
                          text=True).stdout
    return "\n".join(line for line in text.splitlines() if "committed=" in line and line.lstrip().startswith("-")
                     or line.startswith("Total"))


def where_memory(pid):
    """The process's resident memory by where it lies, in MiB: files mapped (code, the class
    archives), the Java heap, the C library's main heap and its other arenas (each a 64 MiB-aligned
    block whose first mapping starts at its base), and the rest of the anonymous memory (the
    runtime's own: class space, compiled code, thread stacks; and blocks too large for the arenas)."""
    mappings = []
    for line in pathlib.Path(f"/proc/{pid}/smaps").read_text().splitlines():
        head = re.match(r"([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ (\d+)\s*(.*)", line)
        if head:
            mappings.append([int(head[1], 16), int(head[2], 16), int(head[3]), head[4], 0])
        elif line.startswith("Rss:"):
            mappings[-1][4] = int(line.split()[1])
    anonymous_starts = {start for start, _, inode, name, _ in mappings if not inode and not name}
    places = {}
    for start, end, inode, name, rss in mappings:
        if inode or name.startswith("/"):
            place = "files"
        elif name == "[heap]":
            place = "C main heap"
        elif name:
            place = "other"
        elif JAVA_HEAP[0] <= start and end <= JAVA_HEAP[1]:
            place = "Java heap"
        elif start - start % ARENA_BYTES in anonymous_starts and end - (start - start % ARENA_BYTES) <= ARENA_BYTES:
            place = "C arenas"
        else:
            place = "runtime and large blocks"
        places[place] = places.get(place, 0) + rss
    return ", ".join(f"{k} {v / 1024:.1f}" for k, v in sorted(places.items(), key=lambda kv: -kv[1]))


def take_out_new_mail(maildir, tag=NEW_MAIL_TAG):
    for sub in ("new", "cur"):
        for message in (maildir / sub).glob(f"*.{tag}*"):
            message.unlink()


def aside_folder(maildir):
    return maildir.parent / f"{maildir.name}-removed-by-bench"


def put_aside(maildir, count):
    """Moves count of the inbox's messages (the first by name, none of the bench's new mail) out of
    the tree, as if deleted; renamed within the file system, so each file stays the one it was."""
    aside = aside_folder(maildir)
    (aside / "cur").mkdir(parents=True, exist_ok=True)
    taken = sorted(p for p in (maildir / "cur").iterdir() if NEW_MAIL_TAG not in p.name)[:count]
    for message in taken:
        message.rename(aside / "cur" / message.name)


def put_back(maildir):
    aside = aside_folder(maildir)
    if not aside.exists():
        return
    for message in (aside / "cur").iterdir():
        message.rename(maildir / "cur" / message.name)
    (aside / "cur").rmdir()
    aside.rmdir()


def settled_after_start(work, config):
    """The server 40 s after a start's catch-up ended, when the legend's warm-up has run and given
    back what it took, beside a server over an empty store as long after its start: resident memory
    of each, and the warm-up thread's processor time (looked at every few milliseconds, as a
    thread's time goes with it when it ends)."""
    def settled(server, wait_for_catch_up):
        while wait_for_catch_up and ENDED not in server.log():
            time.sleep(0.05)
        seen = {}
        until = time.monotonic() + SETTLED_AFTER_START
        while time.monotonic() < until:
            seen.update(thread_cpu_seconds(server.pid))
            time.sleep(0.01)
        warm_up = sum(seconds for name, seconds in seen.values() if name == WARM_UP_THREAD)
        rss, peak = server.rss_mib(), peak_mib(server.pid)
        # The owner's legend then, the first this server serves, and once more, warm.
        legends = (legend_seconds(server.port, server.env), legend_seconds(server.port, server.env)) \
            if wait_for_catch_up else (0.0, 0.0)
        server.stop()
        return rss, peak, warm_up, legends

    rss, peak, warm_up, (first, warm) = settled(LaunchedServer(work, config), True)
    empty = work / "empty"
    empty.mkdir()
    empty_rss, empty_peak, _, _ = settled(LaunchedServer(empty, work / "no-mail"), False)
    print(f"{SETTLED_AFTER_START} s after a start's catch-up: resident {rss:.0f} MiB (peak {peak:.0f} MiB), "
          f"{rss / empty_rss:.2f} times an empty store's server as long after its start ({empty_rss:.0f} MiB, "
          f"peak {empty_peak:.0f} MiB); the legend's warm-up took {warm_up:.2f} s of processor time; the owner's "
          f"legend then, every part, no window: {first:.2f} s, again {warm:.2f} s ({first / warm:.2f} times) "
          f"(load {load()})")


def legend_seconds(port, env):
    """The owner's whole legend over one kept connection, each answer read but not parsed (the request
    for the next part picked out of it), so that the client's own cost stays out of the figure."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
    headers = {"Content-Type": "text/xml", **support.secret_headers(port, env)}

    def call(method, *params):
        body = xmlrpc.client.dumps(params, "VovavAroziRPCInterface." + method).encode()
        connection.request("POST", "/XMLRPC/RPC", body, headers)
        return connection.getresponse().read()

    call("setActiveNoun", {"Type": support.MAIL, "Name": OWNER})
    start = time.monotonic()
    answer = call("getFullLegendData")
    while (more := NEXT_PART.search(answer)) and more.group(1):
        answer = call("getMoreLegendData", more.group(1).decode())
    seconds = time.monotonic() - start
    connection.close()
    return seconds


def earlier_start(work, config, maildir):
    """A start that catches up new mail and ends, as a system's last session did: its runtime
    writes the class archive the measured starts map when the kept one was written for other
    jars (the launcher then removes it), with the classes a session's storing of mail loads. Its
    messages stay until the bench ends: taking them out would make the next catch-up store their
    removal."""
    subprocess.run([str(GENERATE), "--new-mail", "100", EARLIER_MAIL_TAG, str(maildir)], check=True)
    # The folder the mail came into is listed once more at the start after: its look came so soon
    # after the mail that it is not trusted. That start is not the one measured with nothing new.
    for _ in range(2):
        server = LaunchedServer(work, config)
        while ENDED not in server.log():
            time.sleep(0.05)
        server.stop()


def main():
    if KEPT_STORE and not KEPT_MAILDIR:
        sys.exit("--kept-store needs the MAILDIR its store was gathered from")
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        maildir = KEPT_MAILDIR or work / "Maildir"
        if maildir.exists():
            put_back(maildir)
            take_out_new_mail(maildir)
            take_out_new_mail(maildir, EARLIER_MAIL_TAG)
            print(f"the mailbox in {maildir}")
        else:
            print(subprocess.run([str(GENERATE), "--messages", str(MESSAGES), *VARIED, str(maildir)], check=True,
                                 capture_output=True, text=True).stdout.strip())
        profile_env(work, maildir)
        config = work / "config"
        (work / "no-mail").mkdir()
        gathered = not (KEPT_STORE and (KEPT_STORE / "user").exists())
        if not gathered:
            shutil.copytree(KEPT_STORE / "user", work / "user", symlinks=True)
            print(f"the gathered store kept in {KEPT_STORE}: the catch-ups alone")
        else:
            # As on a system's first run: the server that gathers starts with no class archive,
            # and its runtime writes one as it ends, for the later starts.
            read_through(maildir)
            gathering(work, config)
            if GATHERING_ONLY:
                return
            if KEPT_STORE:
                shutil.copytree(work / "user", KEPT_STORE / "user", symlinks=True)
        try:
            if not gathered:
                earlier_start(work, config, maildir)
            catch_up(work, config, "nothing new")
            subprocess.run([str(GENERATE), "--new-mail", "100", NEW_MAIL_TAG, str(maildir)], check=True)
            catch_up(work, config, "100 new messages")
            if REMOVED:
                put_aside(maildir, REMOVED)
                catch_up(work, config, f"{REMOVED} messages removed from the inbox")
            settled_after_start(work, config)
        finally:
            put_back(maildir)
            take_out_new_mail(maildir)
            take_out_new_mail(maildir, EARLIER_MAIL_TAG)
        if gathered and WITH_NOTMUCH:
            notmuch_new(maildir, work)


if __name__ == "__main__":
    main()
