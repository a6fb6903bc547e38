#!/usr/bin/env python3
"""Holds the tree's #include lines and target_link_libraries against the
layer list of docs/architecture.md, where each layer may use only itself and
the layers listed above it.

    check_layers.py [SOURCE_DIR]

Tests and benchmarks (files below a tests/ or bench/ folder, and the targets
made there or by the test helpers' functions) may also use the test helpers
(testing/ folders) of any layer, as the stand-in's starter or the VM harness.

Prints one line per upward edge, per C/C++ file or target outside every
listed folder, and exits with 1 when there is any.
"""

import os
import pathlib
import posixpath
import re
import sys

SOURCE_SUFFIXES = {".c", ".cc", ".cpp", ".h", ".hpp", ".inc"}
SKIPPED_FOLDERS = {".git", "build"}

TABLE_ROW = re.compile(r"^\|\s*(`[^|]*)\|")
FOLDER_CELL = re.compile(r"`([^`]+/)`")
INCLUDE_LINE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]', re.MULTILINE)
CMAKE_COMMAND = re.compile(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(")

# Commands whose first argument names a new target.
TARGET_MAKERS = {
    "add_library",
    "add_executable",
    "orvane_add_gtest",
    "orvane_add_qt_test",
    "orvane_add_jvm_gtest",
    "orvane_add_jni_library",
    "orvane_add_benchmark",
    "orvane_add_fuzzer",
}
# In the helpers above, the libraries follow this keyword.
LINK_KEYWORD = "LIBS"
TEST_MAKERS = {"orvane_add_gtest", "orvane_add_qt_test", "orvane_add_jvm_gtest", "orvane_add_benchmark"}
LINK_SCOPES = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE"}
INCLUDE_SCOPES = {"PUBLIC", "PRIVATE", "INTERFACE", "SYSTEM", "BEFORE", "AFTER"}


def read_layers(architecture):
    """The listed folders, each with its place in the list (0 is the lowest
    layer); a folder named in two rows keeps its first place."""
    layers = {}
    place = 0
    for line in architecture.read_text(encoding="utf-8").splitlines():
        row = TABLE_ROW.match(line)
        if not row:
            continue
        folders = FOLDER_CELL.findall(row.group(1))
        if not folders:
            continue
        for folder in folders:
            layers.setdefault(folder.rstrip("/"), place)
        place += 1
    return layers


def folder_of(relative, layers):
    """The listed folder that holds a path: the longest listed prefix."""
    parts = pathlib.PurePosixPath(relative).parts
    for length in range(len(parts), 0, -1):
        candidate = "/".join(parts[:length])
        if candidate in layers:
            return candidate
    return None


def tree_files(root):
    for folder, subfolders, files in os.walk(root):
        relative = pathlib.Path(folder).relative_to(root)
        if relative == pathlib.Path("."):
            subfolders[:] = [name for name in subfolders if name not in SKIPPED_FOLDERS]
        subfolders.sort()
        for name in sorted(files):
            yield (relative / name).as_posix()


def is_test_code(relative):
    """Tests and benchmarks, which may use the test helpers of any layer."""
    return not {"tests", "bench"}.isdisjoint(pathlib.PurePosixPath(relative).parts)


def is_test_helper(relative):
    return "testing" in pathlib.PurePosixPath(relative).parts


def strip_cmake_comments(text):
    return "\n".join(re.sub(r"(^|\s)#.*$", "", line) for line in text.splitlines())


def cmake_commands(text):
    """(name, arguments) of each command call, with nested parentheses kept
    inside the arguments."""
    text = strip_cmake_comments(text)
    position = 0
    while True:
        match = CMAKE_COMMAND.search(text, position)
        if not match:
            return
        depth, end = 1, match.end()
        while end < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[end], 0)
            end += 1
        yield match.group(1), text[match.end() : end - 1].split()
        position = end


def expand_folder(argument, cmake_folder, root):
    """A folder argument of target_include_directories as a path below the
    root, or None for what the check cannot follow (variables of callers)."""
    argument = re.sub(r"^\$<BUILD_INTERFACE:(.*)>$", r"\1", argument)
    argument = argument.replace("${CMAKE_CURRENT_SOURCE_DIR}", str(root / cmake_folder))
    for name in ("${PROJECT_SOURCE_DIR}", "${CMAKE_SOURCE_DIR}"):
        argument = argument.replace(name, str(root))
    if "$" in argument:
        return None
    path = pathlib.Path(argument)
    if not path.is_absolute():
        path = root / cmake_folder / path
    try:
        return pathlib.Path(*path.resolve().relative_to(root.resolve()).parts)
    except ValueError:
        return None


class Tree:
    def __init__(self, root):
        self.root = pathlib.Path(root)
        self.layers = read_layers(self.root / "docs" / "architecture.md")
        self.files = list(tree_files(self.root))
        self.file_set = set(self.files)
        self.targets = {}  # target -> folder of the list file that makes it
        self.test_targets = set()
        self.resolved = {}  # header -> the files it names below the include roots
        self.links = []  # (list file, target, library)
        self.include_roots = set()
        for relative in self.files:
            parts = pathlib.PurePosixPath(relative).parts[:-1]
            if "include" in parts:
                self.include_roots.add("/".join(parts[: parts.index("include") + 1]))
        self.read_cmake()

    def read_cmake(self):
        for relative in self.files:
            name = pathlib.PurePosixPath(relative).name
            if name != "CMakeLists.txt" and not name.endswith(".cmake"):
                continue
            folder = pathlib.PurePosixPath(relative).parent.as_posix()
            text = (self.root / relative).read_text(encoding="utf-8")
            for command, arguments in cmake_commands(text):
                self.read_command(relative, folder, command.lower(), arguments)

    def read_command(self, list_file, folder, command, arguments):
        if not arguments or "$" in arguments[0]:
            return
        if command in TARGET_MAKERS:
            self.targets.setdefault(arguments[0], folder)
            if command in TEST_MAKERS or is_test_code(folder):
                self.test_targets.add(arguments[0])
            if LINK_KEYWORD in arguments:
                for library in arguments[arguments.index(LINK_KEYWORD) + 1 :]:
                    if library.isupper():
                        break
                    self.links.append((list_file, arguments[0], library))
        elif command == "target_link_libraries":
            for library in arguments[1:]:
                if library not in LINK_SCOPES:
                    self.links.append((list_file, arguments[0], library))
        elif command == "target_include_directories":
            for argument in arguments[1:]:
                if argument in INCLUDE_SCOPES:
                    continue
                path = expand_folder(argument, folder, self.root)
                if path is not None:
                    self.include_roots.add(path.as_posix())

    def resolve(self, including, quoted, header):
        """The tree files an #include line may name; none for a header from
        outside the tree."""
        if quoted:
            local = posixpath.normpath(posixpath.join(posixpath.dirname(including), header))
            if local in self.file_set:
                return [local]
        if header not in self.resolved:
            self.resolved[header] = [
                candidate
                for candidate in (
                    posixpath.normpath(posixpath.join(include_root, header))
                    for include_root in sorted(self.include_roots)
                )
                if candidate in self.file_set
            ]
        return self.resolved[header]

    def problems(self):
        found = []
        for relative in self.files:
            if pathlib.PurePosixPath(relative).suffix not in SOURCE_SUFFIXES:
                continue
            folder = folder_of(relative, self.layers)
            if folder is None:
                found.append(f"{relative}: in no folder that docs/architecture.md lists")
                continue
            text = (self.root / relative).read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE_LINE.finditer(text):
                line = text.count("\n", 0, match.start()) + 1
                for header in self.resolve(relative, match.group(1) == '"', match.group(2)):
                    used = folder_of(header, self.layers)
                    if is_test_code(relative) and is_test_helper(header):
                        continue
                    if used is not None and self.layers[used] > self.layers[folder]:
                        found.append(
                            f"{relative}:{line}: includes {header}: "
                            f"{folder}/ uses {used}/, which comes after it"
                        )
        for list_file, target, library in self.links:
            if target not in self.targets or library not in self.targets:
                continue
            user = folder_of(self.targets[target], self.layers)
            used = folder_of(self.targets[library], self.layers)
            if target in self.test_targets and is_test_helper(self.targets[library]):
                continue
            if user is None:
                found.append(f"{list_file}: target {target} is in no listed folder")
            elif used is not None and self.layers[used] > self.layers[user]:
                found.append(
                    f"{list_file}: {target} links {library}: "
                    f"{user}/ uses {used}/, which comes after it"
                )
        return found


def main(argv):
    root = pathlib.Path(argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parents[1])
    tree = Tree(root)
    problems = tree.problems()
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} edge(s) against the layer list of docs/architecture.md")
        return 1
    print(f"{len(tree.layers)} folders, {len(tree.targets)} targets: every edge points down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
