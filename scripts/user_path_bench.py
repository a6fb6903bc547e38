#!/usr/bin/env python3
"""The big legend as a user gets it: the real `orvane` started as scripts/run.sh starts it on a
built tree, on its own Xvfb with openbox, over a store that gathered a generated mailbox; the mailbox owner's address typed
into the combo box and Return pressed (XTEST), and the display read back until the message
list shows its first rows and until nothing on it changes any more. Beside it in the same run:
every part of the same legend fetched with no window (one kept connection, as the window's), twice:
first from a data server started as the system's is over a copy of the same store, once its
catch-up ended, so that it serves the legend for the first time as the window's server does (the
ratio is taken against this one), then again from the window's server after the window (warm);
and `notmuch new` on the same tree against the gathering of the data server.

    scripts/user_path_bench.py [--build BUILD_DIR] [--data FOLDER] [--runs N] [--shots FOLDER] [--heaps FOLDER] [--varied] MESSAGES...

FOLDER (default /work/bench-data) keeps each mailbox (mail-N, written by generate_maildir when
missing) and its gathered store (store-N), so that a rerun spares both; with --varied the mailbox is
`generate_maildir --varied`'s, mail as varied as a person's (mail-N-varied, store-N-varied). Prints one line per run
and figure, each with the load average of its minute.
"""
import argparse
import ctypes
import ctypes.util
import http.client
import os
import pathlib
import re
import shutil
import shlex
import signal
import struct
import subprocess
import sys
import tempfile
import time
import xmlrpc.client
import zlib

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "standin" / "tests"))
import standin_support as support  # noqa: E402

OWNER = "owner@large.example"
# A sender of the generated mailbox, whose short legend is shown between the owner's two.
OTHER = "person1@large.example"
AGENT = "agent:outlook"
SCREEN = (1280, 800)
# Where the frame's parts lie below its client area's top, in pixels.
TOOLBAR_MIDDLE = 38
LIST_TOP = 80
# The display is still for this long after the last change: the legend settled.
QUIET = 3.0
PATIENCE = 600.0


def load():
    return open("/proc/loadavg").read().split()[0]


class Display:
    """A client of the X display through Xlib: the pixels of a rectangle of the screen, and keys
    pressed through XTEST, as a person's keyboard presses them."""

    class Image(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                    ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int)]

    def __init__(self, name):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xtest = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(Display.Image)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x.XOpenDisplay(name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open the display {name}")
        self.root = self.x.XDefaultRootWindow(self.display)

    def pixels(self, rect):
        """A checksum of the rectangle's pixels as the X server has them now."""
        x, y, w, h = rect
        image = self.x.XGetImage(self.display, self.root, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise RuntimeError("XGetImage failed")
        data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * h)
        self.x.XFree(image.contents.data)
        self.x.XFree(image)
        return zlib.crc32(data)

    def save_png(self, path):
        """The whole screen as a PNG file."""
        w, h = SCREEN
        image = self.x.XGetImage(self.display, self.root, 0, 0, w, h, 0xFFFFFFFF, 2)
        data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * h)
        stride = image.contents.bytes_per_line
        self.x.XFree(image.contents.data)
        self.x.XFree(image)
        # Little-endian 32-bit pixels: blue, green, red, unused.
        rows = b"".join(b"\0" + bytes(b for i in range(w) for b in (data[y * stride + 4 * i + 2],
                                                                       data[y * stride + 4 * i + 1],
                                                                       data[y * stride + 4 * i]))
                        for y in range(h))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        pathlib.Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                                       + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))

    def press(self, keysym):
        code = self.x.XKeysymToKeycode(self.display, keysym)
        self.xtest.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtest.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x.XSync(self.display, 0)

    def close(self):
        self.x.XCloseDisplay(self.display)


