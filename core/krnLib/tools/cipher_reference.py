#!/usr/bin/env python3
"""A literal reference of Kestrix's credential cipher, written from its rules
(escape, thirteen substitution passes keyed by one filler character, the key
at min(n', 7), the 40-byte password block), used to make the expected
answers of the driver's cipher cases. Fillers are given, in draw order.

    tools/cipher_reference.py encrypt HEXTEXT FILLERS
    tools/cipher_reference.py encryptPw HEXTEXT FILLERS
    tools/cipher_reference.py encryptUnPw HEXUSER HEXPASSWORD FILLERS
    KESTRIX_REVERSED_KEYS=1 tools/cipher_reference.py json FILE   (the driver's test tables)
FILLERS is a comma-separated list of byte values."""
import json
import os
import re
import sys
from pathlib import Path


def tables():
    text = (Path(__file__).resolve().parent.parent / "CipherTablesDefault.cpp").read_text()
    data = [int(v) for v in re.findall(r"\b\d+\b", text.split("{", 1)[1])]
    assert len(data) == 18240
    if os.environ.get("KESTRIX_REVERSED_KEYS"):
        # The driver's test tables: the compiled-in ones with both key
        # alphabets reversed.
        data[0:95] = data[0:95][::-1]
        data[95:190] = data[95:190][::-1]
    keys = [data[0:95], data[95:190]]
    subst = [[data[190 + 9025 * g + 95 * r:190 + 9025 * g + 95 * (r + 1)] for r in range(95)] for g in (0, 1)]
    return keys, subst


KEYS, SUBST = tables()


def page(b):
    return 1 if b >= 128 else 0


def index(b):
    return b - 32 - 128 * page(b)


def escape(plain):
    out = []
    for b in plain:
        if b < 32:
            out += [ord("^"), b + 32]
        elif 127 <= b <= 159:
            out += [ord("~"), b + 33]
        elif b in (ord("^"), ord("~"), ord("\\")):
            out += [ord("\\"), b]
        elif b == 255:
            out += [ord("~"), ord('"')]
        else:
            out.append(b)
    return out


def encode(plain, fillers):
    if not plain:
        return []
    work = escape(plain)
    k = fillers.pop(0)
    g = page(k)
    s = KEYS[g].index(k)
    key = 32 + 128 * g + s
    for _ in range(13):
        work = [SUBST[page(b)][(s + p) % 95][index(b)] for p, b in enumerate(work)]
        s = (s + 1) % 95
    at = min(len(work), 7)
    return work[:at] + [key] + work[at:]


def encrypt_pw(password, fillers):
    plain = password[:30]
    block = encode(plain, fillers)
    cl = len(block)
    while len(block) < 40:
        block.append(fillers.pop(0))
    digits = [ord(c) for c in "%02d" % cl]
    block = (block[:11] + digits + block[11:])[:40]
    return encode(block, fillers)[:40]


def encrypt_unpw(user, password, fillers):
    u = encode(user, fillers)
    p = encrypt_pw(password, fillers)
    return encode([ord(c) for c in "%02d" % len(u)] + u + p, fillers)


def write_json(path):
    """Writes the driver's test tables as the JSON form of cy.tables."""
    doc = {"key_alphabet": KEYS, "substitution": SUBST}
    Path(path).write_text(json.dumps(doc, separators=(",", ":")) + "\n")


def main():
    if sys.argv[1] == "json":
        write_json(sys.argv[2])
        return
    op, fillers = sys.argv[1], [int(v) for v in sys.argv[-1].split(",")]
    args = [list(bytes.fromhex(a)) for a in sys.argv[2:-1]]
    result = {"encrypt": encode, "encryptPw": encrypt_pw, "encryptUnPw": encrypt_unpw}[op](*args, fillers)
    print(bytes(result).hex())


if __name__ == "__main__":
    main()
