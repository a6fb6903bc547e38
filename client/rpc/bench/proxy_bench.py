#!/usr/bin/env python3
"""Our proxy, xmlrpc-c's own client and Python's xmlrpc.client side by side.

Starts one stand-in, runs proxy_bench against it (which seeds the legend and
measures our proxy and xmlrpc-c's curl client), then measures Python's
xmlrpc.client with the same calls against the same server, and prints calls
per second, median latency and the ratios.

Usage: proxy_bench.py [BUILD_DIR]   (default: build/default)
"""

import json
import os
import pathlib
import statistics
import subprocess
import sys
import time
import xmlrpc.client

READY = "orvane-standin ready port="
SECONDS_PER_CASE = 2.0
ACTIVE_URL = "file:///bench/active.odt"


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
            port = int(line.split(READY, 1)[1].split()[0])
            return server, f"http://127.0.0.1:{port}/XMLRPC/RPC"
    server.kill()
    raise SystemExit("the stand-in did not start")


def run_proxy_bench(build, url):
    bench = build / "client" / "rpc" / "bench" / "proxy_bench"
    out = subprocess.run([str(bench), "--benchmark_format=json"], check=True, text=True,
                         capture_output=True, env=dict(os.environ, ORVANE_BENCH_URL=url))
    results = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        name = b["name"].split("/")[0].removeprefix("BM_")
        results[name] = (b["items_per_second"], b["median_us"])
    return results


def time_calls(call):
    samples = []
    start = time.perf_counter()
    while time.perf_counter() - start < SECONDS_PER_CASE:
        t = time.perf_counter()
        call()
        samples.append((time.perf_counter() - t) * 1e6)
    return len(samples) / (time.perf_counter() - start), statistics.median(samples)


def run_python(url):
    server = xmlrpc.client.ServerProxy(url)
    api = server.VovavAroziRPCInterface
    noun = api.getNoun({"URL": ACTIVE_URL})["success"]
    return {
        "SetActiveNoun_Python": time_calls(lambda: api.setActiveNoun(noun)),
        "GetFullLegendData_Python": time_calls(lambda: api.getFullLegendData()),
    }


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/default").resolve()
    server, url = start_standin(build)
    try:
        results = run_proxy_bench(build, url)
        results.update(run_python(url))
    finally:
        server.terminate()
        server.wait(timeout=30)
    print(f"{'case':34} {'calls/s':>10} {'median us':>10}")
    for name, (rate, median) in results.items():
        print(f"{name:34} {rate:10.0f} {median:10.1f}")
    for call in ("SetActiveNoun", "GetFullLegendData"):
        ours = results[f"{call}_OurProxy"][0]
        print(f"{call}: ours / xmlrpc-c = {ours / results[f'{call}_XmlrpcC'][0]:.2f}, "
              f"ours / Python = {ours / results[f'{call}_Python'][0]:.2f} (calls per second)")


if __name__ == "__main__":
    main()