class Desktop:
    """Xvfb with a cookie of its own and openbox, as scripts/run.sh starts them without a display."""

    def __init__(self, folder):
        self.auth = folder / "Xauthority"
        cookie = os.urandom(16).hex()
        subprocess.run(["xauth", "-q", "-f", str(self.auth), "add", ":0", "MIT-MAGIC-COOKIE-1", cookie], check=True)
        # Another server's socket may be left over under the numbers -displayfd would pick first,
        # so the number is one with neither a socket nor a lock.
        number = next(n for n in range(100, 1000) if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                      and not os.path.exists(f"/tmp/.X{n}-lock"))
        self.xvfb = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
                                      "-nolisten", "tcp", "-auth", str(self.auth)],
                                     stderr=subprocess.DEVNULL, start_new_session=True)
        deadline = time.monotonic() + 30
        while not os.path.exists(f"/tmp/.X11-unix/X{number}") and self.xvfb.poll() is None:
            if time.monotonic() > deadline:
                break
            time.sleep(0.05)
        self.name = f":{number}"
        subprocess.run(["xauth", "-q", "-f", str(self.auth), "add", self.name, "MIT-MAGIC-COOKIE-1", cookie],
                       check=True)
        self.env = dict(os.environ, DISPLAY=self.name, XAUTHORITY=str(self.auth))
        self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, check=True, capture_output=True,
                              text=True).stdout.strip()

    def geometry(self, window):
        """The window's client area on the screen: x, y, width, height (xwininfo's absolute
        place; xdotool's counts the window manager's frame twice)."""
        info = subprocess.run(["xwininfo", "-id", window], env=self.env, check=True, capture_output=True,
                              text=True).stdout
        fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
        return tuple(int(fields[k].strip()) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width",
                                                       "Height"))

    def close(self):
        for process in (self.wm, self.xvfb):
            process.terminate()
            process.wait(timeout=30)


def kib_field_mib(path, field):
    """A field in kB of a /proc file in MiB; 0 when the process has gone."""
    try:
        for line in pathlib.Path(path).read_text().splitlines():
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0.0


def rss_mib(pid):
    return kib_field_mib(f"/proc/{pid}/status", "VmRSS")


def anonymous_mib(pid):
    """The process's resident memory that no file backs (its heaps, stacks and the like); the rest
    of it are files mapped (libraries, fonts)."""
    return kib_field_mib(f"/proc/{pid}/smaps_rollup", "Anonymous")


def status_mib(pid):
    """The resident memory by its kind as /proc/PID/status splits it, in MiB: no file behind it
    (heaps, stacks), files mapped (libraries, fonts), shared memory (images shared with the X
    server)."""
    return {field: kib_field_mib(f"/proc/{pid}/status", field) for field in ("RssAnon", "RssFile", "RssShmem")}


def mappings_mib(pid):
    """The resident memory of each file mapped (by its name), of the main heap and the stack, and of
    the rest of the anonymous memory as one (the threads' heaps and stacks), in MiB."""
    sizes = {}
    name = None
    try:
        for line in pathlib.Path(f"/proc/{pid}/smaps").read_text().splitlines():
            head = line.split()
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                name = "anonymous" if len(head) < 6 else pathlib.Path(head[5]).name if head[5].startswith("/") \
                    else head[5]
            elif head and head[0] == "Rss:":
                sizes[name] = sizes.get(name, 0) + int(head[1]) / 1024
    except OSError:
        pass
    return sizes


def largest(sizes, than=None, count=5):
    """The count mappings that hold the most (or, given than, grew the most over it), in text."""
    grown = {name: mib - (than or {}).get(name, 0) for name, mib in sizes.items()}
    return ", ".join(f"{name} {mib:+.1f}" if than else f"{name} {mib:.1f}"
                     for mib, name in sorted(((mib, name) for name, mib in grown.items()), reverse=True)[:count])


def heap_info(pid, path):
    """The C library's account of its heaps in the running program (malloc_info's XML, one <heap>
    an arena: its free blocks by size, what it holds from the system), written to path through gdb."""
    subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx",
                    "-ex", f'call (int)malloc_info(0, (void*)fopen("{path}", "w"))', "-ex", "call (int)fflush(0)"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False, timeout=120)


def reset_peak(pid):
    """Starts the kernel's count of the process's highest resident memory (VmHWM) over from now."""
    pathlib.Path(f"/proc/{pid}/clear_refs").write_text("5")


def peak_mib(pid):
    """The process's highest resident memory since its start or the last reset_peak, as the kernel
    keeps it: a sample between two screen reads would miss a peak that lasts less."""
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) / 1024
    return 0.0


def cpu_seconds(pid):
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def pid_of(program):
    for entry in pathlib.Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                if os.readlink(entry / "exe") == str(program):
                    return int(entry.name)
            except OSError:
                pass
    return None


