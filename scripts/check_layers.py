#!/usr/bin/env python3
"""Fails when an #include points against the layer order.

Every folder has a rank; a file may include headers of its own rank or below.
Files under a folder's tests/ or fuzz/ count as the top of that folder. Folders
on one rank (platform/win32, platform/automation) may include each other. The
list is the layering of the repository from the bottom up; a new folder must
be added here before its code builds.

An include is checked as the compiler finds it: a quote include is looked up
beside the including file first (so a bare "Name.h" or a "../" path is the
file of that folder), then from the repository root; an angle include of a
project header is looked up from the root. Every spelling that reaches a
project file is held to the same rule.

A folder may stand on part of platform/ only (PLATFORM_PART): the
database engine includes of platform/ only the toolbox and the class
library's base, so that it links nothing drawn.

Inside the folders kept in floors (FLOOR_TABLES: the class library, the
database engine, the archive, the documents ...) the same rule holds
between floors: every file of such a folder has a floor
(FLOOR_TABLES) and may include headers of its own floor or below, so that
no circle of includes spans two floors. A new file there must be given its
floor.

Every file under the source folders is read, whatever its extension (a
header may be spelled .inc, .hpp or .ipp), and an #include line the checker
cannot read (a comment or a macro in the directive, a directive continued on
the next line) is refused rather than let through unchecked. Inside any
folder without a floor table no circle of includes may join its units (a
unit is a file's name without its extension), so that a circle can only
live inside one floor of a folder that has a table.

Two rules of the house are checked beside the includes, in the program's own
code (tests and fuzz targets aside):
- a catch block whose body only releases what it holds and rethrows, or is
  empty without a comment saying why, is refused in the folders that have
  owner objects for the job (the upper converter folders, automation):
  an owner object releases on every path;
- a hook setter (`Set...Proc`, `Install...`) that nothing outside tests/ and
  fuzz/ calls is refused, unless TEST_ONLY_SETTERS says it carries no
  behaviour of the program (a fault injector, a figure for tests).

`check_layers.py --self-test` checks the checker on a small tree of its own."""
import os
import re
import sys
import tempfile

# (path prefix, rank); the longest matching prefix wins.
LAYERS = [
    ("platform/toolbox/", 0),
    # the class library's base on the toolbox alone (failures, objects,
    # lists, streams, files): below everything drawn
    ("platform/classlib/base/", 0.5),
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
    # the engine in a program of the class library: application and
    # document bases
    ("converter/objectdb/app/", 25),
    ("converter/archive/", 30),
    # the trace-file format and library: platform files and memory only
    ("converter/import/trace/", 34),
    # sequence import: the documents call it; it knows no document kind
    ("converter/import/", 35),
    ("converter/documents/", 40),
    # the drawing objects the editor and the notebook both use
    ("converter/drawing/", 45),
    # the documents reach their views only by class name, never by include;
    # the notebook's pages hold the editor's views, the editor never
    # reaches the notebook
    ("converter/editor/", 50),
    ("converter/notebook/", 55),
    ("converter/export/", 60),
    # independent deliverables: above all of platform/, apart from converter/
    ("core/", 70),
    ("launchers/", 70),
]
# Independent deliverables never reach into the converter.
SEPARATE = {"core/": ("converter/", "launchers/"), "launchers/": ("converter/", "core/"),
            # the database engine knows nothing of the sequence model
            "converter/objectdb/": ("converter/model/",)}
