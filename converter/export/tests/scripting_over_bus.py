#!/usr/bin/python3
"""Scripting the shipped converter from another process over the session bus.

Starts OVXToXML (its home in a folder of its own) on the bus this test runs
under (dbus-run-session), and sends it Apple events in their transfer form
(scripts/ae_client.py):
  - a script event makes a DNA PCR document;
  - 'minT' of it read (the DNA PCR default, 58) and set (57, then read back);
    a value of the wrong type answers -1700 and a property nobody has -1728,
    the document unchanged; a value the parameters page would refuse
    answers -50 with its reason, the document unchanged;
  - every page event (ShSe .. ShRz) of the document is handled;
  - create element 'feat' with "ORF" makes an open reading frame, with
    "primer" a site, each one more element of the document;
  - an event nobody handles answers -1708.
Usage: scripting_over_bus.py OVXToXML ae_client.py-folder TMPDIR
"""
import os
import subprocess
import sys
import tempfile
import time

import dbus

sys.path.insert(0, sys.argv[2])
import ae_client as ae  # noqa: E402


def fail(message):
    print("FAIL:", message, file=sys.stderr)
    sys.exit(1)


def expect(got, want, what):
    if got != want:
        fail("%s: got %r, expected %r" % (what, got, want))
    print("ok   %s: %r" % (what, got))


def main():
    program = sys.argv[1]
    os.makedirs(sys.argv[3], exist_ok=True)
    home = tempfile.mkdtemp(dir=sys.argv[3])
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config")
    server = subprocess.Popen([program], env=env)
    try:
        run(server)
    finally:
        server.kill()
        server.wait()
    return 0


def run(server):
    bus = dbus.SessionBus()
    copy = "p%d" % server.pid
    for _ in range(400):
        if bus.name_has_owner(ae.PREFIX + copy):
            break
        if server.poll() is not None:
            fail("the converter ended with %d" % server.returncode)
        time.sleep(0.05)
    else:
        fail("the converter did not serve " + ae.PREFIX + copy)

    def count(container, cls):
        reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", container), ("kocl", ae.type_(cls))]))
        expect(ae.error_of(reply), 0, "count %s" % cls)
        return reply.get("----").value()

    before = count(ae.null(), "docu")
    reply = ae.send(bus, copy, ae.event("PCRS", "NDNA", []))
    expect(ae.error_of(reply), 0, "new DNA PCR document")
    for _ in range(100):
        if count(ae.null(), "docu") > before:
            break
        time.sleep(0.05)
    # The design document is the one with a sequence length.
    doc = None
    for i in range(1, count(ae.null(), "docu") + 1):
        if ae.get(bus, copy, ae.property_of(ae.document(i), "seql"))[0] == 0:
            doc = ae.document(i)
    if doc is None:
        fail("no DNA PCR document was made")
    minT = ae.property_of(doc, "minT")

    expect(ae.get(bus, copy, minT), (0, 58), "minT of a new document")
    expect(ae.get(bus, copy, minT, "TEXT"), (0, "58"), "minT as text")
    expect(ae.set_(bus, copy, minT, ae.long_(57)), 0, "set minT to 57")
    expect(ae.get(bus, copy, minT), (0, 57), "minT read back")
    expect(ae.set_(bus, copy, minT, ae.text("warm")), -1700, "minT set to text that is no number")
    expect(ae.get(bus, copy, ae.property_of(doc, "zzzz"))[0], -1728, "a property nobody has")
    expect(ae.set_(bus, copy, ae.property_of(doc, "zzzz"), ae.long_(1)), -1728, "setting a property nobody has")
    reply = ae.send(bus, copy, ae.event("core", "setd", [("----", minT), ("data", ae.long_(70))]))
    expect(ae.error_of(reply), -50, "a minimum Tm above the maximum")
    expect(reply.get("errs").value(), "The value is too large.", "its reason")
    expect(ae.get(bus, copy, minT), (0, 57), "minT unchanged after the refusals")
    expect(ae.get(bus, copy, ae.property_of(doc, "NaCl"), "doub")[0], 0, "NaCl as a real")

    for page in ("ShSe", "ShPa", "ShRC", "ShPr", "ShMa", "ShRe", "ShRz"):
        reply = ae.send(bus, copy, ae.event("PCRS", page, [("----", doc)]))
        expect(ae.error_of(reply), 0, "page event " + page)

    features = count(doc, "feat")
    for data, kind in (("ORF", "Orf"), ("primer", "Site")):
        reply = ae.send(bus, copy, ae.event("core", "crel", [("kocl", ae.type_("feat")), ("insh", doc),
                                                             ("data", ae.text(data))]))
        expect(ae.error_of(reply), 0, "create feature " + data)
        features += 1
        expect(count(doc, "feat"), features, "features after " + data)
        kinds = [ae.get(bus, copy, ae.property_of(ae.object_specifier("feat", doc, "indx", ae.long_(i)), "kind"))[1]
                 for i in range(1, features + 1)]
        if kind not in kinds:
            fail("no %s feature among %r" % (kind, kinds))
        print("ok   a %s feature made" % kind)

    reply = ae.send(bus, copy, ae.event("zzzz", "zzzz", []))
    expect(ae.error_of(reply), -1708, "an event nobody handles")


if __name__ == "__main__":
    sys.exit(main())
