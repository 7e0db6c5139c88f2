#!/usr/bin/env python3
"""Runs seqimport-json in the fixture folder on every file the golden JSON
names (the keys in their order, as relative paths) and compares its output
with the golden JSON, placeholders taken in any order. Also checks the exit
status of bad usage.

usage: check_seqimport_json.py TOOL FIXTURE_DIR"""
import json
import os
import subprocess
import sys


def normalised(document):
    for entry_set in document["files"].values():
        for entry in entry_set["entries"]:
            entry["placeholders"] = sorted(entry["placeholders"])
    return document


def main(tool, folder):
    with open(os.path.join(folder, "golden.json"), encoding="utf-8") as fh:
        golden = json.load(fh)
    names = list(golden["files"])
    tool = os.path.abspath(tool)
    run = subprocess.run([tool] + names, cwd=folder, capture_output=True, check=False)
    if run.returncode != 0:
        print(f"exit status {run.returncode}: {run.stderr.decode(errors='replace')}")
        return 1
    got = json.loads(run.stdout.decode("utf-8"))
    if list(got["files"]) != names:
        print(f"keys {list(got['files'])} != {names}")
        return 1
    if normalised(got) != normalised(golden):
        for name in names:
            if got["files"][name] != golden["files"][name]:
                print(f"{name}:\n  got    {got['files'][name]}\n  golden {golden['files'][name]}")
        return 1
    if subprocess.run([tool], capture_output=True, check=False).returncode == 0:
        print("no file named: the exit status is 0")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
