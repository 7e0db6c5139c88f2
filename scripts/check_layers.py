#!/usr/bin/env python3
"""Fails when an #include points against the layer order.

Every folder has a rank; a file may include headers of its own rank or below.
Files under a folder's tests/ or fuzz/ count as the top of that folder. Folders
on one rank (import, editor, notebook) may include each other. The list is the
layering of the repository from the bottom up; a new folder must be added here
before its code builds.

Inside converter/objectdb the same rule holds between floors: every file of
the engine has a floor (FLOORS) and may include headers of its own floor or
below. A new file there must be given its floor."""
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
SEPARATE = {"core/": ("converter/",), "launchers/": ("converter/",),
            # the database engine knows nothing of the sequence model
            "converter/objectdb/": ("converter/model/",)}
SOURCE_DIRS = ["platform", "converter", "core", "launchers"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')

# Floors of the object database engine, from the bottom up; a module is its
# .h and .cpp.
OBJECTDB = "converter/objectdb/"
FLOORS = {}
for _floor, _modules in enumerate([
    # 0: types, the cache budget, record formats, strings, class traces
    "NeoTypes NeoCache NeoFormat NeoString NeoClassTrace",
    # 1: the class registry, the persistent base with its refer and busy
    #    guards, streams, and the file-space interface the database implements
    "NeoMetaClass NeoPersist NeoPersistMA NeoValue NeoStream NeoStreamMA NeoFileSpace NeoJournal",
    # 2: trees: nodes, the inner node, their search, selects, the free-space
    #    list, ID indexes
    "NeoNode NeoInode NeoNodeSearch NeoSelect NeoFreeList NeoIDIndex",
    # 3: the database and its class table, iterators and upkeep
    "NeoDatabase NeoClass NeoSubclass NeoClassIndex NeoClassTable NeoIterator NeoMaintenance",
    # 4: structures kept in a database: length, parent and ID-list indexes,
    #    part lists, blobs
    "NeoLengthIndex NeoParentIndex NeoIDList NeoPartMgr NeoBlob",
    # 5: the application and document adapters, the engine's class registration
    "NeoDoc NeoApp NeoRegister",
]):
    for _module in _modules.split():
        FLOORS[_module] = _floor
# Includes allowed against the floors: (file, included module) -> reason.
# None at present.
FLOOR_EXCEPTIONS = {}


def module_of(path):
    return os.path.splitext(os.path.basename(path))[0]


def floor_errors(rel, lineno, inc):
    """Errors of one include made by a file of the engine (tests and fuzz
    excepted): the file must have a floor and include nothing above it."""
    if not rel.startswith(OBJECTDB) or "/" in rel[len(OBJECTDB):]:
        return []
    mine = FLOORS.get(module_of(rel))
    if mine is None:
        return [f"{rel}: file has no floor in converter/objectdb (FLOORS in scripts/check_layers.py)"]
    if not inc.startswith(OBJECTDB):
        return []
    theirs = FLOORS.get(module_of(inc))
    if theirs is None or theirs <= mine or (os.path.basename(rel), module_of(inc)) in FLOOR_EXCEPTIONS:
        return []
    return [f"{rel}:{lineno}: includes {inc}, which lies on a higher floor ({theirs} above {mine})"]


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
                        errors.extend(floor_errors(rel, lineno, inc))
                        theirs = rank_of(inc)
                        for sep, banned in SEPARATE.items():
                            if rel.startswith(sep) and inc.startswith(banned):
                                errors.append(f"{rel}:{lineno}: {inc} (a separate deliverable)")
                        top_of_folder = in_tests and inc.startswith(own)
                        if theirs[1] > mine[1] and not top_of_folder:
                            errors.append(f"{rel}:{lineno}: includes {inc}, which lies above it")
    errors = list(dict.fromkeys(errors))
    for e in errors:
        print(e, file=sys.stderr)
    if errors:
        print(f"{len(errors)} include(s) against the layer order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
