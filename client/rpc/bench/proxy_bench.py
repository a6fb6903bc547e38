#!/usr/bin/env python3
"""Our proxy, xmlrpc-c's own client and Python's xmlrpc.client side by side.

Starts one stand-in and warms it up (its Java code runs interpreted at first,
so whoever came first would be measured against a slower server), then runs
rounds; each round measures, in turn:
  - proxy_bench: our proxy, xmlrpc-c's curl client, and the server's floor:
    the very bytes our proxy sends, posted on a kept plain socket that reads
    the answer and nothing else. No client can call faster;
  - Python's xmlrpc.client.
The figures are the medians over the rounds, so a burst of load from
elsewhere spoils one round, not the result; our proxy's share of the floor
is also taken per round, where both met the same load, and its median
given. Prints calls per second, median latency, the ratios and the load
average.

Usage: proxy_bench.py [BUILD_DIR] [ROUNDS]   (defaults: build/default, 7)
"""

import json
import os
import pathlib
import statistics
import subprocess
import sys
import time
import xmlrpc.client

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[3] / "standin" / "tests"))
import standin_support as support  # noqa: E402

READY = "orvane-standin ready port="
SECONDS_PER_CASE = 1.0
WARM_UP_SECONDS = 3.0
ACTIVE_URL = "file:///bench/active.odt"
CALLS = ("SetActiveNoun", "GetFullLegendData")
# proxy_bench's case that calls through our proxy and posts the floor's bytes
# in turn, call by call.
PAIRS = "SetActiveNoun_OursAgainstFloor"


def start_standin(build):
    java = os.path.join(os.environ.get("JAVA_HOME", "/usr/lib/jvm/default-java"), "bin", "java")
    jar = build / "standin" / "orvane-standin.jar"
    server = subprocess.Popen(
        [java, "-jar", str(jar), "--port=0", "--delivery=record", "--test-control"],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        line = server.stdout.readline()
        if not line:
            break
        if READY in line:
            return server, int(line.split(READY, 1)[1].split()[0])
    server.kill()
    raise SystemExit("the stand-in did not start")


def run_proxy_bench(build, url, seconds):
    bench = build / "client" / "rpc" / "bench" / "proxy_bench"
    out = subprocess.run([str(bench), "--benchmark_format=json",
                          f"--benchmark_min_time={seconds}"],
                         check=True, text=True, capture_output=True,
                         env=dict(os.environ, ORVANE_BENCH_URL=url))
    results = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        name = b["name"].split("/")[0].removeprefix("BM_")
        if name == PAIRS:
            results[name] = (b["share"], b["ours_us"], b["floor_us"])
        else:
            results[name] = (b["items_per_second"], b["median_us"])
    return results


def time_calls(call, seconds):
    samples = []
    start = time.perf_counter()
    while time.perf_counter() - start < seconds:
        t = time.perf_counter()
        call()
        samples.append((time.perf_counter() - t) * 1e6)
    return len(samples) / (time.perf_counter() - start), statistics.median(samples)


def python_cases(port):
    url = f"http://127.0.0.1:{port}/XMLRPC/RPC"
    api = support.proxy(url).VovavAroziRPCInterface
    noun = api.getNoun({"URL": ACTIVE_URL})["success"]
    return {
        "SetActiveNoun_Python": lambda: api.setActiveNoun(noun),
        "GetFullLegendData_Python": lambda: api.getFullLegendData(),
    }


def one_round(build, url, cases, seconds):
    results = run_proxy_bench(build, url, seconds)
    for name, call in cases.items():
        results[name] = time_calls(call, seconds)
    return results


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/default").resolve()
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    load_before = os.getloadavg()
    server, port = start_standin(build)
    url = f"http://127.0.0.1:{port}/XMLRPC/RPC"
    try:
        # proxy_bench seeds the legend, so it runs before the other clients.
        run_proxy_bench(build, url, WARM_UP_SECONDS / 4)
        cases = python_cases(port)
        for call in cases.values():
            time_calls(call, WARM_UP_SECONDS / len(cases))
        measured = [one_round(build, url, cases, SECONDS_PER_CASE) for _ in range(rounds)]
    finally:
        server.terminate()
        server.wait(timeout=30)
    load_after = os.getloadavg()

    pairs = [r.pop(PAIRS) for r in measured]
    results = {name: (statistics.median(r[name][0] for r in measured),
                      statistics.median(r[name][1] for r in measured))
               for name in measured[0]}
    print(f"{'case':34} {'calls/s':>10} {'median us':>10}   (medians of {rounds} rounds)")
    for name, (rate, median) in sorted(results.items()):
        print(f"{name:34} {rate:10.0f} {median:10.1f}")
    for call in CALLS:
        ours = results[f"{call}_OurProxy"][0]
        floor = results[f"{call}_RawFloor"][0]
        print(f"{call}: ours / xmlrpc-c = {ours / results[f'{call}_XmlrpcC'][0]:.2f}, "
              f"ours / Python = {ours / results[f'{call}_Python'][0]:.2f}, "
              f"ours / raw floor = {ours / floor:.2f}; "
              f"raw floor / xmlrpc-c = {floor / results[f'{call}_XmlrpcC'][0]:.2f}, "
              f"raw floor / Python = {floor / results[f'{call}_Python'][0]:.2f} "
              f"(calls per second)")
        shares = sorted(r[f"{call}_OurProxy"][0] / r[f"{call}_RawFloor"][0] for r in measured)
        print(f"{call}: ours / raw floor per round: median {statistics.median(shares):.2f} "
              f"({shares[0]:.2f}-{shares[-1]:.2f})")
    shares = sorted(p[0] for p in pairs)
    print(f"SetActiveNoun, ours and the raw floor call by call in turn: ours / raw floor "
          f"median {statistics.median(shares):.2f} ({shares[0]:.2f}-{shares[-1]:.2f} over the "
          f"rounds); median call {statistics.median(p[1] for p in pairs):.0f} us against "
          f"{statistics.median(p[2] for p in pairs):.0f} us")
    print("load average (1, 5, 15 min): before " +
          " ".join(f"{x:.2f}" for x in load_before) + ", after " +
          " ".join(f"{x:.2f}" for x in load_after))


if __name__ == "__main__":
    main()
