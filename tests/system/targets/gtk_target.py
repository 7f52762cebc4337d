#!/usr/bin/env python3
"""A GTK target for the delivery tests (GTK 3, or GTK 4 with KESTAVINE_GTK_VERSION=4.0): an entry
and a password entry, driven over stdin with one JSON command per line; every command answers
one JSON line. Positions on the wire count UTF-16 units, as the system does; GTK counts code
points. The GTK 4 window nests its fields a dozen boxes deep, as GTK 4 applications do."""
import json
import os
import sys

import gi

GTK = os.environ.get("KESTAVINE_GTK_VERSION", "3.0")
gi.require_version("Gtk", GTK)
if GTK == "4.0":
    gi.require_version("GdkX11", "4.0")
from gi.repository import GLib  # noqa: E402

# Its windows' class, which a desktop entry of the tests names.
GLib.set_prgname("kestavine-gtk-target")
from gi.repository import Gtk  # noqa: E402

if GTK == "4.0":
    from gi.repository import GdkX11  # noqa: E402


def to_points(text, units):
    count = 0
    for index, char in enumerate(text):
        if count >= units:
            return index
        count += 2 if ord(char) > 0xFFFF else 1
    return len(text)


def to_units(text, points):
    return sum(2 if ord(c) > 0xFFFF else 1 for c in text[:points])


loop = GLib.MainLoop()
title = sys.argv[1] if len(sys.argv) > 1 else "GTK Target"
line = Gtk.Entry()
if GTK == "4.0":
    # GTK 4's own password field (an entry merely set invisible reports no password role there).
    password = Gtk.PasswordEntry()
else:
    password = Gtk.Entry()
    password.set_visibility(False)
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
if GTK == "4.0":
    window = Gtk.Window(title=title)
    box.append(line)
    box.append(password)
    outer = box
    for _ in range(12):
        wrapper = Gtk.Box()
        wrapper.append(outer)
        outer = wrapper
    window.set_child(outer)
    window.set_default_size(420, 120)
    window.connect("close-request", lambda *_: loop.quit())
    window.present()
else:
    window = Gtk.Window(title=title)
    box.pack_start(line, False, False, 0)
    box.pack_start(password, False, False, 0)
    window.add(box)
    window.set_default_size(420, 120)
    window.connect("destroy", lambda *_: loop.quit())
    window.show_all()
widgets = {"line": line, "password": password}


def xid():
    if GTK == "4.0":
        return str(GdkX11.X11Surface.get_xid(window.get_surface()))
    return str(window.get_window().get_xid())


def reply(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


buffer = b""


def on_input(fd, condition):
    global buffer
    chunk = os.read(fd, 65536)
    if not chunk:
        loop.quit()
        return False
    buffer += chunk
    while b"\n" in buffer:
        raw, buffer = buffer.split(b"\n", 1)
        command = json.loads(raw)
        verb = command.get("do")
        target = widgets.get(command.get("widget"))
        if verb == "window":
            reply({"window": xid()})
        elif verb == "focus" and target:
            window.present()
            target.grab_focus()
            reply({"ok": True})
        elif verb == "set" and target:
            text = command["text"]
            target.set_text(text)
            start = to_points(text, command.get("start", to_units(text, len(text))))
            end = to_points(text, command.get("start", 0) + command.get("length", 0)) if command.get("length") else start
            target.select_region(start, end) if end != start else target.set_position(start)
            reply({"ok": True})
        elif verb == "get" and target:
            text = target.get_text()
            reply({"text": text, "caret": to_units(text, target.get_position())})
        else:
            reply({"error": verb})
    return True


def ready():
    reply({"ready": True, "window": xid()})
    return False


GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_input)
GLib.timeout_add(200 if GTK == "4.0" else 0, ready)
loop.run()
