#!/usr/bin/env python3
"""Every link and tree path that README.md and docs/*.md name exists.

    check_doc_links.py SOURCE_DIR [DOC ...]

Without DOCs, README.md and every docs/*.md of SOURCE_DIR are read. A doc
names the tree in two ways, and both are held to it:

- a Markdown link or image, `[text](target)`: a relative target is a file or
  folder beside the doc, and its `#fragment` a heading of the Markdown file it
  points to (a bare `#fragment`, a heading of the doc itself);
- a path in backticks, also each word of a command in backticks, whose first
  part is a top-level entry of the tree (`scripts/run.sh`,
  `standin/bench/flood_bench.py`, `docs/images/x.png`). A path that is not
  in the tree passes only when it is what the build makes from that folder: a
  name the folder's (or a parent's) CMakeLists.txt declares, as the
  benchmark programs run from the build folder are named.

Build outputs (`build/...`), the user's paths (`~/...`, `$XDG_...`, absolute
paths) and web addresses are not the tree's and are left alone. Prints each
dead one as DOC:LINE: what, and exits 1 when there is one.
"""

import fnmatch
import pathlib
import re
import sys

LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
CODE = re.compile(r"(`+)(.+?)\1")
FENCE = re.compile(r"^\s*(```|~~~)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
# What may stand before a path in a command word: `VAR=path`, `--opt=path`.
ASSIGNMENT = re.compile(r"^[A-Za-z_-][A-Za-z0-9_-]*=")
PATH_WORD = re.compile(r"^[A-Za-z0-9_.+@-][A-Za-z0-9_.+@*/-]*$")


def slug(heading):
    """The anchor a heading gets where the docs are read (GitHub's rule)."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link: its text
    text = text.lower().replace("`", "")
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        seen = {}
        found = set()
        fenced = False
        for line in path.read_text(encoding="utf-8").splitlines():
            if FENCE.match(line):
                fenced = not fenced
                continue
            match = None if fenced else HEADING.match(line)
            if match:
                base = slug(match.group(2))
                count = seen.get(base, 0)
                seen[base] = count + 1
                found.add(base if count == 0 else f"{base}-{count}")
        cache[path] = found
    return cache[path]


def declared_by_build(root, path):
    """A path the build makes in its folder: a name a CMakeLists.txt of the
    folder or of a folder above it declares as a whole word."""
    name = re.escape(path.name)
    folder = path.parent
    while True:
        cmake = folder / "CMakeLists.txt"
        if cmake.is_file() and re.search(rf"(?<![\w.-]){name}(?![\w.-])",
                                         cmake.read_text(encoding="utf-8")):
            return True
        if folder == root:
            return False
        folder = folder.parent


def tree_path_problem(root, top, word):
    """Why the word, a path in backticks, is not in the tree; None if it is
    or it is no tree path."""
    word = ASSIGNMENT.sub("", word).rstrip(".,;:")
    if word.startswith("./"):
        word = word[2:]
    if not PATH_WORD.match(word) or "/" not in word:
        return None
    first = word.split("/", 1)[0]
    if first not in top or first == "build":
        return None
    if "*" in word:
        folder = root / word.rsplit("/", 1)[0]
        pattern = word.rsplit("/", 1)[1]
        if folder.is_dir() and any(fnmatch.fnmatch(p.name, pattern) for p in folder.iterdir()):
            return None
        return f"no file matches {word}"
    path = root / word.rstrip("/")
    if path.exists():
        return None
    if not word.endswith("/") and path.parent.is_dir() and declared_by_build(root, path):
        return None
    return f"{word} is not in the tree"


def link_problem(root, doc, target):
    if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I) or target.startswith("//"):
        return None  # a web address or mail link
    path_part, _, fragment = target.partition("#")
    if path_part.startswith("/"):
        return f"{target}: an absolute link is not the tree's"
    path = (doc.parent / path_part).resolve() if path_part else doc
    try:
        path.relative_to(root)
    except ValueError:
        return f"{target} points out of the tree"
    if not path.exists():
        return f"{target}: {path_part} is not in the tree"
    if fragment and path.suffix == ".md" and fragment not in anchors(path):
        return f"{target}: no heading #{fragment} in {path.relative_to(root)}"
    return None


def check(root, doc):
    root = root.resolve()
    doc = doc.resolve()
    top = {entry.name for entry in root.iterdir()}
    problems = []
    fenced = False
    for number, line in enumerate(doc.read_text(encoding="utf-8").splitlines(), 1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        found = []
        # An indented block is a command: its words are read as a code span's.
        spans = [line] if fenced or line.startswith("    ") else [m.group(2) for m in CODE.finditer(line)]
        for span in spans:
            for word in span.split():
                found.append(tree_path_problem(root, top, word.strip("'\"()")))
        if not (fenced or line.startswith("    ")):
            for match in LINK.finditer(CODE.sub("", line)):
                found.append(link_problem(root, doc, match.group(1)))
        where = doc.relative_to(root) if doc.is_relative_to(root) else doc
        problems.extend(f"{where}:{number}: {p}" for p in found if p)
    return problems


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = pathlib.Path(argv[1])
    docs = [pathlib.Path(d) for d in argv[2:]]
    if not docs:
        docs = [root / "README.md", *sorted((root / "docs").glob("*.md"))]
    problems = [p for doc in docs for p in check(root, doc)]
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} dead links or paths", file=sys.stderr)
        return 1
    print(f"{len(docs)} docs: every link and tree path is there")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
