#!/usr/bin/python3
"""A client of the converter's automation server on the session bus.

  ovx_client.py wait [SECONDS]          waits until the converter owns its name
                                        (0: looks once)
  ovx_client.py owner                   prints the process id of the converter
                                        that owns the name
  ovx_client.py convert IN OUT [IN OUT ...]
                                        Initialize and Convert for each pair,
                                        printing "IN -> OUT: code message";
                                        exit status 1 when one did not give 0
  ovx_client.py call METHOD [TEXT ...]  one method; prints its answers
  ovx_client.py get PROPERTY            prints a property (a boolean as 1 or 0)
  ovx_client.py set Visible 1|0         shows or hides the converter's frame
  ovx_client.py bench COUNT IN OUT      COUNT times Initialize + Convert;
                                        prints the seconds taken
  ovx_client.py ping COUNT              COUNT times the bus's own Ping of the
                                        converter's object; prints the seconds

The object's methods and properties are typed (Convert(ss) -> is,
Initialize() -> i, Name s, Visible b, ...); the signatures come from the
object's introspection data.
"""
import sys
import time

import dbus

NAME = "org.ampliscribe.OVXToXML"
PATH = "/org/ampliscribe/OVXToXML/ConverterApplication"
INTERFACE = "org.ampliscribe.OVXToXML.ConverterApplication"


_proxies = {}


def converter(bus):
    """The object, introspected once."""
    if id(bus) not in _proxies:
        _proxies[id(bus)] = bus.get_object(NAME, PATH)
    return _proxies[id(bus)]


def call(bus, method, *texts):
    """The method's results as a list (one result or several)."""
    answer = getattr(converter(bus), method)(*texts, dbus_interface=INTERFACE, timeout=600)
    results = answer if isinstance(answer, tuple) else (answer,)
    return [plain(v) for v in results]


def plain(value):
    if isinstance(value, str):
        return str(value)
    return int(value)


def wait(bus, seconds):
    end = time.monotonic() + seconds
    while True:
        if bus.name_has_owner(NAME):
            return True
        if time.monotonic() >= end:
            return False
        time.sleep(0.05)


def owner_pid(bus):
    daemon = dbus.Interface(bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus"),
                            "org.freedesktop.DBus")
    return int(daemon.GetConnectionUnixProcessID(NAME))


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 64
    bus = dbus.SessionBus()
    command, rest = argv[1], argv[2:]
    if command == "wait":
        return 0 if wait(bus, float(rest[0]) if rest else 10.0) else 1
    if command == "owner":
        print(owner_pid(bus))
        return 0
    if command == "convert":
        if not rest or len(rest) % 2:
            print("convert needs pairs of IN OUT", file=sys.stderr)
            return 64
        failed = False
        for source, target in zip(rest[0::2], rest[1::2]):
            call(bus, "Initialize")
            code, message = call(bus, "Convert", source, target)
            print(f"{source} -> {target}: {code} {message}".rstrip())
            failed = failed or code != 0
        return 1 if failed else 0
    if command == "call":
        print(*call(bus, rest[0], *rest[1:]))
        return 0
    if command == "get":
        value = converter(bus).Get(INTERFACE, rest[0], dbus_interface=dbus.PROPERTIES_IFACE)
        print(plain(value))
        return 0
    if command == "set":
        if rest[0] != "Visible" or rest[1] not in ("0", "1"):
            print("only Visible can be set, to 1 or 0", file=sys.stderr)
            return 64
        converter(bus).Set(INTERFACE, "Visible", dbus.Boolean(rest[1] == "1"),
                           dbus_interface=dbus.PROPERTIES_IFACE)
        return 0
    if command == "bench":
        count, source, target = int(rest[0]), rest[1], rest[2]
        start = time.monotonic()
        for _ in range(count):
            call(bus, "Initialize")
            call(bus, "Convert", source, target)
        print(f"{time.monotonic() - start:.3f}")
        return 0
    if command == "ping":
        peer = dbus.Interface(converter(bus), "org.freedesktop.DBus.Peer")
        start = time.monotonic()
        for _ in range(int(rest[0])):
            peer.Ping()
        print(f"{time.monotonic() - start:.3f}")
        return 0
    print(f"unknown command: {command}", file=sys.stderr)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv))
