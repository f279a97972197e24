# SPDX-License-Identifier: MIT
# The game as a client of the desktop's accessibility bus finds it: its
# application by the process id, and an object below it by a test. Shared by
# the screen-reader scripts (screenreader.py, orca.py), which import it from
# beside them.
import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402,F401

DEPTH = 12  # how far below an object a search looks; the game's tree is shallower


def application(pid):
    """The application of process `pid` once it shows a window, or None."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid and app.get_child_count() > 0:
                return app
        except GLib.Error:
            pass
    return None


def find(obj, test, depth=0):
    """The first object at or below `obj`, depth first, for which `test` holds."""
    if test(obj):
        return obj
    if depth > DEPTH:
        return None
    for i in range(obj.get_child_count()):
        child = obj.get_child_at_index(i)
        found = child is not None and find(child, test, depth + 1)
        if found:
            return found
    return None