class Fetch:
    """The legend's parts over one kept connection to the system's data server, with no window:
    each answer read whole but not parsed (the request text for the next part picked out of it),
    so that the client's own cost stays out of the figure."""

    NEXT_PART = re.compile(rb"<name>HasMoreData</name><value><string>([^<]*)</string>")
    NOUN = b"<name>HowRelated.tmp</name>"

    def __init__(self, port, env):
        self.connection = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
        self.headers = {"Content-Type": "text/xml", **support.secret_headers(port, env)}

    def call(self, method, *params):
        body = xmlrpc.client.dumps(params, "VovavAroziRPCInterface." + method).encode()
        self.connection.request("POST", "/XMLRPC/RPC", body, self.headers)
        return self.connection.getresponse().read()

    def legend(self):
        start = time.monotonic()
        answer = self.call("getFullLegendData")
        first = time.monotonic() - start
        nouns = answer.count(self.NOUN)
        parts = 1
        while (next_part := self.NEXT_PART.search(answer)) and next_part.group(1):
            answer = self.call("getMoreLegendData", next_part.group(1).decode())
            nouns += answer.count(self.NOUN)
            parts += 1
        return first, time.monotonic() - start, nouns, parts


def notmuch_new(maildir, folder):
    """Seconds of `notmuch new` indexing the tree into a database of its own, or None without it."""
    if shutil.which("notmuch") is None:
        return None
    database = folder / "notmuch"
    shutil.rmtree(database, ignore_errors=True)
    database.mkdir()
    config = folder / "notmuch-config"
    config.write_text(f"[database]\npath={database}\nmail_root={maildir}\n[new]\ntags=\n"
                      "[maildir]\nsynchronize_flags=false\n")
    env = dict(os.environ, NOTMUCH_CONFIG=str(config))
    start = time.monotonic()
    subprocess.run(["notmuch", "new", "--quiet"], env=env, check=True, stdout=subprocess.DEVNULL)
    seconds = time.monotonic() - start
    shutil.rmtree(database, ignore_errors=True)
    return seconds


