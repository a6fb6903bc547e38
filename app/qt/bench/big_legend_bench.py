#!/usr/bin/env python3
"""The legend of the mailbox owner's address (86.2 % of the messages) in the real window: the
mailbox is generated, gathered once by the data server as the system runs it (database on
disk, the crawler in libMailweir.so), and then `big_legend_bench` shows that legend in the
program's frame on a private X display against a server on the gathered store, and prints the
first rows on screen, the settled legend and the window's resident memory, each beside its
floor in the same run.

    app/qt/bench/big_legend_bench.py [BUILD_DIR] [MESSAGES] [-- BENCH_ARGUMENTS...]

MESSAGES defaults to 100000 (1.5 GB of mail and a few minutes of gathering in a temporary
folder); a few thousand do while developing.
"""
import os
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "standin" / "bench"))
arguments = sys.argv[1:]
bench_arguments = []
if "--" in arguments:
    bench_arguments = arguments[arguments.index("--") + 1:]
    arguments = arguments[:arguments.index("--")]
BUILD = pathlib.Path(arguments[0] if arguments else ROOT / "build" / "default").resolve()
MESSAGES = int(arguments[1]) if len(arguments) > 1 else 100_000
# gathering_bench reads its build folder and size from the command line.
sys.argv = [sys.argv[0], str(BUILD), str(MESSAGES)]
import gathering_bench as gathering  # noqa: E402

BENCH = BUILD / "app" / "qt" / "bench" / "big_legend_bench"


def main():
    with tempfile.TemporaryDirectory() as work:
        data = gathering.gathered_store(pathlib.Path(work), MESSAGES)
        bench_env = dict(os.environ, ORVANE_BENCH_STANDIN_DATA=str(data))
        subprocess.run([str(BENCH), *bench_arguments], env=bench_env, check=True)


if __name__ == "__main__":
    main()
