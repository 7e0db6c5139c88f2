#!/usr/bin/env python3
"""Feeds a case file to kestrix-driver and compares its answers.

The case file holds requests, each followed by its expected answer on a line
beginning with "= " ("= error" accepts any answer beginning with "error");
lines beginning with '#' and empty lines are skipped; @DIR@ in a request
stands for the case file's folder. The driver must answer exactly one line
per request."""
import os
import subprocess
import sys


def main(driver, cases_path):
    requests, expected = [], []
    with open(cases_path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("= "):
                expected.append(line[2:])
            else:
                requests.append(line.replace("@DIR@", os.path.dirname(os.path.abspath(cases_path))))
    if len(requests) != len(expected):
        print(f"case file: {len(requests)} requests but {len(expected)} answers")
        return 1
    run = subprocess.run([driver], input="\n".join(requests) + "\n", capture_output=True, text=True,
                         timeout=120)
    answers = run.stdout.split("\n")
    if answers and answers[-1] == "":
        answers.pop()
    failed = 0
    if len(answers) != len(requests):
        print(f"{len(requests)} requests but {len(answers)} answers")
        failed += 1
    for req, want, got in zip(requests, expected, answers):
        ok = got.startswith("error") if want == "error" else got == want
        if not ok:
            failed += 1
            print(f"request: {req}\n   want: {want}\n    got: {got}")
    print(f"{len(requests) - failed} passed, {failed} failed")
    return 1 if failed or run.returncode else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
