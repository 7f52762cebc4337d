#!/usr/bin/env python3
"""Presses a button of a running application through the accessibility interface, as a screen
reader user would: accessible_press.py PID NAME [TIMEOUT_SECONDS]. Exits 0 once pressed, 1 when
no showing button of that name was found in time."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def find(node, name, depth=0):
    if node is None or depth > 40:
        return None
    try:
        states = node.get_state_set()
        if node.get_name() == name and node.get_action_iface() is not None and states.contains(Atspi.StateType.SHOWING):
            return node
        for i in range(node.get_child_count()):
            found = find(node.get_child_at_index(i), name, depth + 1)
            if found is not None:
                return found
    except gi.repository.GLib.Error:
        return None
    return None


def main():
    pid, name = int(sys.argv[1]), sys.argv[2]
    deadline = time.monotonic() + (float(sys.argv[3]) if len(sys.argv) > 3 else 10.0)
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is None or app.get_process_id() != pid:
                    continue
            except gi.repository.GLib.Error:
                continue
            button = find(app, name)
            if button is not None:
                action = button.get_action_iface()
                for index in range(action.get_n_actions()):
                    if action.get_action_name(index) in ("Press", "press", "click"):
                        action.do_action(index)
                        return 0
                action.do_action(0)
                return 0
        time.sleep(0.2)
    return 1


if __name__ == "__main__":
    sys.exit(main())
