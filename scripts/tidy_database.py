#!/usr/bin/env python3
"""Writes the compile database that clang-tidy reads: one command per source
file of the tree, so a file that two targets compile is checked once, and no
generated source (below the build folders) is checked at all.

    tidy_database.py BUILD_DIR OUT_DIR

Reads BUILD_DIR/compile_commands.json and writes OUT_DIR/compile_commands.json;
a file keeps the first of its commands.
"""

import json
import os
import pathlib
import sys


def source_path(entry):
    return os.path.realpath(os.path.join(entry["directory"], entry["file"]))


def tidy_entries(entries, source_dir):
    """The entries to check: the tree's own files outside build/, each once."""
    build_dir = os.path.join(source_dir, "build") + os.sep
    seen = set()
    kept = []
    for entry in entries:
        path = source_path(entry)
        if not path.startswith(source_dir + os.sep) or path.startswith(build_dir):
            continue
        if path in seen:
            continue
        seen.add(path)
        kept.append(entry)
    return kept


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build_dir, out_dir = pathlib.Path(argv[1]), pathlib.Path(argv[2])
    source_dir = str(pathlib.Path(__file__).resolve().parent.parent)
    entries = json.loads((build_dir / "compile_commands.json").read_text())
    out_dir.mkdir(parents=True, exist_ok=True)
    (out_dir / "compile_commands.json").write_text(
        json.dumps(tidy_entries(entries, source_dir), indent=1))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
