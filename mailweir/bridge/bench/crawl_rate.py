#!/usr/bin/env python3
"""Messages per second of a whole crawl through the data server: the stand-in
loads libMailweir.so, its e-mail agent crawls a generated Maildir of 10,000
messages and hands every one to the server. Beside it, the crawler core's own
rate over the same folder comes from maildir_bench (and notmuch from
platform/mapi/bench/maildir_vs_notmuch.sh).

    mailweir/bridge/bench/crawl_rate.py [BUILD_DIR]
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import time
import xmlrpc.client

ROOT = pathlib.Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "standin" / "tests"))
import standin_support as support  # noqa: E402

BUILD = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "default").resolve()
AGENT = "agent:outlook"


def prop(rpc, key):
    """An agent property's value from its success answer, or None."""
    return rpc.getAgentProperty(AGENT, key).get("success", {}).get(key)


def main():
    bench = BUILD / "platform" / "mapi" / "bench" / "maildir_bench"
    jar = BUILD / "standin" / "orvane-standin.jar"
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        subprocess.run([str(bench), "--generate", str(work / "Maildir")], check=True)
        count = sum(1 for p in (work / "Maildir").rglob("*") if p.is_file() and p.parent.name in ("cur", "new"))
        config = work / "config" / "orvane"
        config.mkdir(parents=True)
        (config / "mail-profiles.conf").write_text(
            "[Bench]\ndefault = yes\nstore Bench = %s\n" % (work / "Maildir"))
        env = dict(os.environ, XDG_CONFIG_HOME=str(work / "config"))
        port_file = work / "port"
        server = subprocess.Popen(
            ["java", "-Djava.library.path=%s" % (BUILD / "jni" / "lib"), "-jar", str(jar),
             "--port=0", "--port-file=%s" % port_file, "--mail=mailweir"],
            env=env, stdout=subprocess.DEVNULL)
        try:
            while not port_file.exists():
                time.sleep(0.1)
            url = "http://127.0.0.1:%s/XMLRPC/RPC" % port_file.read_text().strip()
            headers = list(support.secret_headers(support.port_of(url), env).items())
            rpc = xmlrpc.client.ServerProxy(url, allow_none=True, headers=headers).VovavAroziRPCInterface
            # Every folder of the store, as the setup wizard would choose them.
            tops = prop(rpc, "FoldersOf:")
            children = prop(rpc, "FoldersOf:" + tops.split(";")[0])
            records = ";".join(r.replace("#false#", "#true#") for r in children.split(";"))
            rpc.setAgentProperty(AGENT, "TrollFolders", records)
            start = time.monotonic()
            rpc.setAgentTaskState(AGENT, "troll", 1)
            while True:
                rpc.getStatus()
                if prop(rpc, "TrollComplete"):
                    break
                time.sleep(0.05)
            seconds = time.monotonic() - start
            print("messages: %d" % count)
            print("crawl through the data server (JVM, libMailweir.so): %.2f s, %.0f messages/s"
                  % (seconds, count / seconds))
        finally:
            server.terminate()
            server.wait()


if __name__ == "__main__":
    main()
