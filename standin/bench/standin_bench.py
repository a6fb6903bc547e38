#!/usr/bin/env python3
"""Calls per second of the stand-in data server, run by hand:

    standin/bench/standin_bench.py [--calls N] [--clients N]

Builds nothing: it starts build/default/standin/orvane-standin.jar (or the jar
named by ORVANE_STANDIN_JAR) on a free port, warms it up, then measures three
kinds of call from one client and the echo from several clients at once."""
import argparse
import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
os.environ.setdefault("ORVANE_STANDIN_JAR",
                      os.path.join(HERE, "..", "..", "build", "default", "standin", "orvane-standin.jar"))

import standin_support as support  # noqa: E402


def rate(calls, action):
    start = time.perf_counter()
    for n in range(calls):
        action(n)
    return calls / (time.perf_counter() - start)


def concurrent_rate(url, clients, calls):
    def run():
        echo = support.proxy(url).Echo
        for n in range(calls):
            echo.echo({"testInt": n, "testBool": False})

    threads = [threading.Thread(target=run) for _ in range(clients)]
    start = time.perf_counter()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return clients * calls / (time.perf_counter() - start)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--calls", type=int, default=5000)
    parser.add_argument("--clients", type=int, default=8)
    args = parser.parse_args()
    with support.StandIn() as s:
        v = s.server.VovavAroziRPCInterface
        rate(args.calls, lambda n: s.server.Echo.echo(n))  # warm-up
        for n in range(10):
            v.establishRelation(support.file_noun("/bench/active"), support.message(n), "Revision")
        v.setActiveNoun(support.file_noun("/bench/active"))
        results = {
            "Echo.echo": rate(args.calls, lambda n: s.server.Echo.echo({"testInt": n, "testBool": False})),
            "addNoun": rate(args.calls, lambda n: v.addNoun(support.file_noun(f"/bench/{n}"), False)),
            "getFullLegendData (10 nouns)": rate(args.calls, lambda n: v.getFullLegendData()),
            f"Echo.echo, {args.clients} clients": concurrent_rate(s.url, args.clients, args.calls // args.clients),
        }
    for name, value in results.items():
        print(f"{name:34s} {value:8.0f} calls/s")


if __name__ == "__main__":
    main()
