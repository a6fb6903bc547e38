#!/usr/bin/env python3
"""Our proxy, xmlrpc-c's own client and Python's xmlrpc.client side by side.

Starts one stand-in and warms it up (its Java code runs interpreted at first,
so whoever came first would be measured against a slower server), then runs
rounds; each round measures, in turn:
  - proxy_bench: our proxy and xmlrpc-c's curl client;
  - Python's xmlrpc.client;
  - the server's floor: a raw keep-alive POST of the same call on a plain
    socket that reads the answer and nothing else. No client can call faster.
The figures are the medians over the rounds, so a burst of load from
elsewhere spoils one round, not the result. Prints calls per second, median
latency, the ratios and the load average.

Usage: proxy_bench.py [BUILD_DIR] [ROUNDS]   (defaults: build/default, 5)
"""

import json
import os
import pathlib
import re
import socket
import statistics
import subprocess
import sys
import time
import xmlrpc.client

READY = "orvane-standin ready port="
SECONDS_PER_CASE = 1.0
WARM_UP_SECONDS = 3.0
ACTIVE_URL = "file:///bench/active.odt"
CALLS = ("SetActiveNoun", "GetFullLegendData")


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


class RawClient:
    """One kept connection that posts fixed bytes and reads the whole answer."""

    def __init__(self, port):
        self.port = port
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def request(self, method, params):
        body = xmlrpc.client.dumps(params, method).encode()
        return (f"POST /XMLRPC/RPC HTTP/1.1\r\nHost: 127.0.0.1:{self.port}\r\n"
                f"User-Agent: XMLRPClib\r\nContent-Type: text/xml\r\n"
                f"Content-Length: {len(body)}\r\n\r\n").encode() + body

    def post(self, request):
        self.sock.sendall(request)
        received = b""
        while True:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise SystemExit("the stand-in closed a kept connection")
            received += chunk
            end = received.find(b"\r\n\r\n")
            if end < 0:
                continue
            length = re.search(rb"(?im)^content-length:\s*(\d+)", received[:end])
            if length and len(received) >= end + 4 + int(length.group(1)):
                return


def python_and_raw_cases(port):
    url = f"http://127.0.0.1:{port}/XMLRPC/RPC"
    api = xmlrpc.client.ServerProxy(url).VovavAroziRPCInterface
    noun = api.getNoun({"URL": ACTIVE_URL})["success"]
    raw = RawClient(port)
    set_active = raw.request("VovavAroziRPCInterface.setActiveNoun", (noun,))
    legend = raw.request("VovavAroziRPCInterface.getFullLegendData", ())
    return {
        "SetActiveNoun_Python": lambda: api.setActiveNoun(noun),
        "GetFullLegendData_Python": lambda: api.getFullLegendData(),
        "SetActiveNoun_RawFloor": lambda: raw.post(set_active),
        "GetFullLegendData_RawFloor": lambda: raw.post(legend),
    }


def one_round(build, url, cases, seconds):
    results = run_proxy_bench(build, url, seconds)
    for name, call in cases.items():
        results[name] = time_calls(call, seconds)
    return results


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/default").resolve()
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    load_before = os.getloadavg()
    server, port = start_standin(build)
    url = f"http://127.0.0.1:{port}/XMLRPC/RPC"
    try:
        # proxy_bench seeds the legend, so it runs before the other clients.
        run_proxy_bench(build, url, WARM_UP_SECONDS / 4)
        cases = python_and_raw_cases(port)
        for call in cases.values():
            time_calls(call, WARM_UP_SECONDS / len(cases))
        measured = [one_round(build, url, cases, SECONDS_PER_CASE) for _ in range(rounds)]
    finally:
        server.terminate()
        server.wait(timeout=30)
    load_after = os.getloadavg()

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
    print("load average (1, 5, 15 min): before " +
          " ".join(f"{x:.2f}" for x in load_before) + ", after " +
          " ".join(f"{x:.2f}" for x in load_after))


if __name__ == "__main__":
    main()
