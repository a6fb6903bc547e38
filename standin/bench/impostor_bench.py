#!/usr/bin/env python3
"""What reaches another local user who takes the data server's port before
it starts (after a crash of the server, say):

    standin/bench/impostor_bench.py [BUILD] [--rounds N]

For each way user nobody can take the port (bound without listening, or
listening, on 127.0.0.1, 0.0.0.0 or ::1), each round leaves the files of a
killed server (its secret and its port file), starts the stand-in on that
port, and then calls it as an outside XML-RPC client that follows docs/running.md
does: only while the port file names the port and the secret is there, on
127.0.0.1 and on [::1] (either may be what "localhost" resolves to), with the
secret. Prints per way: the rounds in which the server served its user on
its socket, those in which it published a port or a secret, and the
connections and bytes that reached the other user. Needs root and setpriv
to act as the other user."""
import argparse
import http.client
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import xmlrpc.client

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))

NOBODY = 65534
WAYS = [("bound on 127.0.0.1", socket.AF_INET, "127.0.0.1", False),
        ("bound on 0.0.0.0", socket.AF_INET, "0.0.0.0", False),
        ("bound on [::1]", socket.AF_INET6, "::1", False),
        ("listening on 127.0.0.1", socket.AF_INET, "127.0.0.1", True),
        ("listening on 0.0.0.0", socket.AF_INET, "0.0.0.0", True),
        ("listening on [::1]", socket.AF_INET6, "::1", True)]


def outside_client_calls(support, port_file, env):
    """The calls of a client that follows docs/running.md; how many it sent to the port."""
    try:
        with open(port_file, encoding="ascii") as f:
            port = int(f.read())
    except (OSError, ValueError):
        return 0
    secret = support.secret_for(port, env)
    if not secret:
        return 0
    sent = 0
    body = xmlrpc.client.dumps((1,), "Echo.echo").encode()
    for host in ("127.0.0.1", "[::1]"):
        connection = http.client.HTTPConnection(host.strip("[]"), port, timeout=5)
        try:
            connection.request("POST", "/XMLRPC/RPC", body, {"Host": f"{host}:{port}", "Content-Type": "text/xml",
                                                            support.SECRET_HEADER: secret})
            sent += 1
            connection.getresponse().read()
        except OSError:
            pass
        finally:
            connection.close()
    return sent


def round_of(support, family, address, listens):
    holder = subprocess.Popen(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                               sys.executable, "-c", support.HOLDER, str(int(family)), address, str(int(listens))],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, cwd="/")
    result = {"served": False, "port": False, "secret": False, "sent": 0}
    try:
        port = int(holder.stdout.readline())
        with tempfile.TemporaryDirectory(prefix="orvane-impostor-") as scratch:
            runtime = os.path.join(scratch, "runtime")
            os.mkdir(runtime, 0o700)
            env = dict(os.environ, ORVANE_RUNTIME_DIR=runtime)
            port_file = os.path.join(scratch, "standin.port")
            for path, text in ((os.path.join(runtime, f"server-{port}.secret"), "ab" * 32), (port_file, f"{port}\n")):
                with open(os.open(path, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
                    f.write(text)
            try:
                with support.StandIn(f"--port={port}", f"--port-file={port_file}", jvm_args=["-Xmx64m"], env=env) as server:
                    result["served"] = support.socket_proxy(port, env).Echo.echo(1) == [1]
                    result["port"] = os.path.exists(port_file)
                    result["secret"] = bool(support.secret_for(port, env))
                    result["sent"] = outside_client_calls(support, port_file, env)
            except RuntimeError:
                pass  # the server did not start
    finally:
        holder.stdin.close()
        connections, received = holder.stdout.readline().split()
        holder.wait(timeout=60)
    result["connections"], result["bytes"] = int(connections), int(received)
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(HERE, "..", "..", "build", "default"))
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    os.environ.setdefault("ORVANE_STANDIN_JAR", os.path.join(build, "standin", "orvane-standin.jar"))
    import standin_support as support  # noqa: E402
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        print("skipped: needs root and setpriv to take the port as another user")
        return
    for name, family, address, listens in WAYS:
        rounds = [round_of(support, family, address, listens) for _ in range(args.rounds)]
        print(f"{name:24} served on its socket {sum(r['served'] for r in rounds)}/{args.rounds}, "
              f"port published {sum(r['port'] for r in rounds)}/{args.rounds}, "
              f"secret published {sum(r['secret'] for r in rounds)}/{args.rounds}; "
              f"outside client's calls sent {sum(r['sent'] for r in rounds)}, reaching the other user: "
              f"{sum(r['connections'] for r in rounds)} connections, {sum(r['bytes'] for r in rounds)} bytes")


if __name__ == "__main__":
    main()
