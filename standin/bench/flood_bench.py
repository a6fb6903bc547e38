#!/usr/bin/env python3
"""The owner's calls while another local user floods the data server's port:

    standin/bench/flood_bench.py [BUILD] [--calls N] [--flooders N]

Starts the stand-in as the launcher runs it (-Xmx64m) on a free port, then
two programs of user nobody (tools/connect-flood) that open connections to
the port as fast as they can and send nothing, and meanwhile the owner's
liveness calls through the system's own client (client/rpc/bench's
owner_calls). Prints the flood's rate and the calls' median, 95th percentile
and failures, beside the same calls without a flood. Needs root and setpriv
to act as the other user."""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))

NOBODY = 65534
PAUSE_MS = 20


def owner_calls(build, url, calls, env):
    result = subprocess.run([os.path.join(build, "client", "rpc", "bench", "owner_calls"), url, str(calls),
                             str(PAUSE_MS)], capture_output=True, text=True, env=env, timeout=600, check=True)
    lines = result.stdout.split()
    times = sorted(float(t) for t in lines if t != "failed")
    return times, lines.count("failed")


def figures(name, times, failures, calls):
    p95 = times[max(0, int(round(0.95 * len(times))) - 1)] if times else float("nan")
    median = statistics.median(times) if times else float("nan")
    print(f"{name:28} answered {len(times)}/{calls} ({100 * len(times) / calls:.1f} %), "
          f"median {median:.2f} ms, p95 {p95:.2f} ms, failures {failures}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(HERE, "..", "..", "build", "default"))
    parser.add_argument("--calls", type=int, default=500)
    parser.add_argument("--flooders", type=int, default=2)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    os.environ.setdefault("ORVANE_STANDIN_JAR", os.path.join(build, "standin", "orvane-standin.jar"))
    import standin_support as support  # noqa: E402
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        print("skipped: needs root and setpriv to run the flood as another user")
        return
    flood = os.path.join(build, "tools", "connect-flood", "connect_flood")
    with tempfile.TemporaryDirectory(prefix="orvane-flood-") as scratch:
        os.chmod(scratch, 0o755)  # the flooders run their program from the build, not from here
        env = dict(os.environ, ORVANE_RUNTIME_DIR=os.path.join(scratch, "runtime"))
        with support.StandIn(jvm_args=["-Xmx64m"], env=env) as server:
            owner_calls(build, server.url, 50, env)  # warm-up
            quiet = owner_calls(build, server.url, args.calls, env)
            seconds = args.calls * (PAUSE_MS + 5) / 1000 + 30
            flooders = [subprocess.Popen(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                                          flood, str(server.port), str(seconds)],
                                         stdout=subprocess.PIPE, text=True, cwd="/")
                        for _ in range(args.flooders)]
            try:
                for f in flooders:
                    assert f.stdout.readline().strip() == "flooding"
                flooded = owner_calls(build, server.url, args.calls, env)
            finally:
                rates = []
                for f in flooders:
                    f.terminate()
                    out, _ = f.communicate(timeout=60)
                    rates.append(out)
            alive = server.process.poll() is None
    print(f"flooders (user nobody): {args.flooders}, each opening connections to the port and sending nothing:")
    for out in rates:
        print("  ", out.strip())
    figures("owner's calls, no flood", *quiet, args.calls)
    figures("owner's calls, under flood", *flooded, args.calls)
    print("server still running:", alive)


if __name__ == "__main__":
    main()