class Bench:
    def __init__(self, build, data, shots=None, under=(), varied=False, heaps=None):
        self.build = build
        self.heaps = heaps
        self.varied = ["--varied"] if varied else []
        self.suffix = "-varied" if varied else ""
        self.under = list(under)
        self.data = data
        self.shots = shots
        # The gathering bench reads its build folder from the command line.
        sys.argv = [sys.argv[0], str(build)]
        sys.path.insert(0, str(ROOT / "standin" / "bench"))
        import gathering_bench
        self.gathering = gathering_bench

    def mailbox(self, messages):
        maildir = self.data / f"mail-{messages}{self.suffix}"
        if not maildir.exists():
            print(subprocess.run([str(self.build / "platform/mapi/sample/generate_maildir"), "--messages",
                                  str(messages), *self.varied, str(maildir)], check=True, capture_output=True,
                                 text=True).stdout.strip(), flush=True)
        return maildir

    def store(self, messages, maildir):
        """The gathered store of the mailbox; gathered now when there is none, with the gathering's
        time beside `notmuch new` on the same tree."""
        folder = self.data / f"store-{messages}{self.suffix}"
        if (folder / "data" / "orvane.db").exists():
            return folder / "data"
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        env = self.gathering.profile_env(folder, maildir)
        server = self.gathering.Server(folder / "data", env)
        start = time.monotonic()
        self.gathering.start_gathering(server.rpc)
        while not self.gathering.prop(server.rpc, "TrollComplete"):
            time.sleep(0.5)
        seconds = time.monotonic() - start
        gathered_load = load()
        server.rpc.setPersistentAgentProperty(AGENT, "SetupCompletedSuccessfully", True)
        server.stop()
        notmuch = notmuch_new(maildir, folder)
        line = f"gathering of {messages}: {seconds:.1f} s, {messages / seconds:.0f} messages/s (load {gathered_load})"
        if notmuch is not None:
            line += f"; notmuch new: {notmuch:.1f} s, {messages / notmuch:.0f} messages/s (load {load()})"
        print(line, flush=True)
        return folder / "data"

    @staticmethod
    def user_folders(work, store, maildir):
        """A user's folders in work with the mail profile of maildir and a copy of the store."""
        user = support.UserFolders(str(work / "user"))
        config = work / "user" / "config"
        (config / "orvane").mkdir(parents=True, mode=0o700)
        (config / "orvane" / "mail-profiles.conf").write_text(
            f"[Bench]\ndefault = yes\nstore Bench = {maildir}\n")
        os.makedirs(user.data, mode=0o700)
        for name in os.listdir(store):
            if name.startswith("orvane.db"):
                shutil.copy2(store / name, pathlib.Path(user.data) / name)
        return user, config

    def cold_fetch(self, store, maildir):
        """The legend fetched with no window from a server that has not served it yet, after its
        catch-up, as the window's server is when the name is typed."""
        with tempfile.TemporaryDirectory(dir=self.data, prefix="cold-") as work:
            work = pathlib.Path(work)
            self.user_folders(work, store, maildir)
            server = self.gathering.LaunchedServer(work, work / "user" / "config")
            try:
                deadline = time.monotonic() + PATIENCE
                while "the mail crawl ended" not in server.log():
                    if time.monotonic() > deadline:
                        raise RuntimeError("the data server did not catch up")
                    time.sleep(0.2)
                fetch = Fetch(server.port, server.env)
                # As the window asks when the name is typed; its answer is not timed.
                fetch.call("setActiveNoun", {"Type": support.MAIL, "Name": OWNER})
                return fetch.legend()
            finally:
                server.stop()

    def run(self, messages, store, maildir):
        cold = self.cold_fetch(store, maildir)
        with tempfile.TemporaryDirectory(dir=self.data, prefix="user-") as work:
            work = pathlib.Path(work)
            user, config = self.user_folders(work, store, maildir)
            env = user.env()
            env["XDG_CONFIG_HOME"] = str(config)
            desktop, display = self.desktop(work)
            env.update(desktop.env)
            # The program's own runtime folder (its single-instance lock, the helpers' sockets):
            # without one it takes the home folder's, where another engineer's run of this bench
            # on the same machine finds it taken and the program hands over to that one.
            runtime = work / "runtime"
            runtime.mkdir(mode=0o700)
            env["XDG_RUNTIME_DIR"] = str(runtime)
            # As scripts/run.sh starts the system on a built tree: the runtimes recorded, then the
            # program, which starts the watcher and through it the data server.
            subprocess.run([str(self.build / "launcher" / "register_java")], env=env, check=True,
                           stdout=subprocess.DEVNULL)
            system = subprocess.Popen([*self.under, str(self.build / "orvane")], env=env, stdout=subprocess.DEVNULL,
                                      stderr=open(work / "orvane.log", "wb"), start_new_session=True)
            try:
                figures = self.measure(messages, user, env, desktop, display)
                figures["cold_first"], figures["cold"] = cold[0], cold[1]
                if cold[2:] != (figures["rows"], figures["parts"]):
                    raise RuntimeError(f"the first server gave {cold[2]} nouns in {cold[3]} parts, the window's "
                                       f"{figures['rows']} in {figures['parts']}")
                return figures
            finally:
                # Under another command the program is that command's child: it is ended itself.
                program = pid_of(self.build / "orvane") if self.under else None
                if program is not None:
                    os.kill(program, signal.SIGTERM)
                else:
                    system.send_signal(signal.SIGTERM)
                system.wait(timeout=180)
                self.await_stopped(user)
                display.close()
                desktop.close()

    @staticmethod
    def desktop(work):
        """A display and a client of it; another Xvfb started at the same moment may take the
        number this one chose, which ends this one."""
        for attempt in range(3):
            desktop = Desktop(work)
            # Xlib finds the cookie through the environment.
            os.environ["XAUTHORITY"] = str(desktop.auth)
            try:
                return desktop, Display(desktop.name)
            except RuntimeError:
                desktop.close()
                if attempt == 2:
                    raise

    def await_stopped(self, user):
        """Waits until the run's data server has gone: the program's end stops it."""
        marker = f"XDG_DATA_HOME={pathlib.Path(user.data).parent}".encode()
        deadline = time.monotonic() + 180
        while time.monotonic() < deadline:
            left = False
            for entry in pathlib.Path("/proc").iterdir():
                try:
                    left |= entry.name.isdigit() and marker in (entry / "environ").read_bytes()
                except OSError:
                    pass
            if not left:
                return
            time.sleep(0.5)

    def measure(self, messages, user, env, desktop, display):
        deadline = time.monotonic() + PATIENCE
        # The catch-up at the start has nothing new; the legend is timed once it ended.
        while not (os.path.exists(user.log_file) and "the mail crawl ended" in open(user.log_file).read()):
            if time.monotonic() > deadline:
                raise RuntimeError("the data server did not catch up")
            time.sleep(0.2)
        # The main window, titled with the program's name, once the start-up picture has gone.
        window = None
        while window is None:
            try:
                window = desktop.xdotool("search", "--onlyvisible", "--name", "^Orvane$").splitlines()[0]
            except (subprocess.CalledProcessError, IndexError):
                # Not mapped yet, or a window went while the search read it.
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.2)
        orvane = pid_of(self.build / "orvane")
        screen = Screen(desktop, display, desktop.geometry(window), orvane)
        screen.type(OWNER)
        if self.shots:
            display.save_png(self.shots / f"user-path-{messages}-typed.png")
        server = self.server_pid(user)
        if self.heaps:
            heap_info(orvane, self.heaps / f"heap-{messages}-{os.getpid()}-{time.time():.0f}-before.xml")
        rss_before = rss_mib(orvane)
        mappings_before = mappings_mib(orvane)
        anonymous_before = anonymous_mib(orvane)
        cpu_before = cpu_seconds(orvane)
        server_before = cpu_seconds(server)
        minute = load()
        first, settled, peak = screen.show()
        # Where the memory lies while the big legend shows, its rows all held.
        held = status_mib(orvane)
        held_mappings = largest(mappings_mib(orvane))
        if self.shots:
            display.save_png(self.shots / f"user-path-{messages}-settled.png")
        cpu = cpu_seconds(orvane) - cpu_before  # the quiet wait costs the window nothing
        server_cpu = cpu_seconds(server) - server_before
        # The same legend shown again, warm: another person's legend between, then the owner's.
        screen.type(OTHER)
        screen.show()
        # What the big legend left behind once a small one replaced it.
        rss_small = rss_mib(orvane)
        anonymous_small = anonymous_mib(orvane)
        grown_small = largest(mappings_mib(orvane), mappings_before)
        if self.heaps:
            heap_info(orvane, self.heaps / f"heap-{messages}-{os.getpid()}-{time.time():.0f}-small.xml")
        screen.type(OWNER)
        cpu_before = cpu_seconds(orvane)
        server_before = cpu_seconds(server)
        _, settled_warm, peak_warm = screen.show()
        cpu_warm = cpu_seconds(orvane) - cpu_before
        server_cpu_warm = cpu_seconds(server) - server_before
        port = int(pathlib.Path(user.port_file).read_text().split()[0])
        fetch_first, fetch_all, fetched_rows, parts = Fetch(port, env).legend()
        return {"first": first, "settled": settled, "settled_warm": settled_warm, "fetch_first": fetch_first,
                "fetch": fetch_all, "rows": fetched_rows, "parts": parts, "rss_before": rss_before,
                "anonymous_before": anonymous_before, "anonymous_small": anonymous_small,
                "rss_peak": peak, "held": held, "held_mappings": held_mappings, "grown_small": grown_small,
                "rss_small": rss_small, "rss_peak_warm": peak_warm, "cpu": cpu, "cpu_warm": cpu_warm,
                "server_cpu": server_cpu,
                "server_cpu_warm": server_cpu_warm, "load": minute, "load_after": load()}

    @staticmethod
    def server_pid(user):
        """The run's data server: the Java process with the run's data folder."""
        marker = f"XDG_DATA_HOME={pathlib.Path(user.data).parent}".encode()
        for entry in pathlib.Path("/proc").iterdir():
            try:
                if entry.name.isdigit() and (entry / "comm").read_text().strip() == "java" \
                        and marker in (entry / "environ").read_bytes().split(b"\0"):
                    return int(entry.name)
            except OSError:
                pass
        raise RuntimeError("no data server for the run")


