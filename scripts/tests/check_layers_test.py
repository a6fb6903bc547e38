"""scripts/check_layers.py finds every edge that points up the layer list,
on small trees made for each case.

    check_layers_test.py
"""

import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "check_layers.py"

# Three layers: base/ first, then top/ with its own sub-layer top/extra/
# listed after it, so top/ may use base/ but neither base/ nor top/ may use
# top/extra/.
ARCHITECTURE = """# Tree

| Folder | What it holds |
|---|---|
| `base/` | the base, headers in `base/include/base/` |
| `top/` | the top |
| `top/extra/`, `more/` | one row, two folders |
"""

BASE_CMAKE = """add_library(base_lib STATIC src/Base.cpp)  # the base
target_include_directories(base_lib PUBLIC include)
"""
TOP_CMAKE = """add_library(top_lib STATIC src/Top.cpp)
target_link_libraries(top_lib
  PUBLIC base_lib
  PRIVATE Threads::Threads)
"""
EXTRA_CMAKE = """add_library(extra_lib STATIC src/Extra.cpp)
target_include_directories(extra_lib PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
"""
EXTRA_TESTING_CMAKE = """add_library(extra_testing INTERFACE)
target_include_directories(extra_testing INTERFACE .)
"""

BASE_FILES = {
    "docs/architecture.md": ARCHITECTURE,
    "base/CMakeLists.txt": BASE_CMAKE,
    "base/include/base/Base.h": "#pragma once\n#include <vector>\n",
    "base/src/Base.cpp": '#include "base/Base.h"\n#include <string>\n',
    "top/CMakeLists.txt": TOP_CMAKE,
    "top/src/Top.cpp": "#include <base/Base.h>\n",
    "top/extra/CMakeLists.txt": EXTRA_CMAKE,
    "top/extra/include/extra/Extra.h": "#pragma once\n#include <base/Base.h>\n",
    "top/extra/src/Extra.cpp": '#include "extra/Extra.h"\n#include "../../src/Top.cpp"\n',
    "top/extra/testing/CMakeLists.txt": EXTRA_TESTING_CMAKE,
    "top/extra/testing/Helper.h": "#pragma once\n",
    # A build folder is output, never read.
    "build/default/gen/Upward.cpp": "#include <extra/Extra.h>\n",
}


class CheckLayersTest(unittest.TestCase):
    def run_check(self, extra_files):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            for name, text in {**BASE_FILES, **extra_files}.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text)
            result = subprocess.run(
                [sys.executable, str(SCRIPT), str(root)], capture_output=True, text=True
            )
        return result.returncode, result.stdout

    def test_a_tree_whose_edges_all_point_down_passes(self):
        status, output = self.run_check({})
        self.assertEqual(0, status, output)

    def test_each_kind_of_upward_edge_fails_and_is_named(self):
        cases = [
            (
                "angle include of a later layer's header",
                {"base/src/Up.cpp": "#include <extra/Extra.h>\n"},
                "base/src/Up.cpp:1: includes top/extra/include/extra/Extra.h",
            ),
            (
                "quoted include by a relative path, after other lines",
                {"top/src/Up.h": '#pragma once\n\n#  include "../extra/src/Extra.cpp"\n'},
                "top/src/Up.h:3: includes top/extra/src/Extra.cpp",
            ),
            (
                "a sub-folder listed after its parent is a later layer",
                {"top/src/Up.cpp": '#include "extra/Extra.h"\n'},
                "top/ uses top/extra/",
            ),
            (
                "the second folder of a row",
                {"more/include/more/More.h": "#pragma once\n",
                 "base/src/More.cpp": "#include <more/More.h>\n"},
                "base/ uses more/",
            ),
            (
                "target_link_libraries of a later layer's library",
                {"base/CMakeLists.txt": BASE_CMAKE + "target_link_libraries(base_lib PRIVATE top_lib)\n"},
                "base_lib links top_lib: base/ uses top/",
            ),
            (
                "a test helper function's LIBS list",
                {"top/tests/CMakeLists.txt":
                     "orvane_add_gtest(top_tests SOURCES T.cpp LIBS base_lib extra_lib LABELS x)\n"},
                "top_tests links extra_lib: top/ uses top/extra/",
            ),
            (
                "a test that uses a later layer's code, not its test helpers",
                {"base/tests/UpTest.cpp": "#include <extra/Extra.h>\n"},
                "base/tests/UpTest.cpp:1: includes top/extra/include/extra/Extra.h",
            ),
            (
                "source in a folder the list does not name",
                {"loose/Loose.cpp": "int x;\n"},
                "loose/Loose.cpp: in no folder that docs/architecture.md lists",
            ),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                status, output = self.run_check(files)
                self.assertEqual(1, status, output)
                self.assertIn(expected, output)

    def test_tests_may_use_any_layers_test_helpers(self):
        status, output = self.run_check(
            {
                "base/tests/CMakeLists.txt":
                    "orvane_add_gtest(base_tests SOURCES BaseTest.cpp LIBS base_lib extra_testing)\n",
                "base/tests/BaseTest.cpp": '#include "Helper.h"\n#include <base/Base.h>\n',
                "base/bench/Bench.cpp": '#include "../../top/extra/testing/Helper.h"\n',
            }
        )
        self.assertEqual(0, status, output)

    def test_commented_out_links_and_outside_headers_are_not_edges(self):
        status, output = self.run_check(
            {
                "base/CMakeLists.txt": BASE_CMAKE + "# target_link_libraries(base_lib top_lib)\n",
                "base/src/Outside.cpp": "#include <QWidget>\n#include <gtest/gtest.h>\n",
            }
        )
        self.assertEqual(0, status, output)


if __name__ == "__main__":
    unittest.main()
