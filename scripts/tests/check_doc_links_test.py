"""scripts/check_doc_links.py finds every dead link and tree path of the
docs, on a small tree made for each case, and leaves what is no tree path
alone.

    check_doc_links_test.py
"""

import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "check_doc_links.py"

TREE = {
    "scripts/run.sh": "#!/bin/sh\n",
    "standin/bench/flood_bench.py": "",
    "foundation/bench/CMakeLists.txt": "orvane_add_benchmark(text_conversion_bench\n  SOURCES B.cpp)\n",
    "foundation/bench/B.cpp": "",
    "docs/images/window.png": "",
    "docs/running.md": "# Running\n\n## The data server, its port\n\n## Logs\n\n## Logs\n",
}

# What a doc that stays sound may hold: links into the tree and to headings,
# commands with their paths, and paths that are not the tree's.
SOUND = """# Orvane

![The window](docs/images/window.png) [the port](docs/running.md#the-data-server-its-port),
[the second logs](docs/running.md#logs-1), [here](#orvane), [web](https://example.org/x).

    scripts/run.sh

Run `python3 standin/bench/flood_bench.py build/default --calls 300` or
`foundation/bench/text_conversion_bench --benchmark_filter=x` from the build
folder; `LD_PRELOAD=build/default/libOrvFileOpen.so PROGRAM`, the screenshots
`build/default/screenshots/system-*.png`, `~/.local/share/orvane/`,
`$XDG_STATE_HOME/orvane/`, `/usr/bin/ghost-editor`, `help/index.html`,
`orvane/platform/desktop/x11/` and `docs/images/*.png`.

```
scripts/run.sh --headless
```
"""


class CheckDocLinksTest(unittest.TestCase):
    def run_check(self, readme):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            for name, text in {**TREE, "README.md": readme}.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text, encoding="utf-8")
            return subprocess.run([sys.executable, str(SCRIPT), str(root)],
                                  capture_output=True, text=True, timeout=60)

    def test_sound_docs_pass(self):
        result = self.run_check(SOUND)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_each_dead_link_or_path_is_named(self):
        cases = [
            ("a moved doc", "[the port](docs/run.md)", "docs/run.md is not in the tree"),
            ("a heading renamed", "[port](docs/running.md#the-port)", "no heading #the-port"),
            ("a heading of the doc itself", "[up](#top)", "no heading #top"),
            ("a picture gone", "![w](docs/images/old.png)", "docs/images/old.png is not in the tree"),
            ("a script moved", "Run `python3 standin/flood_bench.py build/default`.",
             "standin/flood_bench.py is not in the tree"),
            ("a command in a block", "    scripts/start.sh --headless", "scripts/start.sh is not in the tree"),
            ("a program no build makes", "`foundation/bench/utf_bench --x`",
             "foundation/bench/utf_bench is not in the tree"),
            ("a pattern matching nothing", "`docs/images/*.svg`", "no file matches docs/images/*.svg"),
            ("a link out of the tree", "[x](../elsewhere.md)", "points out of the tree"),
        ]
        for what, line, expected in cases:
            with self.subTest(what):
                result = self.run_check(SOUND + "\n" + line + "\n")
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(expected, result.stdout)
                # Named where it is: the line after the sound doc's own.
                self.assertIn(f"README.md:{SOUND.count(chr(10)) + 2}:", result.stdout)


if __name__ == "__main__":
    unittest.main()
