#!/usr/bin/env python3
"""Checks of how the build makes its programs, each a test of its own.

  check_build_settings.py position-independent PROGRAM
      The program is position-independent (ELF type DYN), so that the
      system loads it at a random address every run.
  check_build_settings.py test-header COMPILE_COMMANDS
      The precompiled header the test programs share is compiled with the
      code model (-fPIC, -fPIE, -fno-pie, -mcmodel=...) of every test
      program that uses it; the compiler refuses it otherwise.
  check_build_settings.py link-settings LINK_SETTINGS
      Each benchmark listed after the converter in the build's
      bench/link-settings.txt (a name and its settings a line, recorded as
      the build ends up with them; the record sets none) is linked with the
      converter's settings.

Each ends with 0 when the check holds, else with 1 and what differs.
"""
import json
import re
import shlex
import sys

ET_DYN = 3
ELF_TYPES = {0: "NONE", 1: "REL", 2: "EXEC", 3: "DYN", 4: "CORE"}


def position_independent(program):
    with open(program, "rb") as f:
        header = f.read(18)
    if len(header) < 18 or header[:4] != b"\x7fELF":
        return f"{program} is not an ELF file"
    order = "little" if header[5] == 1 else "big"
    kind = int.from_bytes(header[16:18], order)
    if kind != ET_DYN:
        return f"{program} is of ELF type {ELF_TYPES.get(kind, kind)}, not DYN: it loads at a fixed address"
    return None


CODE_MODEL = re.compile(r"^(-f(no-)?(pic|PIC|pie|PIE)|-mcmodel=.*)$")


def code_model(entry):
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    return [w for w in words if CODE_MODEL.match(w)], words


def test_header(compile_commands):
    with open(compile_commands) as f:
        entries = json.load(f)
    header = None
    users = []
    for entry in entries:
        model, words = code_model(entry)
        if "/ampli_test_headers.dir/" in entry["file"] or entry["file"].endswith("/cmake/TestHeaders.cpp"):
            header = model
        elif any(w.endswith("/ampli_test_headers.dir/cmake_pch.hxx") for w in words):
            users.append((entry["file"], model))
    if header is None or not users:
        return f"{compile_commands} lists no compile of the shared test header or of a test program using it"
    wrong = [f"  {name}: {' '.join(model) or '(none)'}" for name, model in users if model != header]
    if wrong:
        shown = wrong[:5] + ([f"  and {len(wrong) - 5} more"] if len(wrong) > 5 else [])
        return (f"the shared test header is compiled with {' '.join(header) or 'no code-model option'}, "
                f"{len(wrong)} of the {len(users)} test files using it otherwise:\n" + "\n".join(shown))
    return None


def link_settings(path):
    with open(path) as f:
        rows = [line.split() for line in f if line.strip()]
    if len(rows) < 2:
        return f"{path} names no benchmark beside the converter"
    shipped, *benchmarks = rows
    wrong = [f"  {row[0]}: {' '.join(row[1:])}" for row in benchmarks if row[1:] != shipped[1:]]
    if wrong:
        return (f"the converter {shipped[0]} links with {' '.join(shipped[1:])}, these benchmarks otherwise:\n" +
                "\n".join(wrong))
    return None


CHECKS = {"position-independent": position_independent, "test-header": test_header, "link-settings": link_settings}


def main(argv):
    if len(argv) != 3 or argv[1] not in CHECKS:
        print(__doc__, file=sys.stderr)
        return 2
    problem = CHECKS[argv[1]](argv[2])
    if problem:
        print(problem, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