class Screen:
    """The main window's combo box and message list as a user works them."""

    def __init__(self, desktop, display, geometry, orvane):
        self.desktop = desktop
        self.display = display
        self.orvane = orvane
        x, y, w, h = geometry
        self.click = (x + w - 150, y + TOOLBAR_MIDDLE)
        # Below the menu the toolbar ends in the combo box's edit field, right-aligned; the
        # message list and the status line with its count and progress fill the rest.
        self.field = (x + w // 2, y + TOOLBAR_MIDDLE - 8, w // 2 - 30, 16)
        self.rows = (x, y + LIST_TOP, w, h - LIST_TOP)

    def type(self, name):
        """Types name into the combo box's edit field; a window still busy with its start may miss
        the first click and keys, so the name is typed again until the field shows a change."""
        before = self.display.pixels(self.field)
        for attempt in range(5):
            self.desktop.xdotool("mousemove", "--sync", str(self.click[0]), str(self.click[1]), "click", "1")
            self.desktop.xdotool("key", "ctrl+a")
            self.desktop.xdotool("type", "--delay", "0", name)
            typed = time.monotonic() + 10
            while self.display.pixels(self.field) == before and time.monotonic() < typed:
                time.sleep(0.05)
            if self.display.pixels(self.field) != before:
                return
        raise RuntimeError(f"{name} typed never showed in the combo box")

    def show(self):
        """Presses Return and reads the list back until it is still: the first change, the last
        (settled), both in seconds after Return, and the program's peak resident memory meanwhile."""
        before = self.display.pixels(self.rows)
        reset_peak(self.orvane)
        self.display.press(0xFF0D)  # Return
        start = time.monotonic()
        first = None
        last_change = start
        shown = before
        while True:
            now = time.monotonic()
            current = self.display.pixels(self.rows)
            if current != shown:
                shown = current
                last_change = now
                if first is None:
                    first = now - start
            if first is not None and now - last_change > QUIET:
                return first, last_change - start, peak_mib(self.orvane)
            if now - start > PATIENCE:
                raise RuntimeError("the legend did not settle")
            time.sleep(0.005)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=str(ROOT / "build" / "default"))
    parser.add_argument("--data", default="/work/bench-data")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--shots", help="a folder for screenshots of the screen before Return and once settled")
    parser.add_argument("--under", default="",
                        help="a command that runs `orvane` (a memory profiler, say: 'heaptrack -o FILE')")
    parser.add_argument("--heaps", help="a folder for the C library's account of the program's heaps "
                        "(malloc_info) before Return and once a small legend replaced the big one")
    parser.add_argument("--varied", action="store_true", help="mail as varied as a person's (generate_maildir --varied)")
    parser.add_argument("messages", nargs="*", type=int, default=[10_000, 100_000, 300_000])
    arguments = parser.parse_args()
    data = pathlib.Path(arguments.data)
    data.mkdir(parents=True, exist_ok=True)
    bench = Bench(pathlib.Path(arguments.build).resolve(), data,
                  pathlib.Path(arguments.shots) if arguments.shots else None, shlex.split(arguments.under),
                  arguments.varied, pathlib.Path(arguments.heaps) if arguments.heaps else None)
    for messages in arguments.messages:
        maildir = bench.mailbox(messages)
        store = bench.store(messages, maildir)
        for n in range(arguments.runs):
            r = bench.run(messages, store, maildir)
            print(f"{messages} messages, run {n + 1}: first rows {1000 * r['first']:.0f} ms after Return, settled "
                  f"{r['settled']:.2f} s ({r['rows']} nouns in {r['parts']} parts); no-window fetch "
                  f"from a server serving it first {r['cold']:.2f} s (first part {1000 * r['cold_first']:.0f} ms), "
                  f"ratio {r['settled'] / r['cold']:.2f}; again, warm, {r['fetch']:.2f} s (first part "
                  f"{1000 * r['fetch_first']:.0f} ms), ratio {r['settled'] / r['fetch']:.2f}; shown again, warm, settled "
                  f"{r['settled_warm']:.2f} s, the first {r['settled'] / r['settled_warm']:.2f} times it (processor time: "
                  f"orvane {r['cpu']:.2f} then {r['cpu_warm']:.2f} s, data server {r['server_cpu']:.2f} then "
                  f"{r['server_cpu_warm']:.2f} s); orvane {r['rss_before']:.1f} MiB before, peak (VmHWM) "
                  f"{r['rss_peak']:.0f} MiB, {r['rss_small']:.1f} MiB once a small legend replaced it "
                  f"({r['rss_small'] - r['rss_before']:+.1f}; no file behind it: "
                  f"{r['anonymous_before']:.0f} MiB before, {r['anonymous_small']:.0f} after), peak shown "
                  f"again {r['rss_peak_warm']:.0f} MiB, {r['cpu']:.2f} s processor time; load {r['load']}-{r['load_after']}",
                  flush=True)
            print(f"  settled, the big legend held: anonymous {r['held']['RssAnon']:.1f} MiB, files "
                  f"{r['held']['RssFile']:.1f} MiB, shared memory {r['held']['RssShmem']:.1f} MiB; most: "
                  f"{r['held_mappings']}; after the small legend, grown most since before Return: "
                  f"{r['grown_small']}", flush=True)


if __name__ == "__main__":
    main()
