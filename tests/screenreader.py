#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Reads the game the way a screen reader does, over the desktop's
# accessibility bus, and prints what it found as one JSON object.
#
# Run inside a display and a session bus of its own (tst_screenreader starts
# both); usage: screenreader.py PROGRAM REPORT, REPORT being the file to
# write (the buses' own daemons talk on standard output). Every wait is
# bounded, and the game is ended on every way out.
import json
import os
import signal
import subprocess
import sys
import time

from atspitree import Atspi, GLib, application, find

WAIT = 15.0  # seconds for the game to appear on the bus
STEP = 5.0   # seconds for one answer of the game

heard = []       # names of the notifications that appeared, in order
focus = []       # names of the objects that took the focus, in order


def on_event(e):
    try:
        if e.type.startswith("object:state-changed:showing") and e.detail1 == 1 \
                and e.source.get_role() == Atspi.Role.NOTIFICATION:
            heard.append(e.source.get_name())
        elif e.type.startswith("object:state-changed:focused") and e.detail1 == 1:
            focus.append(e.source.get_name())
    except GLib.Error:
        pass


def pump(seconds, until=lambda: False):
    """Delivers the bus's events for at most `seconds`, or until `until()`."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        if until():
            return True
        time.sleep(0.01)
    return until()


def states(obj):
    obj.clear_cache()
    return {s.value_nick for s in obj.get_state_set().get_states()}


def node(obj, depth=0):
    """One object and, except under the menu bar, everything below it."""
    entry = {
        "role": obj.get_role_name(),
        "name": obj.get_name() or "",
        "description": obj.get_description() or "",
        "showing": "showing" in states(obj),
        "children": [],
    }
    if obj.get_role() != Atspi.Role.MENU_BAR and depth < 12:
        for i in range(obj.get_child_count()):
            child = obj.get_child_at_index(i)
            if child is not None:
                entry["children"].append(node(child, depth + 1))
    return entry


def press(obj):
    action = obj.get_action_iface() if hasattr(obj, "get_action_iface") else obj
    action.do_action(0)


def window(app, role):
    for i in range(app.get_child_count()):
        w = app.get_child_at_index(i)
        if w is not None and w.get_role() == role:
            return w
    return None


def read(program):
    report = {"problems": []}
    listener = Atspi.EventListener.new(on_event)
    listener.register("object:state-changed:showing")
    listener.register("object:state-changed:focused")

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    game = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        app = None

        def found():
            nonlocal app
            app = application(game.pid)
            return app is not None or game.poll() is not None
        pump(WAIT, found)
        if app is None:
            report["problems"].append("the game did not appear on the accessibility bus")
            return report
        # The window may still be on its way to the screen and the keyboard.
        main = well = None

        def focused():
            nonlocal main, well
            main = window(app, Atspi.Role.FRAME)
            well = main and find(main, lambda o: o.get_name() == "Well")
            return bool(well) and "focused" in states(well)
        report["wellFocused"] = pump(STEP, focused)
        if not main:
            report["problems"].append("the main window did not appear on the accessibility bus")
            return report
        report["main"] = node(main)

        # START, then PAUSE: each is told as a notification.
        start = find(main, lambda o: o.get_role() == Atspi.Role.PUSH_BUTTON)
        press(start)
        pump(STEP, lambda: len(heard) >= 1)
        press(start)
        pump(STEP, lambda: len(heard) >= 2)

        # The table window, from the View menu.
        item = find(app, lambda o: o.get_role() == Atspi.Role.MENU_ITEM and o.get_name() == "High Scores...")
        press(item)
        table = None

        def opened():
            nonlocal table
            table = window(app, Atspi.Role.DIALOG)
            return table is not None
        if pump(STEP, opened):
            report["table"] = node(table)
        else:
            report["problems"].append("the high-score window did not open")
        report["heard"] = list(heard)
        report["focus"] = list(focus)
        return report
    finally:
        listener.deregister("object:state-changed:showing")
        listener.deregister("object:state-changed:focused")
        if game.poll() is None:
            game.send_signal(signal.SIGTERM)
            try:
                game.wait(STEP)
            except subprocess.TimeoutExpired:
                game.kill()
                game.wait()


if __name__ == "__main__":
    found = read(sys.argv[1])
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        json.dump(found, f)
