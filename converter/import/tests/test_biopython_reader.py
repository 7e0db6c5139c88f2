#!/usr/bin/env python3
"""Biopython as an independent reader: GenBank, EMBL and FASTA records
written by Bio.SeqIO from a fixed seed, with simple CDS, exon and intron
locations, are imported by seqimport-json. The bases must equal each
record's sequence, upper-cased and filtered to the fifteen base letters;
the placeholders and introns must equal the features; FASTA names follow
the ',' rule (the text after '>' up to the first ','; none without one).
GenBank records of 32,766 to 40,000 coding regions give the placeholders a
design takes, the first 32,767 in the file's order, and standard error
says of each record of more how many it held and that the rest are left
out; the tool ends with 0.

usage: test_biopython_reader.py TOOL WORK_DIR"""
import json
import os
import random
import subprocess
import sys

from Bio import SeqIO
from Bio.Seq import Seq
from Bio.SeqFeature import FeatureLocation, SeqFeature
from Bio.SeqRecord import SeqRecord

BASES = "ACMGRSVTWYHKDBN"
# 'u' is no base: it goes only into FASTA records, whose features are not
# compared, so that every feature lies on the bases read.
ALPHABET = "ACGTACGTACGTNRYacgt"
RECORDS = 4


def random_record(rng, index, alphabet):
    length = rng.randint(40, 400)
    seq = "".join(rng.choice(alphabet) for _ in range(length))
    description = f"record {index}, seeded" if index % 2 else f"record {index} seeded"
    record = SeqRecord(Seq(seq), id=f"rec{index}", name=f"rec{index}", description=description,
                       annotations={"molecule_type": "DNA"})
    features, introns = [], []
    used_stops = set()
    for _ in range(rng.randint(1, 5)):
        kind = rng.choice(["CDS", "exon", "intron"])
        start = rng.randint(0, length - 2)
        end = rng.randint(start + 2, length)
        if kind == "intron":
            if end in used_stops:
                continue
            used_stops.add(end)
        record.features.append(SeqFeature(FeatureLocation(start, end), type=kind))
        (introns if kind == "intron" else features).append([start + 1, end])
    return record, features, sorted(introns, key=lambda pair: pair[1])


def expected_bases(seq):
    return "".join(c for c in str(seq).upper() if c in BASES)


def fasta_name(title_line):
    return title_line[1:title_line.index(",")] if "," in title_line else ""


# Coding-region counts about the 16-bit count of a design's feature items.
MANY_REGIONS = (32766, 32767, 32768, 40000)
MOST_PLACEHOLDERS = 32767


def many_regions_record(regions):
    """A record of `regions` coding regions, the k-th over bases k to k + 2."""
    rng = random.Random(regions)
    seq = "".join(rng.choice("ACGT") for _ in range(regions + 2))
    record = SeqRecord(Seq(seq), id="many", name="many", description="many coding regions",
                       annotations={"molecule_type": "DNA"})
    record.features = [SeqFeature(FeatureLocation(k - 1, k + 2), type="CDS") for k in range(1, regions + 1)]
    return record


def check_many_regions(tool, work):
    paths, expected_said = [], []
    for regions in MANY_REGIONS:
        path = os.path.join(work, f"regions{regions}.gb")
        SeqIO.write(many_regions_record(regions), path, "genbank")
        paths.append(path)
        if regions > MOST_PLACEHOLDERS:
            expected_said.append(f"seqimport-json: {path}: entry 1 holds {regions:,} features; a design takes the "
                                 f"first {MOST_PLACEHOLDERS:,}, the other {regions - MOST_PLACEHOLDERS:,} are left out")
    run = subprocess.run([tool] + paths, capture_output=True, check=False)
    failures = 0
    if run.returncode != 0:
        print(f"many coding regions: exit status {run.returncode}: {run.stderr.decode(errors='replace')[:500]}")
        return 1
    said = run.stderr.decode("utf-8").splitlines()
    if said != expected_said:
        print(f"many coding regions: standard error\n  got      {said}\n  expected {expected_said}")
        failures += 1
    got = json.loads(run.stdout.decode("utf-8"))["files"]
    for regions, path in zip(MANY_REGIONS, paths):
        entries = got[path]["entries"]
        kept = min(regions, MOST_PLACEHOLDERS)
        want = [[2, k, k + 2] for k in range(1, kept + 1)]
        if got[path]["error"] is not None or len(entries) != 1 or entries[0]["placeholders"] != want:
            placeholders = entries[0]["placeholders"] if entries else []
            print(f"{path}: error {got[path]['error']}, {len(entries)} entries, {len(placeholders)} placeholders "
                  f"(expected the first {kept} in the file's order)")
            failures += 1
    print(f"{len(MANY_REGIONS)} records of many coding regions, {failures} differences")
    return failures


def main(tool, work):
    os.makedirs(work, exist_ok=True)
    rng = random.Random(20261213)
    expected = {}
    for fmt, extension in (("genbank", "gb"), ("embl", "embl"), ("fasta", "fa")):
        for index in range(RECORDS):
            record, features, introns = random_record(rng, index, ALPHABET + ("u" if fmt == "fasta" else ""))
            path = os.path.join(work, f"{fmt}{index}.{extension}")
            SeqIO.write(record, path, fmt)
            if fmt == "fasta":
                with open(path, encoding="ascii") as fh:
                    name = fasta_name(fh.readline().rstrip("\n"))
                expected[path] = {"name": name, "bases": expected_bases(record.seq), "placeholders": [],
                                  "introns": []}
            else:
                expected[path] = {"name": "", "bases": expected_bases(record.seq),
                                  "placeholders": sorted([2] + f for f in features), "introns": introns}
    run = subprocess.run([tool] + list(expected), capture_output=True, check=True)
    got = json.loads(run.stdout.decode("utf-8"))["files"]
    failures = 0
    for path, want in expected.items():
        result = got[path]
        if result["error"] is not None or len(result["entries"]) != 1:
            print(f"{path}: error {result['error']}, {len(result['entries'])} entries")
            failures += 1
            continue
        entry = result["entries"][0]
        entry["placeholders"] = sorted(entry["placeholders"])
        for key, value in want.items():
            if entry[key] != value:
                print(f"{path}: {key}\n  got      {entry[key]}\n  expected {value}")
                failures += 1
    print(f"{len(expected)} records, {failures} differences")
    failures += check_many_regions(tool, work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
