#!/usr/bin/env python3
"""The data server alone on the big legend: the mailbox owner's legend of a
gathered 100,000-message store (86,200 messages) fetched over one keep-alive
connection by a client that reads each answer's bytes and parses nothing but
the next part's request text. The server runs with the launcher's runtime
flags. Per round: the wall time of every further part, the median and 90th
percentile of one part's call, the server's processor time per further part
(all its threads: compilers and collector too) and an MD5 of every answer's
bytes, which two builds of the server give alike when they answer alike.

    standin/bench/big_legend_parts_bench.py [BUILD_DIR] [DATA_FOLDER] [ROUNDS]

Without a data folder, 100,000 messages are generated and gathered first in a
temporary folder (a few minutes); give the folder of a store gathered before
to compare builds on the same store. Each round after the first meets a warm
server.
"""
import hashlib
import os
import pathlib
import re
import statistics
import sys
import tempfile
import time
import xmlrpc.client

arguments = sys.argv[1:]
# gathering_bench reads its build folder from the command line.
sys.argv = [sys.argv[0], *arguments[:1]]
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import gathering_bench as gathering  # noqa: E402

DATA = pathlib.Path(arguments[1]).resolve() if len(arguments) > 1 else None
ROUNDS = int(arguments[2]) if len(arguments) > 2 else 4
MESSAGES = 100_000
OWNER = {"Type": gathering.support.PERSON, "URL": "smtp:owner@large.example"}
NEXT_PART = re.compile(rb"<name>HasMoreData</name><value><string>([^<]*)</string>")


class RawAnswers(gathering.Raw):
    """The answers' bytes, each added to the round's digest."""

    def bytes_of(self, digest, method, *params):
        body = xmlrpc.client.dumps(params, "VovavAroziRPCInterface." + method, allow_none=False).encode()
        self.connection.request("POST", "/XMLRPC/RPC", body, self.headers)
        answer = self.connection.getresponse().read()
        digest.update(answer)
        return answer


def fetch(server, raw):
    digest = hashlib.md5()
    raw.bytes_of(digest, "setActiveNoun", OWNER)
    request = NEXT_PART.search(raw.bytes_of(digest, "getFullLegendData")).group(1)
    calls = []
    cpu = server.cpu_seconds()
    start = time.perf_counter()
    while request:
        before = time.perf_counter()
        request = NEXT_PART.search(raw.bytes_of(digest, "getMoreLegendData", request.decode())).group(1)
        calls.append((time.perf_counter() - before) * 1000)
    wall = time.perf_counter() - start
    cpu = server.cpu_seconds() - cpu
    print(f"{len(calls)} further parts: {wall:.2f} s wall, per call median {statistics.median(calls):.2f} ms "
          f"p90 {gathering.percentile(calls, 0.9):.2f} ms, server processor time per part "
          f"{cpu * 1000 / len(calls):.2f} ms, md5 {digest.hexdigest()}", flush=True)


def main():
    with tempfile.TemporaryDirectory() as work:
        data = DATA or gathering.gathered_store(pathlib.Path(work), MESSAGES)
        server = gathering.Server(data, dict(os.environ))
        raw = RawAnswers(server.port)
        for _ in range(ROUNDS):
            fetch(server, raw)
        server.stop()


if __name__ == "__main__":
    main()