# Folders that stand on part of platform/ only: of platform/ they include
# only these (a folder's sub-folders with a rank of their own aside). The
# database engine owns no drawing, so it links nothing drawn.
PLATFORM_PART = {"converter/objectdb/": ("platform/toolbox/", "platform/classlib/base/")}
SOURCE_DIRS = ["platform", "converter", "core", "launchers"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]\s*(//.*)?$')
# Any line that is an include directive, readable or not.
DIRECTIVE = re.compile(r'^\s*#\s*include(_next)?\b')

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
        # 5: the engine's class registration
        "NeoRegister",
    ],
    "platform/display/": [
        # 0: the interface every back end implements and the program draws on
        "Display",
        # 1: the back ends: offscreen, and x11 with its key tables, its text
        #    forms and its drop target
        "OffscreenDisplay X11Input X11Text X11Drop X11Display",
        # 2: the start-up's choice between them
        "DisplayStartup",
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
        #    calculators, the text document, the about box, the archive's
        #    names dialog as the documents reach it and the documents' alerts
        "DocumentAlerts ProgramResources ApplicationGlobals DocumentFiles PreferenceDocument FloatingWindows DNAEditorParameters DocumentNotebook DialogTypeAhead ArchiveNamesDialog "
        "PrimerTestDocument PrimerTestEditing TextDocument AboutBox",
        # 1: the request protocol, alignment import, the tools' dialogs, the
        #    preferences dialog's pages and working copies, the
        #    application's small commands
        "RequestProtocol AlignmentImport ToolDialogs PreferencesDialog ApplicationCommands",
        # 2: the base document and the client commands, the
        #    request queue with its search tasks
        "OVDocument PPClientCommands SchedulerDocument SearchTasks",
        # 3: the DNA PCR document with its commands, requests, import,
        #    scripting and menus, the kinds' kit, the pair maps' makers
        "DNAPCRDocument DNAPCRCommands PrimerRequests DNAPCRImport DNAPCRScripting DNAPCRMenus AssayKindKit "
        "PairMapMaker",
        # 4: the assay kinds and their reports
        "AssayDocuments AlleleSpecificPCRDocument MultiplexDocument DNAPCRRequests AssayReports",
        # 5: the kind table, the archive host and records, the application,
        #    the batch, the allele-specific page's rules
        "DocumentKinds ApplicationArchiveHost DNAPCRArchive AmpliScribeApplication BatchDocument AlleleSpecificPage",
    ],
    "platform/classlib/": [
        # 0: owners, regions held, Apple-event objects, the failures of
        #    refused transfers (objects, lists, streams, files and failures
        #    are the base below, platform/classlib/base)
        "Owners RegionHolder TAppleEvent Refusals",
        # 1: event handlers, commands, documents, views and windows, the
        #    application, menus, scripting, printing, the view server and
        #    the resource descriptions
        "TEventHandler TCommand TClientCommand TDocument TView TApplication Menus MenuResources Scripting "
        "Printing ViewServer ResourceText",
        # 2: controls, scrollers, dialogs, grids, text, entry fields, the
        #    clipboard, drag and drop, trackers
        "Controls TScroller Dialogs TDialogView ColorDialog FileDialogs TGridView TTEView TEditText Clipboard "
        "ClipboardWindow DragDrop TTracker",
        # 3: the registration of what floors 2 give the framework
        "ClassLibRegistration",
    ],
    "platform/classlib/base/": [
        # 0: failures and objects with their class registry
        "Failure TObject",
        # 1: lists and their iterators (each reaches the other), files
        "Iterators Lists TFile",
        # 2: streams over files and handles
        "Streams",
    ],
    "platform/managers/": [
        # 0: what the managers share (the window list, the screen's damage,
        #    the menu bar's height, the controls' freeing, the held mouse),
        #    cursors, the scrap
        "ManagerInternals Cursors Scrap",
        # 1: windows, TextEdit
        "Windows TextEdit",
        # 2: the screen composed and presented
        "Screen",
        # 3: menus and the menu bar
        "Menus",
        # 4: controls (a pop-up holds a menu), drag
        "Controls Drag",
        # 5: dialogs
        "Dialogs",
    ],
    "converter/model/params/": [
        # 0: the parameter record and its stored form (each reads and writes
        #    the other), penalties, reaction conditions, regions, statistics
        "PCRParamRecord PCRParamStoredForm PenaltyParams RXNParams SearchRegions SearchStatistics",
    ],
    "converter/model/search/": [
        # 0: candidates, pair records, the 4-mer index, the helper threads
        "FourMerIndex HelperTeam PrimerCandidate PrimerPairRecord",
        # 1: the per-primer checks
        "CandidateChecks",
        # 2: the primer engine with its pairs, pair list and pairing walk
        "PairingWalk PrimerEngine PrimerPair PrimerPairList",
        # 3: the engines of the other kinds
        "ASPEngine MultiplexEngine NestedEngine RTEngine SequencingEngine TaqManEngine",
    ],
    "converter/model/sequence/": [
        # 0: code tables, weights, searches and translation
        "DNA MolecularWeight SequenceSearch Translation",
        # 1: the sequence object with its features, the blocks of their
        #    copies, feature list and marking
        "DNAObj Feature FeatureBlock FeatureList SequenceMarking",
    ],
    "converter/model/results/": [
        # 0: the results base, the pair table's data and the order texts
        "OrderText PCRResults PrimerPairsData",
        # 1: each kind's results and column models
        "ASPResults KindColumnModels MultiplexResults NestedResults ProbeResults RTResults SequencingResults",
    ],
    "converter/editor/": [
        # 0: the editor's lines and its drawing object (each reaches the other)
        "DNAEditorDrawObj DNALine",
        # 1: the editor's views with their commands and trackers (each
        #    reaches the other), then the allele-specific page's views
        "EditorViews EditorEditing SeqCommands FeatureCommands",
        "AlleleSpecificViews",
        # 2: the annotation tools and the ruler
        "ToolPanel MarginRuler",
    ],
    "core/krnLib/": [
        # 0: exports, hooks, cipher tables, MD5, the Java class constants
        "CipherTables KrnExport KrnHooks Md5 kestrix",
        # 1: the default cipher tables, termination, strings
        "CipherTablesDefault KrnTerminate MString",
        # 2: containers, the handle table, locks, the environment
        "Containers HandleTable MutexMgt OSEnv",
        # 3: paths, random numbers, identifiers
        "AppPaths RandNum UniqueId",
        # 4: trace, message texts and error reports (each reports through the others)
        "Debug InfoStrings JniRandNum LogError",
        # 5-9: settings, the cipher and digest, the Java support and logon,
        #      the Java entry points, processes
        "Settings",
        "Cypher KrnDigest",
        "JniSupport UserLogon",
        "JniChecksum JniCypher JniNrid JniOSEnv ProcessMgt",
        "JniProcessMgt",
    ],
}
FLOORS = {}
for _folder, _floors in FLOOR_TABLES.items():
    for _floor, _modules in enumerate(_floors):
        for _module in _modules.split():
            FLOORS[_folder + _module] = _floor
