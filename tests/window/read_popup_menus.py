#!/usr/bin/python3
"""Prints what a screen reader learns through AT-SPI from the popup menus of an application.

usage: read_popup_menus.py COUNT READY_FILE TIMEOUT PID

A popup menu is no child of its application's windows in the AT-SPI tree: a reader meets it
through its events, when it shows and when the focus moves to one of its items. This listens to
those events and waits until the application with the process id PID has joined the
accessibility bus with a window: an application that joins late (on a loaded machine it can take
seconds) sends nothing before, and what it showed before is never announced. Then it touches
READY_FILE and waits (up to TIMEOUT seconds in all) until COUNT different popup menus have been
met. Half a second later, when the states have settled, it prints each menu, left to right: a
line "menu N" and one line per child,

    <role> "<name>" [shortcut "<key binding>"] (<state>, ...)

with only the states a reader speaks for a menu item: disabled (not sensitive), checked, has
submenu (expandable), expanded, focused, default. Exit status 2 when the menus do not come.
"""
import sys
import time

import pyatspi
from gi.repository import GLib

SPOKEN_STATES = [
    (pyatspi.STATE_CHECKED, "checked"),
    (pyatspi.STATE_EXPANDABLE, "has submenu"),
    (pyatspi.STATE_EXPANDED, "expanded"),
    (pyatspi.STATE_FOCUSED, "focused"),
    (pyatspi.STATE_IS_DEFAULT, "default"),
]


def describe(item):
    states = item.getState()
    spoken = [text for state, text in SPOKEN_STATES if states.contains(state)]
    if item.getRole() != pyatspi.ROLE_SEPARATOR and not states.contains(pyatspi.STATE_SENSITIVE):
        spoken.insert(0, "disabled")
    line = f'{item.getRoleName()} "{item.name}"'
    try:
        action = item.queryAction()
        binding = action.getKeyBinding(0) if action.nActions > 0 else ""
    except NotImplementedError:
        binding = ""
    if binding:
        line += f' shortcut "{binding}"'
    return line + f' ({", ".join(spoken)})'


def main():
    count = int(sys.argv[1])
    ready_file = sys.argv[2]
    timeout = float(sys.argv[3])
    pid = int(sys.argv[4])
    menus = []  # the popup menus met, as accessibles
    keys = set()  # and their D-Bus paths, to tell them apart
    finished = {"complete": False}

    def meet(accessible):
        if accessible is None:
            return
        try:
            if accessible.getRole() != pyatspi.ROLE_POPUP_MENU:
                accessible = accessible.parent
            if accessible is None or accessible.getRole() != pyatspi.ROLE_POPUP_MENU:
                return
            key = (accessible.get_process_id(), accessible.path)
        except GLib.Error:
            return  # gone already
        if key not in keys:
            keys.add(key)
            menus.append(accessible)
        if len(menus) >= count and not finished["complete"]:
            finished["complete"] = True
            GLib.timeout_add(500, lambda: pyatspi.Registry.stop() and False)

    def on_event(event):
        meet(event.source)

    def on_timeout():
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(on_event, "object:state-changed:showing",
                                           "object:state-changed:focused", "window:create")
    GLib.timeout_add(int(timeout * 1000), on_timeout)

    def joined():
        try:
            return any(app is not None and app.get_process_id() == pid and app.childCount > 0
                       for app in pyatspi.Registry.getDesktop(0))
        except GLib.Error:
            return False  # an application that left while it was asked

    def ready_when_joined():
        if not joined():
            return True  # asked again at the next tick
        open(ready_file, "w").close()
        return False

    GLib.timeout_add(100, ready_when_joined)
    pyatspi.Registry.start()

    if not finished["complete"]:
        if not joined():
            print(f"process {pid} never joined the accessibility bus", file=sys.stderr)
        print(f"only {len(menus)} popup menu(s) of {count} reached the reader", file=sys.stderr)
        return 2
    menus.sort(key=lambda m: m.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).x)
    for number, menu in enumerate(menus, 1):
        print(f"menu {number}")
        for item in menu:
            print("  " + describe(item))
    return 0


if __name__ == "__main__":
    sys.exit(main())
