#!/usr/bin/env python3
"""Fails when an #include points against the layer order.

Every folder has a rank; a file may include headers of its own rank or below.
Files under a folder's tests/ or fuzz/ count as the top of that folder. Folders
on one rank (editor, notebook) may include each other. The list is the
layering of the repository from the bottom up; a new folder must be added here
before its code builds.

An include is checked as the compiler finds it: a quote include is looked up
beside the including file first (so a bare "Name.h" or a "../" path is the
file of that folder), then from the repository root; an angle include of a
project header is looked up from the root. Every spelling that reaches a
project file is held to the same rule.

Inside converter/objectdb, converter/archive and converter/documents the same
rule holds between floors: every file of such a folder has a floor
(FLOOR_TABLES) and may include headers of its own floor or below, so that
no circle of includes spans two floors. A new file there must be given its
floor.

`check_layers.py --self-test` checks the checker on a small tree of its own."""
import os
import re
import sys
import tempfile

# (path prefix, rank); the longest matching prefix wins.
LAYERS = [
    ("platform/toolbox/", 0),
    # the display back end: pixel surfaces, events, ticks, clipboard, frame
    ("platform/display/", 1),
    ("platform/quickdraw/", 2),
    # the drawn managers: windows and the screen, menus, controls, dialogs,
    # cursors, TextEdit, scrap, drag
    ("platform/managers/", 3),
    ("platform/classlib/", 4),
    ("platform/win32/", 5),
    ("platform/automation/", 5),
    ("platform/", 6),
    ("converter/model/base/", 10),
    ("converter/model/sequence/", 11),
    ("converter/model/thermo/", 12),
    ("converter/model/params/", 13),
    ("converter/model/search/", 14),
    ("converter/model/results/", 15),
    ("converter/model/", 16),
    ("converter/objectdb/", 20),
    ("converter/archive/", 30),
    # the trace-file format and library: platform files and memory only
    ("converter/import/trace/", 34),
    # sequence import: the documents call it; it knows no document kind
    ("converter/import/", 35),
    ("converter/documents/", 40),
    # the documents reach their views only by class name, never by include
    ("converter/editor/", 50),
    ("converter/notebook/", 50),
    ("converter/export/", 60),
    # independent deliverables: above all of platform/, apart from converter/
    ("core/", 70),
    ("launchers/", 70),
]
# Independent deliverables never reach into the converter.
SEPARATE = {"core/": ("converter/",), "launchers/": ("converter/",),
            # the database engine knows nothing of the sequence model
            "converter/objectdb/": ("converter/model/",)}