# Circles of folders without floors that are still to be cut, each as its
# sorted units; a circle that grows or changes is refused.
CIRCLES_TO_CUT = {
}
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


def is_text(full):
    """False for a binary file (a picture, a fixture of bytes): it has no includes."""
    with open(full, "rb") as fh:
        return b"\0" not in fh.read(8192)


def source_files(root):
    """(relative path, full path) of every text file under the source folders."""
    for top in SOURCE_DIRS:
        for dirpath, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                full = os.path.join(dirpath, name)
                if is_text(full):
                    yield os.path.relpath(full, root).replace(os.sep, "/"), full


def circle_errors(graph, folders):
    """A circle of includes between the units of a folder without a floor
    table: graph maps a unit (folder/name) to the units of its folder it
    includes. Tarjan's components, walked without recursion."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, edges = work[-1]
            advanced = False
            for nxt in edges:
                if nxt not in graph:
                    continue
                if nxt not in index:
                    index[nxt] = low[nxt] = counter
                    counter += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph[nxt]))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    unit = stack.pop()
                    on_stack.discard(unit)
                    component.append(unit)
                    if unit == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    errors = []
    for component in sorted(found):
        folder = os.path.dirname(component[0])
        names = " ".join(os.path.basename(u) for u in component)
        if f"{folder}: {names}" in CIRCLES_TO_CUT:
            continue
        errors.append(f"{folder}: a circle of includes joins {names} "
                      "(cut it, or give the folder floors in FLOOR_TABLES)")
    return errors


def strip_code(text):
    """The text with comments and string and character literals blanked
    (newlines kept), and a flag per position telling whether a comment
    was there."""
    out, comment = [], []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i)); comment.extend([True] * (j - i)); i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            chunk = text[i:j]
            out.append(re.sub(r"[^\n]", " ", chunk)); comment.extend([True] * (j - i)); i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else c); comment.extend([False] * (j - i)); i = j
        else:
            out.append(c); comment.append(False); i += 1
    return "".join(out), comment


CATCH = re.compile(r"\bcatch\s*\(([^()]|\([^()]*\))*\)\s*\{")
# A statement that only lets go of something: a delete, a release, a close.
RELEASE = re.compile(r"^(\(void\)\s*)?(if\s*\(.*\)\s*)?(delete(\[\])?\s+[\w.\->\[\]]+|[\w:.\->\[\]]*\b"
                     r"(Free|decRefCnt|Release\w*|Dispose\w*|CloseFile|Close|fclose|close|free|unlink|reset)\s*\(.*\))$",
                     re.S)
# Where owner objects (record references, the file owner, handles) serve.
CATCH_LINT_FOLDERS = ("converter/archive/", "converter/import/", "converter/documents/", "converter/drawing/",
                      "converter/editor/", "converter/notebook/", "converter/export/", "platform/automation/")


def catch_errors(rel, text):
    """A catch block that only releases and rethrows, or is empty without
    a comment."""
    code, comment = strip_code(text)
    errors = []
    for m in CATCH.finditer(code):
        depth, j = 1, m.end()
        while j < len(code) and depth:
            depth += {"{": 1, "}": -1}.get(code[j], 0)
            j += 1
        body = code[m.end():j - 1]
        line = code.count("\n", 0, m.start()) + 1
        statements = [st.strip() for st in body.split(";")]
        if statements and statements[-1] == "":
            statements.pop()
        if not body.strip():
            if not any(comment[m.end():j - 1]):
                errors.append(f"{rel}:{line}: an empty catch block without a comment saying why")
        elif statements and statements[-1] == "throw" and len(statements) > 1 and \
                all(RELEASE.match(st) for st in statements[:-1]):
            errors.append(f"{rel}:{line}: a catch block that only releases and rethrows "
                          "(let an owner object release on every path)")
    return errors


SETTER = re.compile(r"\b(Set\w*Proc|Install[A-Z]\w*)\s*\(")
# Hook setters only tests call, and why none of the program's behaviour
# runs through them.
TEST_ONLY_SETTERS = {
    # the Drag Manager's input hook: a tracking test feeds the mouse through it
    "SetDragInputProc": "the drag's mouse input for tracking tests",
    # the class library's script-command table entry; the program's events
    # come through its event table, tests map a command of their own
    "InstallScriptCommand": "a script command of a test's own",
    # the penalty dialog's hook: the dialog itself is still to be built and
    # its menu command waits disabled
    "SetPenaltyDialogProc": "the penalty dialog, not built yet",
}


def setter_uses(rel, code):
    """(name, is_call) for each hook setter named in code."""
    for m in SETTER.finditer(code):
        before = code[:m.start()].rstrip()
        prev = code[m.start() - 1] if m.start() else "\n"
        call = (prev == "." or code[m.start() - 2:m.start()] == "->" or code[m.start() - 2:m.start()] == "::"
                and not re.search(r"[\w>*&]\s+[\w:]*$", code[:m.start()].splitlines()[-1] if code[:m.start()] else "")
                or not before or before[-1] in "=(,;{}!&|?:)" or before.endswith(("return", "else")))
        yield m.group(1), call


def check(root):
    """Every error of the tree under root, in file order."""
    errors = []
    graph = {}          # unit -> units of its own folder it includes (program code only)
    declared, called = {}, set()
    for rel, full in source_files(root):
        own = owner(rel)
        mine = rank_of(own) if own != rel else rank_of(rel)
        if mine is None:
            errors.append(f"{rel}: folder has no place in the layer order")
            continue
        in_tests = own != rel
        folder = floored_folder(rel)
        is_code = rel.endswith((".h", ".cpp", ".inc", ".hpp", ".ipp", ".cc", ".hh", ".c"))
        if folder and is_code and folder + module_of(rel) not in FLOORS:
            errors.append(f"{rel}: file has no floor in {folder.rstrip('/')} "
                          "(FLOOR_TABLES in scripts/check_layers.py)")
        unit = os.path.splitext(rel)[0]
        if not in_tests and is_code:
            graph.setdefault(unit, set())
        with open(full, encoding="latin-1") as fh:
            text = fh.read()
        for lineno, line in enumerate(text.splitlines(), 1):
            if not DIRECTIVE.match(line):
                continue
            m = INCLUDE.match(line)
            if not m:
                errors.append(f"{rel}:{lineno}: an include the layer check cannot read "
                              "(write it as #include \"path\" or <path> alone on its line)")
                continue
            inc = resolve(root, rel, m.group(1), m.group(2))
            if inc is None or not inc.startswith(tuple(p for p, _ in LAYERS)):
                continue
            errors.extend(floor_errors(rel, lineno, inc))
            theirs = rank_of(inc)
            for sep, banned in SEPARATE.items():
                if rel.startswith(sep) and inc.startswith(banned):
                    errors.append(f"{rel}:{lineno}: {inc} (a separate deliverable)")
            allowed = PLATFORM_PART.get(mine[0])
            if allowed and inc.startswith("platform/") and not inc.startswith(allowed):
                errors.append(f"{rel}:{lineno}: {inc} (of platform/, {mine[0].rstrip('/')} "
                              f"uses only {', '.join(a.rstrip('/') for a in allowed)})")
            top_of_folder = in_tests and inc.startswith(own)
            if theirs[1] > mine[1] and not top_of_folder:
                errors.append(f"{rel}:{lineno}: includes {inc}, which lies above it")
            target = os.path.splitext(inc)[0]
            if not in_tests and os.path.dirname(target) == os.path.dirname(unit) and target != unit:
                graph[unit].add(target)
        if not is_code:
            continue
        code = strip_code(text)[0]
        if not in_tests and rel.startswith(CATCH_LINT_FOLDERS):
            errors.extend(catch_errors(rel, text))
        for name, is_call in setter_uses(rel, code):
            if not is_call:
                declared.setdefault(name, rel)
            elif not in_tests:
                called.add(name)
    unfloored = {u: e for u, e in graph.items() if not floored_folder(u + ".h")}
    errors.extend(circle_errors(unfloored, None))
    for name, where in sorted(declared.items()):
        if name not in called and name not in TEST_ONLY_SETTERS:
            errors.append(f"{where}: the hook setter {name} is called by no code of the program "
                          "(the start-up must install it; TEST_ONLY_SETTERS lists setters of tests alone)")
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
     {"core/krnLib/Md5.cpp": '#include "converter/model/base/M.h"\n',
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
    ("the notebook's pages hold the editor's views",
     {"converter/notebook/N.cpp": '#include "converter/editor/EditorViews.h"\n',
      "converter/editor/EditorViews.h": ""}, False),
    ("the editor never includes the notebook",
     {"converter/editor/EditorViews.cpp": '#include "converter/notebook/N.h"\n',
      "converter/notebook/N.h": ""}, True),
    ("the drawing objects lie below the editor",
     {"converter/drawing/D.cpp": '#include "converter/editor/EditorViews.h"\n',
      "converter/editor/EditorViews.h": ""}, True),
    ("the database engine includes nothing drawn",
     {"converter/objectdb/NeoPersistMA.cpp": '#include "platform/managers/Scrap.h"\n',
      "platform/managers/Scrap.h": ""}, True),
    ("the database engine's tests include nothing drawn",
     {"converter/objectdb/tests/test_persist.cpp": '#include "platform/managers/Scrap.h"\n',
      "platform/managers/Scrap.h": ""}, True),
    ("the database engine stands on the class library's base",
     {"converter/objectdb/NeoTypes.h": '#include "platform/classlib/base/Failure.h"\n',
      "platform/classlib/base/Failure.h": ""}, False),
    ("the database engine reaches no further into the class library",
     {"converter/objectdb/NeoTypes.h": '#include "platform/classlib/TDocument.h"\n',
      "platform/classlib/TDocument.h": ""}, True),
    ("the engine's application bases use the class library",
     {"converter/objectdb/app/NeoDoc.h": '#include "platform/classlib/TDocument.h"\n',
      "platform/classlib/TDocument.h": ""}, False),
    ("the engine never includes its application bases",
     {"converter/objectdb/NeoDatabase.cpp": '#include "converter/objectdb/app/NeoApp.h"\n',
      "converter/objectdb/app/NeoApp.h": ""}, True),
    ("the class library's base lies below the display",
     {"platform/classlib/base/Streams.cpp": '#include "platform/display/Display.h"\n',
      "platform/display/Display.h": ""}, True),
    ("quickdraw lies below the class library",
     {"platform/quickdraw/Q.cpp": '#include "platform/classlib/TView.h"\n',
      "platform/classlib/TView.h": ""}, True),
    ("the managers lie below the class library",
     {"platform/managers/Windows.cpp": '#include "platform/classlib/TView.h"\n',
      "platform/classlib/TView.h": ""}, True),
    ("the class library's framework never includes what its registration hands out",
     {"platform/classlib/TApplication.cpp": '#include "platform/classlib/ClipboardWindow.h"\n',
      "platform/classlib/ClipboardWindow.h": '#include "platform/classlib/TEventHandler.h"\n',
      "platform/classlib/TEventHandler.h": ""}, True),
    ("the class library's registration includes the framework and what it registers",
     {"platform/classlib/ClassLibRegistration.cpp":
      '#include "platform/classlib/ClipboardWindow.h"\n#include "platform/classlib/TApplication.h"\n',
      "platform/classlib/ClipboardWindow.h": '#include "platform/classlib/TEventHandler.h"\n',
      "platform/classlib/TApplication.h": '#include "platform/classlib/TEventHandler.h"\n',
      "platform/classlib/TEventHandler.h": ""}, False),
    ("the managers draw with quickdraw",
     {"platform/managers/Windows.cpp": '#include "platform/quickdraw/Q.h"\n',
      "platform/quickdraw/Q.h": ""}, False),
    ("the managers' shared internals never include the windows",
     {"platform/managers/ManagerInternals.h": '#include "platform/managers/Windows.h"\n',
      "platform/managers/Windows.h": ""}, True),
    ("the windows never include the screen",
     {"platform/managers/Windows.cpp": '#include "platform/managers/Screen.h"\n',
      "platform/managers/Screen.h": ""}, True),
    ("the screen never includes the menus",
     {"platform/managers/Screen.cpp": '#include "platform/managers/Menus.h"\n',
      "platform/managers/Menus.h": ""}, True),
    ("the windows never include the controls",
     {"platform/managers/Windows.cpp": '#include "platform/managers/Controls.h"\n',
      "platform/managers/Controls.h": ""}, True),
    ("the dialogs stand on the controls, the screen and the shared internals",
     {"platform/managers/Dialogs.cpp": '#include "platform/managers/Controls.h"\n'
      '#include "platform/managers/Screen.h"\n#include "platform/managers/ManagerInternals.h"\n',
      "platform/managers/Controls.h": "", "platform/managers/Screen.h": "",
      "platform/managers/ManagerInternals.h": ""}, False),
    ("a header spelled .inc is checked",
     {"converter/import/Parts.inc": '#include "converter/export/A.h"\n',
      "converter/export/A.h": ""}, True),
    ("a header spelled .hpp is checked",
     {"platform/toolbox/T.hpp": '#include "platform/classlib/TView.h"\n',
      "platform/classlib/TView.h": ""}, True),
    ("a comment inside an include is refused",
     {"converter/export/A.cpp": '#include /* the importer */ "converter/import/B.h"\n',
      "converter/import/B.h": ""}, True),
    ("a macro include is refused",
     {"platform/quickdraw/Q.cpp": '#include QUICKDRAW_HEADER\n'}, True),
    ("an include continued on the next line is refused",
     {"platform/quickdraw/Q.cpp": '#include \\\n  "platform/quickdraw/R.h"\n',
      "platform/quickdraw/R.h": ""}, True),
    ("a trailing comment after an include is read",
     {"converter/export/A.cpp": '#include "converter/import/B.h"  // the importer\n',
      "converter/import/B.h": ""}, False),
    ("Kestrix never includes a launcher",
     {"core/krnLib/Md5.cpp": '#include "launchers/launcher/L.h"\n',
      "launchers/launcher/L.h": ""}, True),
    ("a launcher never includes Kestrix",
     {"launchers/launcher/L.cpp": '#include "core/krnLib/Md5.h"\n',
      "core/krnLib/Md5.h": ""}, True),
    ("a circle of units in a folder without floors is refused",
     {"platform/quickdraw/A.h": '#include "platform/quickdraw/B.h"\n',
      "platform/quickdraw/B.cpp": '#include "platform/quickdraw/C.h"\n',
      "platform/quickdraw/C.h": '#include "platform/quickdraw/A.h"\n'}, True),
    ("units of a folder without floors may include each other one way",
     {"platform/quickdraw/A.h": '#include "platform/quickdraw/B.h"\n',
      "platform/quickdraw/B.cpp": '#include "platform/quickdraw/B.h"\n#include "platform/quickdraw/C.h"\n',
      "platform/quickdraw/B.h": "", "platform/quickdraw/C.h": ""}, False),
    ("a catch that only releases and rethrows is refused",
     {"converter/documents/ApplicationGlobals.cpp":
      "void F() {\n  try {\n    G();\n  } catch (...) {\n    record->decRefCnt();\n    throw;\n  }\n}\n"}, True),
    ("an empty catch without a comment is refused",
     {"platform/automation/A.cpp": "void F() {\n  try {\n    G();\n  } catch (const E&) {\n  }\n}\n"}, True),
    ("an empty catch that says why passes",
     {"platform/automation/A.cpp": "void F() {\n  try {\n    G();\n  } catch (const E&) {\n"
      "    // the peer has gone: nothing to answer\n  }\n}\n"}, False),
    ("a catch that answers the failure passes",
     {"converter/documents/ApplicationGlobals.cpp":
      "void F() {\n  try {\n    G();\n  } catch (const Failure& f) {\n    Report(f);\n  }\n}\n"}, False),
    ("a hook setter only tests call is refused",
     {"platform/win32/H.h": "void SetSortProc(SortProc proc);\n",
      "platform/win32/tests/test_h.cpp": "TEST(H, H) { SetSortProc(nullptr); }\n"}, True),
    ("a hook setter the program calls passes",
     {"platform/win32/H.h": "void InstallSortHooks();\n",
      "platform/win32/App.cpp": "void Start() {\n  InstallSortHooks();\n}\n"}, False),
    ("a listed test-only setter passes",
     {"platform/managers/Drag.h": "OSErr SetDragInputProc(DragRef drag, DragInputUPP proc, void* refCon);\n"}, False),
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
