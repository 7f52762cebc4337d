#!/usr/bin/env python3
"""A GTK 3 target for the delivery tests: an entry and a password entry, driven over stdin
with one JSON command per line; every command answers one JSON line. Positions on the wire
count UTF-16 units, as the system does; GTK counts code points."""
import json
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def to_points(text, units):
    count = 0
    for index, char in enumerate(text):
        if count >= units:
            return index
        count += 2 if ord(char) > 0xFFFF else 1
    return len(text)


def to_units(text, points):
    return sum(2 if ord(c) > 0xFFFF else 1 for c in text[:points])


window = Gtk.Window(title=sys.argv[1] if len(sys.argv) > 1 else "GTK Target")
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
line = Gtk.Entry()
password = Gtk.Entry()
password.set_visibility(False)
box.pack_start(line, False, False, 0)
box.pack_start(password, False, False, 0)
window.add(box)
window.set_default_size(420, 120)
window.connect("destroy", Gtk.main_quit)
window.show_all()
widgets = {"line": line, "password": password}


def reply(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


buffer = b""


def on_input(fd, condition):
    global buffer
    chunk = os.read(fd, 65536)
    if not chunk:
        Gtk.main_quit()
        return False
    buffer += chunk
    while b"\n" in buffer:
        raw, buffer = buffer.split(b"\n", 1)
        command = json.loads(raw)
        verb = command.get("do")
        target = widgets.get(command.get("widget"))
        if verb == "window":
            reply({"window": str(window.get_window().get_xid())})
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
    reply({"ready": True, "window": str(window.get_window().get_xid())})
    return False


GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_input)
GLib.idle_add(ready)
Gtk.main()
