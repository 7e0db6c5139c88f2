#!/usr/bin/python3
"""A relay between X clients and a private X server, under a display number
of its own, whose client side the test can cut.

  xrelay.py :N        relays the clients of its own display to display :N

It claims the first free display number from 100 on as an X server does
(the lock file /tmp/.X<M>-lock, then the abstract socket
@/tmp/.X11-unix/X<M>, where Xlib looks first), prints "display :M" and
relays every client's connection to its own connection of the server, both
ways. Its commands come on standard input, one a line:

  cut    for every client: the relay stops reading what the client sends
         (its side is shut for reading and what the client had sent is
         drained and dropped), so that the client's next write fails with
         EPIPE, as a write does on a connection whose server has gone; what
         the server sends still reaches the client. Prints "cut N" (N: the
         clients cut).

It ends at the end of its standard input or at SIGTERM, and removes its
lock file.
"""
import os
import selectors
import signal
import socket
import sys


def server_socket(number):
    """A connection to display :number (abstract socket first, as Xlib)."""
    for address in ("\0/tmp/.X11-unix/X%d" % number, "/tmp/.X11-unix/X%d" % number):
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            s.connect(address)
            return s
        except OSError:
            s.close()
    raise OSError("display :%d does not answer" % number)


def claim_display():
    """The lock file's path, the listening socket and the number claimed."""
    for number in range(100, 1000):
        lock = "/tmp/.X%d-lock" % number
        try:
            fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            continue
        os.write(fd, b"%10d\n" % os.getpid())
        os.close(fd)
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            listener.bind("\0/tmp/.X11-unix/X%d" % number)
        except OSError:
            listener.close()
            os.unlink(lock)
            continue
        listener.listen(8)
        return lock, listener, number
    raise OSError("no free display number")


def main():
    target = int(sys.argv[1].lstrip(":").split(".")[0])
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    lock, listener, number = claim_display()
    try:
        relay(listener, target, number)
    finally:
        os.unlink(lock)


def relay(listener, target, number):
    chosen = selectors.DefaultSelector()
    peer = {}  # socket -> the socket its bytes go to
    clients = []
    chosen.register(listener, selectors.EVENT_READ)
    chosen.register(0, selectors.EVENT_READ)
    print("display :%d" % number, flush=True)

    def drop(s):
        other = peer.pop(s, None)
        for one in (s, other):
            if one is None:
                continue
            peer.pop(one, None)
            if one.fileno() >= 0:
                try:
                    chosen.unregister(one)
                except (KeyError, ValueError):
                    pass
                one.close()

    while True:
        for key, _ in chosen.select():
            s = key.fileobj
            if s is listener:
                client, _ = listener.accept()
                server = server_socket(target)
                peer[client], peer[server] = server, client
                clients.append(client)
                chosen.register(client, selectors.EVENT_READ)
                chosen.register(server, selectors.EVENT_READ)
            elif s == 0:
                commands = os.read(0, 4096)
                if not commands:
                    return
                if b"cut" in commands.split():
                    cut = 0
                    for client in clients:
                        if client.fileno() < 0:
                            continue
                        chosen.unregister(client)
                        client.shutdown(socket.SHUT_RD)
                        # Once shut, the client's writes fail and what it
                        # sent before runs out.
                        while client.recv(1 << 16):
                            pass
                        cut += 1
                    clients.clear()
                    print("cut %d" % cut, flush=True)
            elif s in peer:
                try:
                    data = s.recv(1 << 16)
                    if data:
                        peer[s].sendall(data)
                        continue
                except OSError:
                    pass
                drop(s)


if __name__ == "__main__":
    main()
