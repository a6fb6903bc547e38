#!/usr/bin/env python3
"""A large mailbox through the data server as the system runs it (database on disk, the
launcher's 64 MiB heap and collector, the crawler in libMailweir.so), each figure beside its floor in the
same run:

1. a cheap call (an agent property) every half second during the first gathering: median,
   95th percentile and worst, beside the same call on the idle server before it;
2. the gathering's first progress (the first status that counts its messages) after its start,
   and its time estimate against the real remaining time when 10 % is done;
3. the server's resident memory at its peak while gathering, after it and after 10 s idle,
   beside the idle server before it;
4. the processor time of the catch-up at the next start with nothing new and with 100 new
   messages, beside the processor time of the same server starting without a mail agent.

    standin/bench/gathering_bench.py [BUILD_DIR] [MESSAGES] [MAILDIR]

MESSAGES defaults to 100000 (1.4 GB of mail written to a temporary folder); use a few
thousand while developing. With MAILDIR, the mailbox there is used, written first when it
does not exist, and kept: a rerun spares the writing (the 100 new messages are taken out
again at the end).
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
sys.path.insert(0, str(ROOT / "standin" / "tests"))
import standin_support as support  # noqa: E402

BUILD = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "default").resolve()
MESSAGES = int(sys.argv[2]) if len(sys.argv) > 2 else 100_000
KEPT_MAILDIR = pathlib.Path(sys.argv[3]).resolve() if len(sys.argv) > 3 else None
NEW_MAIL_TAG = "bench"
HOME = BUILD / "server-home"
GENERATE = BUILD / "platform" / "mapi" / "sample" / "generate_maildir"
AGENT = "agent:outlook"
READY = b"orvane-standin ready port="
ENDED = "orvane-standin: the mail crawl ended"
# As the launcher starts the server.
JAVA_OPTIONS = ["-Xmx64m", "-Xms8m", "-XX:-ShrinkHeapInSteps", "-XX:+UseSerialGC"]
TICKS = os.sysconf("SC_CLK_TCK")
CALL_GAP = 0.5
FIRST_POLL = 0.1
POLL = 1.0


class Server:
    """A stand-in with the launcher's heap and a data folder; its messages go to a file."""

    def __init__(self, data, env, mail="mailweir"):
        self.log_path = data.parent / f"{data.name}-{time.monotonic_ns()}.log"
        self.log_file = open(self.log_path, "wb")
        command = ["java", *JAVA_OPTIONS, f"-Djava.library.path={HOME / 'lib'}", "-jar",
                   str(HOME / "lib" / "orvane-standin.jar"), "--port=0", f"--mail={mail}", f"--data={data}"]
        self.env = env
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=self.log_file)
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
        fields = pathlib.Path(f"/proc/{self.process.pid}/stat").read_text().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS

    def rss_mib(self):
        for line in pathlib.Path(f"/proc/{self.process.pid}/status").read_text().splitlines():
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
        return 0.0

    def stop(self):
        self.rpc.shutdownVovavArozi(0)
        self.process.wait(timeout=120)
        self.log_file.close()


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


def gathering(work, maildir, env):
    data = work / "data"
    server = Server(data, env)
    pid_rss_idle = server.rss_mib()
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
    start = time.monotonic()
    start_gathering(server.rpc)
    caller.start()
    first_progress = None
    samples = []  # (seconds since start, current, maximum, estimate in seconds)
    peak = 0.0
    while True:
        status = troll_status(server.rpc)
        now = time.monotonic() - start
        peak = max(peak, server.rss_mib())
        if status and status["MaxItemCount"] > 0:
            if first_progress is None:
                first_progress = now
            samples.append((now, status["CurItemCount"], status["MaxItemCount"], status.get("TimeRemaining", 0)))
        if prop(server.rpc, "TrollComplete"):
            break
        # As the wizard's page asks: often until the first progress, then once a second.
        time.sleep(FIRST_POLL if first_progress is None else POLL)
    total_seconds = time.monotonic() - start
    stop.set()
    caller.join()
    after = server.rss_mib()
    time.sleep(10)
    idle_after = server.rss_mib()

    print(f"gathering of {MESSAGES} messages: {total_seconds:.1f} s, {MESSAGES / total_seconds:.0f} messages/s")
    print(f"cheap call during the gathering: {summary(times)}; idle floor: {summary(idle)}")
    print(f"first progress shown {first_progress:.2f} s after the start")
    tenth = next(((t, cur, mx, est) for t, cur, mx, est in samples if cur >= mx / 10), None)
    if tenth:
        real = total_seconds - tenth[0]
        print(f"estimate at {100 * tenth[1] / tenth[2]:.0f} % done: {tenth[3]} s shown, {real:.0f} s real "
              f"(ratio {tenth[3] / real:.2f})")
    print(f"server resident memory: peak {peak:.0f} MiB while gathering, {after:.0f} MiB after it, "
          f"{idle_after:.0f} MiB after 10 s idle; idle floor before gathering {pid_rss_idle:.0f} MiB")
    server.stop()
    return data


def profile_env(work, maildir):
    """The environment of a server whose one mail profile is the maildir."""
    config = work / "config" / "orvane"
    config.mkdir(parents=True)
    (config / "mail-profiles.conf").write_text(f"[Bench]\ndefault = yes\nstore Bench = {maildir}\n")
    return dict(os.environ, XDG_CONFIG_HOME=str(work / "config"))


def gathered_store(work, messages):
    """A data folder whose store holds a generated mailbox of that many messages, gathered whole."""
    maildir = work / "Maildir"
    print(subprocess.run([str(GENERATE), "--messages", str(messages), str(maildir)], check=True,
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


def catch_up(data, env, label):
    """Processor seconds from "ready" to the catch-up's end, and the same for a server without
    the mail agent over the same wall time."""
    server = Server(data, env)
    ready_cpu = server.cpu_seconds()
    ready = time.monotonic()
    while ENDED not in server.log():
        time.sleep(0.05)
    cpu = server.cpu_seconds() - ready_cpu
    wall = time.monotonic() - ready
    rss = server.rss_mib()
    server.stop()
    floor = Server(data, env, mail="scripted")
    floor_cpu = floor.cpu_seconds()
    time.sleep(wall)
    floor_cpu = floor.cpu_seconds() - floor_cpu
    floor.stop()
    print(f"catch-up with {label}: {cpu:.2f} s processor time in {wall:.2f} s, resident {rss:.0f} MiB; "
          f"floor (the server without mail over as long) {floor_cpu:.2f} s")


def take_out_new_mail(maildir):
    for sub in ("new", "cur"):
        for message in (maildir / sub).glob(f"*.{NEW_MAIL_TAG}*"):
            message.unlink()


def main():
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        maildir = KEPT_MAILDIR or work / "Maildir"
        if maildir.exists():
            take_out_new_mail(maildir)
            print(f"the mailbox in {maildir}")
        else:
            print(subprocess.run([str(GENERATE), "--messages", str(MESSAGES), str(maildir)], check=True,
                                 capture_output=True, text=True).stdout.strip())
        env = profile_env(work, maildir)
        data = gathering(work, maildir, env)
        catch_up(data, env, "nothing new")
        subprocess.run([str(GENERATE), "--new-mail", "100", NEW_MAIL_TAG, str(maildir)], check=True)
        try:
            catch_up(data, env, "100 new messages")
        finally:
            take_out_new_mail(maildir)


if __name__ == "__main__":
    main()
