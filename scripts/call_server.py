#!/usr/bin/env python3
"""Calls your Orvane data server over XML-RPC from outside the system, as
docs/running.md describes, and prints the answer.

    call_server.py METHOD [STRING_ARGUMENT ...]

The port comes from standin.port in your state folder, the secret from
server-PORT.secret in your runtime folder. The secret is sent only on a
connection whose other end is a socket of your own user: after the server
was killed another user may listen on its port, and what a file still names
proves nothing. The kernel's socket tables (/proc/net/tcp and tcp6) tell who
owns the socket that took the connection. Exit status 0 with the answer,
1 when the call failed, 2 when there is no server of yours to call.
"""

import os
import pathlib
import socket
import sys
import time
import xmlrpc.client

# The accepted socket shows in the kernel's tables a moment after connect.
OWNER_LOOK_SECONDS = 2.0
MAX_FILE = 256


def state_folder():
    base = os.environ.get("XDG_STATE_HOME") or os.path.join(os.path.expanduser("~"), ".local", "state")
    return pathlib.Path(base) / "orvane"


def runtime_folder():
    if os.environ.get("ORVANE_RUNTIME_DIR"):
        return pathlib.Path(os.environ["ORVANE_RUNTIME_DIR"])
    xdg = os.environ.get("XDG_RUNTIME_DIR", "")
    if os.path.isabs(xdg):
        return pathlib.Path(xdg) / "orvane"
    return pathlib.Path(os.path.expanduser("~")) / ".orvane-runtime"


def read_private(path):
    """The text of a file of this user that nobody else can read, or None."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
    except OSError:
        return None
    try:
        info = os.fstat(fd)
        if info.st_uid != os.geteuid() or info.st_mode & 0o077 or info.st_size > MAX_FILE:
            return None
        return os.read(fd, MAX_FILE).decode("ascii", "replace").strip()
    finally:
        os.close(fd)


def socket_owner(table, local_port, remote_port):
    """The uid of the socket at local_port connected to remote_port, from a
    /proc/net table; None when it is not there."""
    try:
        with open(table, encoding="ascii") as f:
            next(f, None)
            for line in f:
                fields = line.split()
                if len(fields) < 8:
                    continue
                local, remote = fields[1], fields[2]
                if int(local.rsplit(":", 1)[1], 16) == local_port and \
                        int(remote.rsplit(":", 1)[1], 16) == remote_port:
                    return int(fields[7])
    except OSError:
        return None
    return None


def connect_to_own_server(port):
    """A connection to 127.0.0.1:port whose other end is this user's, or
    None."""
    for family, address, table in ((socket.AF_INET, "127.0.0.1", "/proc/net/tcp"),
                                   (socket.AF_INET6, "::1", "/proc/net/tcp6")):
        try:
            connection = socket.create_connection((address, port), timeout=5)
        except OSError:
            continue
        ours = connection.getsockname()[1]
        deadline = time.monotonic() + OWNER_LOOK_SECONDS
        owner = socket_owner(table, port, ours)
        while owner is None and time.monotonic() < deadline:
            time.sleep(0.01)
            owner = socket_owner(table, port, ours)
        if owner == os.geteuid():
            return connection, address
        connection.close()
        print(f"call_server: the port {port} on {address} is not your server's "
              f"(owner {owner}); the secret is not sent", file=sys.stderr)
        return None, None
    return None, None


class OwnServerTransport(xmlrpc.client.Transport):
    """Posts on the connection checked above, with the secret."""

    def __init__(self, connection, secret):
        super().__init__()
        self._checked = connection
        self._secret = secret

    def make_connection(self, host):
        connection = super().make_connection(host)
        connection.sock = self._checked
        return connection

    def send_headers(self, connection, headers):
        headers = list(headers) + [("Orvane-Secret", self._secret)]
        super().send_headers(connection, headers)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    port_text = read_private(state_folder() / "standin.port")
    if not port_text or not port_text.isdigit():
        print("call_server: no server of yours publishes a port", file=sys.stderr)
        return 2
    port = int(port_text)
    secret = read_private(runtime_folder() / f"server-{port}.secret")
    if not secret:
        print("call_server: no secret of your server", file=sys.stderr)
        return 2
    connection, address = connect_to_own_server(port)
    if connection is None:
        return 2
    host = f"[{address}]" if ":" in address else address
    server = xmlrpc.client.ServerProxy(f"http://{host}:{port}/XMLRPC/RPC",
                                       transport=OwnServerTransport(connection, secret))
    try:
        print(getattr(server, argv[1])(*argv[2:]))
    except (xmlrpc.client.Error, OSError) as error:
        print(f"call_server: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