SOURCE_DIRS = ["platform", "converter", "core", "launchers"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# Floors of the folders kept in floors, from the bottom up; a module is its
# .h and .cpp.
FLOOR_TABLES = {
    "converter/objectdb/": [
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
    ],
    "converter/archive/": [
        # 0: the schema's class ids and the stored field coding
        "ArchiveSchema StoredFields",
        # 1: the index classes' interface and the document and result records
        "ArchiveIndexes DocRecords ResultRecords",
        # 2: the per-assay records, the index classes and their keys, the
        #    database document
        "AssayDocRecords ArchiveIndexClasses ArchiveIndexKeys DatabaseDocument",
        # 3: the archive and export documents, the class registration
        "ArchiveDocument ExportDocument ArchiveRegistration",
        # 4: the results document over the archive
        "ResultsDocument",
    ],
    "converter/documents/": [
        # 0: the program's built-in resources, the application-wide globals
        #    and document makers, file rules,
        #    the preference document, floating windows, editor parameters
        #    and the notebook as the documents reach it, the primer test
        #    calculators, the text document, the about box and the archive's
        #    names dialog as the documents reach it
        "ProgramResources ApplicationGlobals DocumentFiles PreferenceDocument FloatingWindows DNAEditorParameters DocumentNotebook DialogTypeAhead ArchiveNamesDialog "
        "PrimerTestDocument PrimerTestEditing TextDocument AboutBox",
        # 1: the request protocol, alignment import, the tools' dialogs, the
        #    preferences dialog's pages and working copies, the
        #    application's small commands
        "RequestProtocol AlignmentImport ToolDialogs PreferencesDialog ApplicationCommands",
        # 2: the base document and the client commands, the
        #    request queue with its search tasks
        "OVDocument PPClientCommands SchedulerDocument SearchTasks",
        # 3: the DNA PCR document with its commands, requests, import,
        #    scripting and menus, the kinds' kit
        "DNAPCRDocument DNAPCRCommands PrimerRequests DNAPCRImport DNAPCRScripting DNAPCRMenus AssayKindKit",
        # 4: the assay kinds and their reports
        "AssayDocuments AlleleSpecificPCRDocument MultiplexDocument DNAPCRRequests AssayReports",
        # 5: the kind table, the archive host and records, the application,
        #    the batch, the allele-specific page's rules
        "DocumentKinds ApplicationArchiveHost DNAPCRArchive AmpliScribeApplication BatchDocument AlleleSpecificPage",
    ],
}
FLOORS = {}
for _folder, _floors in FLOOR_TABLES.items():
    for _floor, _modules in enumerate(_floors):
        for _module in _modules.split():
            FLOORS[_folder + _module] = _floor
# Includes allowed against the floors: (file, included module) -> reason.
# None at present.
FLOOR_EXCEPTIONS = {}


def module_of(path):
    return os.path.splitext(os.path.basename(path))[0]


def floored_folder(path):
    """The floored folder a file lies directly in, or None."""
    for folder in FLOOR_TABLES:
        if path.startswith(folder) and "/" not in path[len(folder):]:
            return folder
    return None


def floor_errors(rel, lineno, inc):
    """Errors of one include made by a file of a floored folder (tests and
    fuzz excepted): it may include nothing of its folder above its floor."""
    folder = floored_folder(rel)
    mine = FLOORS.get(folder + module_of(rel)) if folder else None
    if mine is None or floored_folder(inc) != folder:
        return []
    theirs = FLOORS.get(folder + module_of(inc))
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


def resolve(root, rel, bracket, name):
    """The project file an include names, relative to the root, as the
    compiler finds it (the including file's folder first for a quote
    include, then the root, which is the build's include directory); None
    for a header from outside the project."""
    tries = [os.path.dirname(rel)] if bracket == '"' else []
    for base in tries + [""]:
        path = os.path.normpath(os.path.join(base, name))
        if path.startswith(".."):
            continue
        if os.path.isfile(os.path.join(root, path)):
            return path.replace(os.sep, "/")
    # A header that is not there yet is still held to the order when it is
    # spelled from the root.
    if bracket == '"' and name.startswith(tuple(p for p, _ in LAYERS)):
        return os.path.normpath(name)
    return None


def check(root):
    """Every error of the tree under root, in file order."""
    errors = []
    for top in SOURCE_DIRS:
        for dirpath, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                own = owner(rel)
                mine = rank_of(own) if own != rel else rank_of(rel)
                if mine is None:
                    errors.append(f"{rel}: folder has no place in the layer order")
                    continue
                in_tests = own != rel
                folder = floored_folder(rel)
                if folder and folder + module_of(rel) not in FLOORS:
                    errors.append(f"{rel}: file has no floor in {folder.rstrip('/')} "
                                  "(FLOOR_TABLES in scripts/check_layers.py)")
                with open(full, encoding="latin-1") as fh:
                    for lineno, line in enumerate(fh, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        inc = resolve(root, rel, m.group(1), m.group(2))
                        if inc is None or not inc.startswith(tuple(p for p, _ in LAYERS)):
                            continue
                        errors.extend(floor_errors(rel, lineno, inc))
                        theirs = rank_of(inc)
                        for sep, banned in SEPARATE.items():
                            if rel.startswith(sep) and inc.startswith(banned):
                                errors.append(f"{rel}:{lineno}: {inc} (a separate deliverable)")
                        top_of_folder = in_tests and inc.startswith(own)
                        if theirs[1] > mine[1] and not top_of_folder:
                            errors.append(f"{rel}:{lineno}: includes {inc}, which lies above it")
    return list(dict.fromkeys(errors))


# Each case: files of a small tree, and whether the check must fail on it.
SELF_TEST_CASES = [
    ("a downward include passes",
     {"converter/export/A.cpp": '#include "converter/import/B.h"\n',
      "converter/import/B.h": ""}, False),
    ("an upward include fails",
     {"converter/import/B.cpp": '#include "converter/export/A.h"\n',
      "converter/export/A.h": ""}, True),
    ("an include of a higher floor fails",
     {"converter/archive/ArchiveSchema.h": '#include "converter/archive/ArchiveDocument.h"\n',
      "converter/archive/ArchiveDocument.h": ""}, True),
    ("a file of a floored folder needs a floor",
     {"converter/documents/Unlisted.cpp": ""}, True),
    ("a bare include of a folder's own header is that folder's file",
     {"converter/objectdb/NeoTypes.cpp": '#include "NeoDatabase.h"\n',
      "converter/objectdb/NeoDatabase.h": ""}, True),
    ("a bare include from tests/ reaches the folder's tests only",
     {"converter/archive/tests/test_b.cpp": '#include "Kit.h"\n',
      "converter/archive/tests/Kit.h": ""}, False),
    ("an angle include of a project header is held to the order",
     {"converter/archive/B.cpp": '#include <converter/documents/A.h>\n',
      "converter/documents/A.h": ""}, True),
    ("an angle include of a system header passes",
     {"converter/export/B.cpp": '#include <vector>\n'}, False),
    ("a ../ include is resolved against the including folder",
     {"converter/archive/B.cpp": '#include "../documents/A.h"\n',
      "converter/documents/A.h": ""}, True),
    ("a separate deliverable may not reach the converter",
     {"core/krnLib/K.cpp": '#include "converter/model/base/M.h"\n',
      "converter/model/base/M.h": ""}, True),
    ("a separate deliverable may use platform/",
     {"launchers/L.cpp": '#include "platform/win32/W.h"\n',
      "platform/win32/W.h": ""}, False),
    ("import lies below the documents",
     {"converter/import/I.cpp": '#include "converter/documents/A.h"\n',
      "converter/documents/A.h": ""}, True),
    ("the documents never include a view folder",
     {"converter/documents/A.cpp": '#include "converter/notebook/N.h"\n',
      "converter/notebook/N.h": ""}, True),
    ("quickdraw lies below the class library",
     {"platform/quickdraw/Q.cpp": '#include "platform/classlib/C.h"\n',
      "platform/classlib/C.h": ""}, True),
    ("the managers lie below the class library",
     {"platform/managers/M.cpp": '#include "platform/classlib/C.h"\n',
      "platform/classlib/C.h": ""}, True),
    ("the managers draw with quickdraw",
     {"platform/managers/M.cpp": '#include "platform/quickdraw/Q.h"\n',
      "platform/quickdraw/Q.h": ""}, False),
]


def self_test():
    failures = []
    for title, files, must_fail in SELF_TEST_CASES:
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as fh:
                    fh.write(text)
            errors = check(root)
        if bool(errors) != must_fail:
            failures.append(f"{title}: {'passed' if must_fail else 'failed'} ({errors})")
    for f in failures:
        print(f, file=sys.stderr)
    print(f"{len(SELF_TEST_CASES) - len(failures)} of {len(SELF_TEST_CASES)} cases as expected",
          file=sys.stderr)
    return 1 if failures else 0


def main(root):
    errors = check(root)
    for e in errors:
        print(e, file=sys.stderr)
    if errors:
        print(f"{len(errors)} include(s) against the layer order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["--self-test"]:
        sys.exit(self_test())
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
