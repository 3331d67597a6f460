#!/usr/bin/python3
"""Drives a program through the accessibility bus, as a screen reader would.

    atspi_press.py bus               start the accessibility bus (before the program starts)
    atspi_press.py press PID TITLE BUTTON
                                     wait for PID's window TITLE in the accessible tree, then
                                     press its push button BUTTON through the button's action
    atspi_press.py text PID TITLE NAME
                                     wait for PID's window TITLE (a dialog or a tool window)
                                     and print the text of its accessible named NAME (a field's
                                     text, else a label's name)
    atspi_press.py items PID TITLE NAME
                                     print the names of the items of the list named NAME in
                                     PID's window TITLE, one a line
    atspi_press.py describe PID TITLE NAME
                                     print the description of PID's accessible named NAME in
                                     its window TITLE
    atspi_press.py scroll-bars PID TITLE
                                     print "horizontal" or "vertical" for each scroll bar shown
                                     in PID's window TITLE
"""

import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# get_action_name is deprecated for a name this version of the library does not have yet.
warnings.filterwarnings("ignore", category=DeprecationWarning)


def find(node, wanted, depth=0):
    """The first accessible below node (node included) for which wanted holds."""
    if wanted(node):
        return node
    if depth > 20:
        return None
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        found = child is not None and find(child, wanted, depth + 1)
        if found:
            return found
    return None


def application_of(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def window_of(pid, title, seconds=15):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        app = application_of(pid)
        window = app and find(app, lambda a: a.get_role() == Atspi.Role.DIALOG
                              and a.get_name() == title)
        if window:
            return window
        time.sleep(0.1)
    sys.exit(f"no dialog \"{title}\" of process {pid} in the accessible tree")


def any_window_of(pid, title, seconds=15):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        app = application_of(pid)
        window = app and find(app, lambda a: a.get_role() in (
            Atspi.Role.DIALOG, Atspi.Role.FRAME, Atspi.Role.WINDOW) and a.get_name() == title)
        if window:
            return window
        time.sleep(0.1)
    sys.exit(f"no window \"{title}\" of process {pid} in the accessible tree")


def text_of(pid, title, name):
    window = any_window_of(pid, title)
    # A field before the label that names it.
    target = find(window, lambda a: a.get_name() == name and a.get_role() in (
        Atspi.Role.TEXT, Atspi.Role.ENTRY)) or \
        find(window, lambda a: a.get_name() == name and a is not window)
    if not target:
        sys.exit(f"nothing named \"{name}\" in \"{title}\"")
    text = target.get_text_iface()
    print(text.get_text(0, text.get_character_count()) if text and
          target.get_role() != Atspi.Role.LABEL else target.get_name())


def items_of(pid, title, name):
    window = any_window_of(pid, title)
    target = find(window, lambda a: a.get_name() == name and a.get_role() in (
        Atspi.Role.LIST, Atspi.Role.LIST_BOX, Atspi.Role.TABLE, Atspi.Role.TREE))
    if not target:
        sys.exit(f"no list \"{name}\" in \"{title}\"")
    for i in range(target.get_child_count()):
        child = target.get_child_at_index(i)
        if child is not None and child.get_role() in (Atspi.Role.LIST_ITEM,
                                                      Atspi.Role.TABLE_CELL):
            print(child.get_name())


def describe(pid, title, name):
    window = any_window_of(pid, title)
    target = find(window, lambda a: a.get_name() == name and a is not window)
    if not target:
        sys.exit(f"nothing named \"{name}\" in \"{title}\"")
    print(target.get_description())


def scroll_bars(pid, title):
    def visit(node, depth=0):
        if node.get_role() == Atspi.Role.SCROLL_BAR and \
                node.get_state_set().contains(Atspi.StateType.SHOWING):
            size = node.get_size()
            print("horizontal" if size.x > size.y else "vertical")
        for i in range(node.get_child_count() if depth < 20 else 0):
            child = node.get_child_at_index(i)
            if child is not None:
                visit(child, depth + 1)
    visit(window_of(pid, title))


def press(pid, title, button):
    window = window_of(pid, title)
    target = find(window, lambda a: a.get_role() == Atspi.Role.PUSH_BUTTON
                  and a.get_name() == button)
    if not target:
        sys.exit(f"no push button \"{button}\" in \"{title}\"")
    actions = [target.get_action_name(i) for i in range(target.get_n_actions())]
    if "Press" not in actions:
        sys.exit(f"\"{button}\" has no Press action, only {actions}")
    target.do_action(actions.index("Press"))
    print(f"pressed \"{button}\" in \"{title}\"")


if __name__ == "__main__":
    if sys.argv[1:2] == ["bus"]:
        Atspi.get_desktop(0).get_child_count()
    elif sys.argv[1:2] == ["press"] and len(sys.argv) == 5:
        press(int(sys.argv[2]), sys.argv[3], sys.argv[4])
    elif sys.argv[1:2] == ["text"] and len(sys.argv) == 5:
        text_of(int(sys.argv[2]), sys.argv[3], sys.argv[4])
    elif sys.argv[1:2] == ["items"] and len(sys.argv) == 5:
        items_of(int(sys.argv[2]), sys.argv[3], sys.argv[4])
    elif sys.argv[1:2] == ["describe"] and len(sys.argv) == 5:
        describe(int(sys.argv[2]), sys.argv[3], sys.argv[4])
    elif sys.argv[1:2] == ["scroll-bars"] and len(sys.argv) == 4:
        scroll_bars(int(sys.argv[2]), sys.argv[3])
    else:
        sys.exit(__doc__)
