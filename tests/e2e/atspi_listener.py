"""What a screen reader hears of the dialog, through the accessibility bus: started inside a
private D-Bus session with the bus launcher, the program is driven with xdotool while a
listener records what the grid says (the notifications of its announcer).

Usage: atspi_listener.py PROGRAM ARTIFACTS
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

program, artifacts = sys.argv[1], sys.argv[2]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)


def pump(seconds):
    """Lets the bus deliver events for a while."""
    loop = GLib.MainLoop()
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()


def keys(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", "--delay", "30", *names], check=True)
    pump(0.5)


def descendants(node, depth=0):
    if node is None or depth > 12:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:  # a child that went away while we walked
            continue
        yield from descendants(child, depth + 1)


def find_dialog(seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
            for node in descendants(app):
                if node.name == "Palvane Demo":
                    return app, node
        pump(0.2)
    return None, None


launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
time.sleep(1)
env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
app_process = subprocess.Popen([program], env=env)
heard = []


def listen(event):
    """The phrases the grid says: notifications that show (the grid's announcer)."""
    try:
        if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
            heard.append(event.source.name)
    except Exception:  # a source that went away
        pass


try:
    app, dialog = find_dialog()
    if dialog is None:
        print("no dialog on the accessibility bus", file=sys.stderr)
        sys.exit(1)
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                             "^Palvane Demo$"], capture_output=True, text=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False)
    pump(0.5)
    keys("alt+n")  # a buffer, and the focus stays on the grid
    keys("Tab", "shift+Tab")  # back to the grid after New, whichever way the focus went

    grid = next((n for n in descendants(dialog) if n.name == "Byte grid"), None)
    check(grid is not None, "the grid is on the bus")
    interfaces = grid.get_interfaces() if grid else []
    check("Text" in interfaces, "the grid offers Text (it offers %s)" % interfaces)

    check(grid is not None and grid.getState().contains(pyatspi.STATE_EDITABLE),
          "the grid with a buffer is editable")
    pyatspi.Registry.registerEventListener(listen, "object:state-changed:showing")
    pump(0.5)
    text = grid.queryText()
    row_before = text.getText(0, -1)
    heard.clear()
    keys("4", "1")  # a byte typed: 41 appended to the empty buffer
    check(heard[-1:] == ["41"], "the typed byte's value is said (heard %s)" % heard)
    row_after = text.getText(0, -1)
    check("41" in row_after and "A" in row_after,
          "the row reads the typed byte: %r, before %r" % (row_after, row_before))

    keys("Left")  # onto the byte's low digit
    caret_before = text.caretOffset
    heard.clear()
    keys("Right")  # on to the place after it
    check(heard == ["end, 1"], "Right says where the cursor went (heard %s)" % heard)
    check(text.caretOffset > caret_before,
          "the caret moved on with the cursor: from %d to %d" % (caret_before, text.caretOffset))

    radios = [n for n in descendants(dialog) if n.getRole() == pyatspi.ROLE_RADIO_BUTTON]
    pairs = [(r.name, r.description) for r in radios]
    widths_and_units = [p for p in pairs if p[0] in ("WORD", "DWORD")]
    check(len(widths_and_units) == 4 and len(set(widths_and_units)) == 4,
          "four different (name, description) pairs: %s" % pairs)
    check(("WORD", "Address") in pairs and ("DWORD", "Data") in pairs,
          "the descriptions name the groups: %s" % pairs)
    groups = [n.name for n in descendants(dialog) if n.getRole() == pyatspi.ROLE_PANEL]
    check("Address" in groups, "the Address group box is named: %s" % groups)

    with open(os.path.join(artifacts, "atspi-heard.txt"), "w") as out:
        out.write("grid interfaces: %s\nrow: %r\nradios: %s\ngroups: %s\n"
                  % (interfaces, row_after, pairs, groups))
finally:
    app_process.terminate()
    app_process.wait(timeout=10)
    launcher.terminate()
    launcher.wait(timeout=10)

if failures:
    sys.exit(1)
print("ok: the grid offers Text and says its moves and edits, the radios differ")
