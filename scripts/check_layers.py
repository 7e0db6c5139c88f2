#!/usr/bin/env python3
"""Fails when an #include points against the layer order.

Every folder has a rank; a file may include headers of its own rank or below.
Files under a folder's tests/ or fuzz/ count as the top of that folder. Folders
on one rank (import, editor, notebook) may include each other. The list is the
layering of the repository from the bottom up; a new folder must be added here
before its code builds."""
import os
import re
import sys

# (path prefix, rank); the longest matching prefix wins.
LAYERS = [
    ("platform/toolbox/", 0),
    ("platform/classlib/", 1),
    ("platform/win32/", 2),
    ("platform/automation/", 2),
    ("platform/", 3),
    ("converter/model/base/", 10),
    ("converter/model/sequence/", 11),
    ("converter/model/thermo/", 12),
    ("converter/model/params/", 13),
    ("converter/model/search/", 14),
    ("converter/model/results/", 15),
    ("converter/model/", 16),
    ("converter/objectdb/", 20),
    ("converter/archive/", 30),
    ("converter/documents/", 40),
    ("converter/import/", 50),
    ("converter/editor/", 50),
    ("converter/notebook/", 50),
    ("converter/export/", 60),
    ("core/", 70),
    ("launchers/", 70),
]
# Independent deliverables never reach into the converter.
SEPARATE = {"core/": ("converter/",), "launchers/": ("converter/",)}
SOURCE_DIRS = ["platform", "converter", "core", "launchers"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def rank_of(path):
    best = None
    for prefix, rank in LAYERS:
        if path.startswith(prefix) and (best is None or len(prefix) > len(best[0])):
            best = (prefix, rank)
    return best


def owner(path):
    """The folder a file belongs to: tests/ and fuzz/ count as their parent's."""
    parts = path.split("/")
    for i, p in enumerate(parts):
        if p in ("tests", "fuzz"):
            return "/".join(parts[:i]) + "/"
    return path


def main(root):
    errors = []
    for top in SOURCE_DIRS:
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root)
                own = owner(rel)
                mine = rank_of(own) if own != rel else rank_of(rel)
                if mine is None:
                    errors.append(f"{rel}: folder has no place in the layer order")
                    continue
                in_tests = own != rel
                with open(full, encoding="latin-1") as fh:
                    for lineno, line in enumerate(fh, 1):
                        m = INCLUDE.match(line)
                        if not m or "/" not in m.group(1):
                            continue
                        inc = m.group(1)
                        if not inc.startswith(tuple(p for p, _ in LAYERS)):
                            continue
                        theirs = rank_of(inc)
                        for sep, banned in SEPARATE.items():
                            if rel.startswith(sep) and inc.startswith(banned):
                                errors.append(f"{rel}:{lineno}: {inc} (a separate deliverable)")
                        top_of_folder = in_tests and inc.startswith(own)
                        if theirs[1] > mine[1] and not top_of_folder:
                            errors.append(f"{rel}:{lineno}: includes {inc}, which lies above it")
    for e in errors:
        print(e, file=sys.stderr)
    if errors:
        print(f"{len(errors)} include(s) against the layer order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
