"""scripts/tidy_database.py keeps one command per file of the tree and leaves
out files below build/ and outside the tree.

    tidy_database_test.py
"""

import json
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "tidy_database.py"
SOURCE_DIR = SCRIPT.parent.parent


def entry(directory, file, output):
    return {"directory": str(directory), "file": str(file),
            "command": f"c++ -o {output} -c {file}"}


class TidyDatabaseTest(unittest.TestCase):
    def test_each_file_of_the_tree_once_with_its_first_command(self):
        build = SOURCE_DIR / "build" / "default"
        entries = [
            entry(build, SOURCE_DIR / "app/a.cpp", "first.o"),
            entry(build / "app", "../../../app/a.cpp", "second.o"),
            entry(build, SOURCE_DIR / "app/b.cpp", "b.o"),
            entry(build, build / "app/generated.cpp", "generated.o"),
            entry(build, "/usr/src/outside.cpp", "outside.o"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            database_in = pathlib.Path(folder) / "in"
            database_in.mkdir()
            (database_in / "compile_commands.json").write_text(json.dumps(entries))
            database_out = pathlib.Path(folder) / "out"
            subprocess.run([sys.executable, str(SCRIPT), str(database_in), str(database_out)],
                           check=True)
            kept = json.loads((database_out / "compile_commands.json").read_text())
        self.assertEqual([e["command"].split()[2] for e in kept], ["first.o", "b.o"])


if __name__ == "__main__":
    unittest.main()
