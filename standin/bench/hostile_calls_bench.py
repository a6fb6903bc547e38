#!/usr/bin/env python3
"""The data server's resident memory through a corpus of hostile requests, run by hand:

    python3 standin/bench/hostile_calls_bench.py [BUILD_DIR] [--clients N] [--rounds N]

Starts the server as the watcher does (startup -start in a copy of the built
server home, so with the launcher's heap limit and its exit on an exhausted
heap), then N clients at once send, each the given number of times, every
request of the corpus: malformed XML (cut short, bad UTF-8, a DTD whose
entities expand a billion times, XML 1.1, instructions, junk), values nested
far too deep, the largest texts (plain, outside Latin-1, base64), structs and
arrays of very many small members, and requests over the size limit. Beside
them, a thousand connections that send half a head and a hundred that stall
in their bodies. Every request must come back with an answer or a fault, or
its connection closed by the server; the server must answer after it.
Prints the outcomes and the resident memory before, at the peak, once the
server gave back what the calls took and once its idle workers ended. Builds
nothing."""
import argparse
import base64
import os
import socket
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))

import standin_support as support  # noqa: E402
from call_memory_bench import resident_after, resident_line, send, settled  # noqa: E402

LARGEST_REQUEST = 4 << 20


def call(value_xml):
    return ("<?xml version='1.0'?><methodCall><methodName>Echo.echo</methodName><params><param><value>"
            + value_xml + "</value></param></params></methodCall>").encode("utf-8")


def filled(item, room=LARGEST_REQUEST - 2048):
    """As many copies of item as fit in a request."""
    return item * (room // len(item))


def corpus():
    laughs = ("<?xml version='1.0'?><!DOCTYPE l [<!ENTITY a 'aaaaaaaaaa'>"
              + "".join(f"<!ENTITY {chr(98 + i)} '{('&' + chr(97 + i) + ';') * 10}'>" for i in range(9))
              + "]><methodCall><methodName>Echo.echo</methodName><params><param><value>&j;</value></param>"
              "</params></methodCall>").encode()
    text = "x" * (LARGEST_REQUEST - 2048)
    return {
        "cut short": call("<array><data>" + "<value>1</value>" * 100000)[:-1],
        "bad UTF-8": call("x" * 1000).replace(b"xxx", b"\xc3\x28\xff", 50),
        "entities expanding a billion times": laughs,
        "XML 1.1": call("x").replace(b"version='1.0'", b"version='1.1'"),
        "instructions among values": call("<array><data>" + "<?pi x?><value/>" * 100000 + "</data></array>"),
        "junk": os.urandom(1 << 20),
        "nested far too deep": call("<array><data><value>" * 100000),
        "the deepest allowed, many times": call(
            "<array><data>" + filled("<value><array><data>" * 60 + "<value/>" + "</data></array></value>" * 60,
                                     LARGEST_REQUEST - 4096) + "</data></array>"),
        "the largest text": call(text[:-1] + "\u20ac"),
        "the largest base64": call("<base64>" + base64.b64encode(b"y" * (len(text) * 3 // 4 - 16)).decode()
                                   + "</base64>"),
        "text of entities": call(filled("&amp;&#x20ac;")),
        "a struct of many members": call("<struct>" + "".join(
            f"<member><name>m{n}</name><value/></member>" for n in range(90000)) + "</struct>"),
        "many empty values (an answer too large)": call("<array><data>" + filled("<value/>") + "</data></array>"),
        "many one-member structs": call("<array><data>" + filled(
            "<value><struct><member><name>a</name><value>b</value></member></struct></value>") + "</data></array>"),
        "over the size limit": call("x" * (LARGEST_REQUEST + 1024)),
    }


def half_heads(server, count):
    head = f"POST /XMLRPC/RPC HTTP/1.1\r\nHost: 127.0.0.1:{server.port}\r\nContent-".encode()
    sockets = []
    for _ in range(count):
        s = socket.create_connection(("127.0.0.1", server.port), timeout=10)
        s.sendall(head)
        sockets.append(s)
    return sockets


def stalled_bodies(server, count):
    secret = support.secret_headers(server.port, server.env)
    head = (f"POST /XMLRPC/RPC HTTP/1.1\r\nHost: 127.0.0.1:{server.port}\r\nContent-Type: text/xml\r\n"
            + "".join(f"{k}: {v}\r\n" for k, v in secret.items())
            + f"Content-Length: {LARGEST_REQUEST}\r\n\r\n").encode()
    sockets = []
    for _ in range(count):
        s = socket.create_connection(("127.0.0.1", server.port), timeout=10)
        s.sendall(head + b"<methodCall>")
        sockets.append(s)
    return sockets


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(HERE, "..", "..", "build", "default"))
    parser.add_argument("--clients", type=int, default=8)
    parser.add_argument("--rounds", type=int, default=2)
    args = parser.parse_args()
    os.environ["ORVANE_SERVER_HOME"] = os.path.join(os.path.abspath(args.build), "server-home")
    requests = corpus()
    with support.LaunchedStandIn() as server:
        before = settled(server)
        outcomes = {name: {} for name in requests}
        lock = threading.Lock()

        def client():
            for _ in range(args.rounds):
                for name, body in requests.items():
                    outcome = send(server.port, server.env, body).partition(" ")[0]
                    with lock:
                        outcomes[name][outcome] = outcomes[name].get(outcome, 0) + 1

        open_sockets = half_heads(server, 1000) + stalled_bodies(server, 100)
        threads = [threading.Thread(target=client) for _ in range(args.clients)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for s in open_sockets:
            s.close()
        alive = server.alive() and server.server.Echo.echo(2) == [2]
        after = resident_after(server)
    for name, counts in outcomes.items():
        print(f"{name:42s} {len(requests[name]) / 1048576:5.2f} MiB: "
              + ", ".join(f"{n} {outcome}" for outcome, n in sorted(counts.items())))
    print(f"server alive and answering after it: {alive}")
    print(resident_line(before, *after))


if __name__ == "__main__":
    main()
