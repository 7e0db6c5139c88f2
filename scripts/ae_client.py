#!/usr/bin/python3
"""Apple events to a running copy of the converter over the session bus.

Each copy that serves other copies owns the bus name org.ampliscribe.Copy.<name>
(by default "p" and its process id) and takes an event, in its transfer form,
as the one argument of the method Deliver (ay -> ay) of the object
/org/ampliscribe/AppleEvents; the answer is the reply in the same form.

Transfer form of a descriptor (big-endian): type (4), data length n (4), the
data (numbers inside in the host's order, little-endian here), item count k,
k times (key (4), descriptor), attribute count a, a times (key, descriptor).

As a program:
  ae_client.py get COPY DOC PROP [TYPE]     prints the property of document
                                            DOC (a number: position; else
                                            its name) of copy COPY
  ae_client.py set COPY DOC PROP long|doub|TEXT VALUE
                                            sets it; prints the error (0)
  ae_client.py event COPY CLASS ID DOC      a script event with document DOC
                                            as its direct object
Every command prints "errn" and the answer.
"""
import struct
import sys

import dbus

PREFIX = "org.ampliscribe.Copy."
PATH = "/org/ampliscribe/AppleEvents"
INTERFACE = "org.ampliscribe.AppleEvents"


def code(text):
    """A four-character code as the bytes of its Mac Roman characters."""
    data = text.encode("latin-1") if isinstance(text, str) else bytes(text)
    assert len(data) == 4, text
    return data


class Desc:
    def __init__(self, type_, data=b"", items=None, attributes=None):
        self.type = code(type_)
        self.data = bytes(data)
        self.items = list(items or [])        # (key bytes, Desc)
        self.attributes = list(attributes or [])

    def get(self, key):
        for k, d in self.items:
            if k == code(key):
                return d
        return None

    def value(self):
        """The plain value of a simple descriptor."""
        t = self.type
        if t == b"long":
            return struct.unpack("<i", self.data)[0]
        if t == b"shor":
            return struct.unpack("<h", self.data)[0]
        if t == b"doub":
            return struct.unpack("<d", self.data)[0]
        if t == b"bool":
            return self.data[0] != 0
        if t == b"TEXT":
            return self.data.decode("latin-1")
        if t in (b"type", b"enum"):
            return self.data[::-1].decode("latin-1")  # held in host order
        return self.data


def long_(v):
    return Desc("long", struct.pack("<i", v))


def doub(v):
    return Desc("doub", struct.pack("<d", v))


def text(v):
    return Desc("TEXT", v.encode("latin-1"))


def type_(c):
    # A code inside a descriptor is a number in host order.
    return Desc("type", code(c)[::-1])


def enum(c):
    return Desc("enum", code(c)[::-1])


def record(items, type_code="reco"):
    return Desc(type_code, items=[(code(k), d) for k, d in items])


def null():
    return Desc("null")


def object_specifier(want, container, form, key):
    return record([("want", type_(want)), ("from", container), ("form", enum(form)), ("seld", key)], "obj ")


def document(which):
    """Document `which` of the application: by position (int) or by name."""
    if isinstance(which, int):
        return object_specifier("docu", null(), "indx", long_(which))
    return object_specifier("docu", null(), "name", text(which))


def property_of(container, prop):
    return object_specifier("prop", container, "prop", type_(prop))


def flatten(d):
    out = bytearray(d.type + struct.pack(">I", len(d.data)) + d.data)
    for keyed in (d.items, d.attributes):
        out += struct.pack(">I", len(keyed))
        for k, v in keyed:
            out += code(k) + flatten(v)
    return bytes(out)


def unflatten(data, pos=0):
    t = data[pos:pos + 4]
    (n,) = struct.unpack(">I", data[pos + 4:pos + 8])
    pos += 8
    d = Desc(t, data[pos:pos + n])
    pos += n
    for keyed in (d.items, d.attributes):
        (k,) = struct.unpack(">I", data[pos:pos + 4])
        pos += 4
        for _ in range(k):
            key = data[pos:pos + 4]
            v, pos = unflatten(data, pos + 4)
            keyed.append((key, v))
    return d, pos


_return_id = [100]


def event(event_class, event_id, params):
    _return_id[0] += 1
    attributes = [(code("evcl"), type_(event_class)), (code("evid"), type_(event_id)),
                  (code("rtid"), Desc("shor", struct.pack("<h", _return_id[0]))),
                  (code("tran"), long_(0))]
    return Desc("aevt", items=[(code(k), v) for k, v in params], attributes=attributes)


def send(bus, copy, ev, timeout=20):
    """The reply of the event sent to the copy's bus name."""
    proxy = bus.get_object(PREFIX + copy, PATH, introspect=False)
    answer = proxy.Deliver(dbus.ByteArray(flatten(ev)), dbus_interface=INTERFACE, signature="ay",
                           byte_arrays=True, timeout=timeout)
    reply, _ = unflatten(bytes(answer))
    return reply


def error_of(reply):
    e = reply.get("errn")
    return e.value() if e is not None else 0


def get(bus, copy, specifier, requested=None):
    params = [("----", specifier)]
    if requested:
        params.append(("rtyp", type_(requested)))
    reply = send(bus, copy, event("core", "getd", params))
    direct = reply.get("----")
    return error_of(reply), direct.value() if direct is not None else None


def set_(bus, copy, specifier, value):
    reply = send(bus, copy, event("core", "setd", [("----", specifier), ("data", value)]))
    return error_of(reply)


def main(argv):
    bus = dbus.SessionBus()
    command, copy = argv[1], argv[2]
    doc = int(argv[3]) if argv[3].lstrip("-").isdigit() else argv[3]
    if command == "get":
        err, value = get(bus, copy, property_of(document(doc), argv[4]), argv[5] if len(argv) > 5 else None)
        print(err, value)
    elif command == "set":
        maker = {"long": lambda v: long_(int(v)), "doub": lambda v: doub(float(v)), "TEXT": text}[argv[5]]
        print(set_(bus, copy, property_of(document(doc), argv[4]), maker(argv[6])))
    elif command == "event":
        reply = send(bus, copy, event(argv[3], argv[4], [("----", document(doc))]))
        print(error_of(reply))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
