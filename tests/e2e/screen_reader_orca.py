"""The whole job with the Orca screen reader, by keyboard, as a blind user does it: Load through
the Open dialog, moves, a typed digit, Replace All in the Replace window, Alt+N there, the
Address check box's Toggle action, and the grid's context menu. What Orca says is the "SPEECH
OUTPUT" of its debug file, which screen_reader_run_orca.py opens line-buffered.

Usage: screen_reader_orca.py PROGRAM ARTIFACTS WORK
"""
import os
import re
import shutil
import subprocess
import sys
import time

import pyatspi

program, artifacts, work = sys.argv[1:4]
log = os.path.join(work, "orca-debug.log")
sample = os.path.join(work, "sample.bin")
with open(sample, "wb") as f:
    f.write(b"MZ\x90\x00hello, hello, hello\n" + bytes(8192))  # three blocks in the overview
failures = []
started = []  # processes of this test, ended in reverse order


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)
    return condition


def start(args, **kwargs):
    process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               **kwargs)
    started.append(process)
    return process


def spoken():
    """Everything Orca has said so far, one utterance a line."""
    try:
        with open(log, errors="replace") as f:
            return [m.group(1) for m in re.finditer(r"SPEECH OUTPUT: '(.*?)' ?\{", f.read())]
    except FileNotFoundError:
        return []


mark = 0


def step(name):
    """What is said from here on belongs to this step."""
    global mark
    mark = len(spoken())
    print("step: " + name)


def said_since():
    return [s.strip().rstrip(".").strip() for s in spoken()[mark:]]


def expect(wanted, seconds=20, what=None):
    """Waits until Orca says an utterance for which wanted (a text or a test) holds."""
    test = wanted if callable(wanted) else (lambda s: s == wanted)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = [s for s in said_since() if test(s)]
        if found:
            return found[0]
        time.sleep(0.1)
    check(False, "Orca did not say %s; it said %s" % (what or repr(wanted), said_since()))
    return None


def activations_of_dialog():
    try:
        with open(log, errors="replace") as f:
            return f.read().count("EVENT MANAGER: window:activate for [dialog | Palvane Demo]")
    except FileNotFoundError:
        return 0


def keys(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", "--delay", "60", *names], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "40", text], check=True)


def window_id(name, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % name],
                             capture_output=True, text=True).stdout.split()
        if out:
            return out[0]
        time.sleep(0.1)
    return None


def screenshot(name):
    subprocess.run(["import", "-window", "root", os.path.join(artifacts, name)],
                   stderr=subprocess.DEVNULL)


def descendants(node, depth=0):
    if node is None or depth > 12:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from descendants(child, depth + 1)


def dialog_on_bus(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            for node in descendants(app):
                if node.getRole() == pyatspi.ROLE_DIALOG and node.name == "Palvane Demo":
                    return node
    return None


def wait_for_file(predicate, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.2)
    return False


app = None
try:
    start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    start(["openbox", "--sm-disable"])
    check(wait_for_file(lambda: subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                               capture_output=True, text=True).stdout
                        .count("window id") > 0, 20), "the window manager runs")
    launcher = os.path.join(os.path.dirname(os.path.abspath(__file__)), "screen_reader_run_orca.py")
    prefs = os.path.join(work, "orca-prefs")
    os.makedirs(prefs, exist_ok=True)
    start(["/usr/bin/python3", launcher, log, prefs])
    step("Orca starts")
    if not expect(lambda s: s.startswith("Screen reader on"), 60, "that it is on"):
        sys.exit(1)

    app = start([program], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
    wid = window_id("Palvane Demo")
    if not check(wid is not None, "the dialog shows"):
        sys.exit(1)
    step("the dialog is active")
    subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=False)
    expect(lambda s: s.startswith("Palvane Demo dialog"), 20, "the dialog's name")

    step("Load by keyboard")
    keys("alt+l")
    expect(lambda s: s.startswith("File name"), 20, "the Open dialog's name field")
    keys("ctrl+a")
    type_text(sample)
    step("the file loads")
    loaded_at = mark
    activations = activations_of_dialog()
    keys("Return")
    # The dialog is active again on the bus: Orca has a window to speak in. (Whether it then
    # reads the focused grid aloud is Orca's choice: on a loaded machine it sometimes only
    # takes note of it. The moves below must be heard either way.)
    check(wait_for_file(lambda: activations_of_dialog() > activations, 30),
          "the dialog is activated again after the Load")
    time.sleep(0.5)
    screenshot("orca-after-load.png")

    step("Right")
    keys("Right")
    expect("4D, 0, second digit", 30)
    step("Right again")
    keys("Right")
    expect("5A, 1")
    step("a typed digit")
    keys("4")
    expect("4A", what="the typed digit's new value")

    step("Go To")
    keys("ctrl+g")
    expect(lambda s: s.startswith("Go To") or "text" in s, 20, "the Go To prompt")
    type_text("2")
    keys("Return")
    expect("90, 2", what="the place Go To went to")

    step("Replace All")
    keys("ctrl+h")
    rid = window_id("Replace")
    check(rid is not None, "the Replace window shows")
    expect(lambda s: s.startswith("Find"), 20, "the Replace window's field")
    type_text('"hello"')
    keys("Tab")
    type_text('"HELLO"')
    keys("alt+a")
    expect(lambda s: s.startswith("Replaced 3 matches"), 20, "Replace All's count")
    screenshot("orca-replace-all.png")

    step("Alt+N in the Replace window")
    keys("alt+n")
    # Replace All left no match: Find Next says so, and New would have asked first.
    expect(lambda s: s.startswith(("Selected", "Not found")), 20, "Find Next's result")
    time.sleep(1)
    check(not any("save changes" in s for s in said_since()), "New did not run: no question")
    dialog = dialog_on_bus(app.pid)
    grid = dialog and next((n for n in descendants(dialog) if n.name == "Byte grid"), None)
    row = grid.queryText().getText(0, -1) if grid else ""
    check(row.startswith("00000000  4D 4A 90 00 48 45"), "the buffer is still there: %r" % row)
    step("back to the grid")
    keys("Escape")
    expect(lambda s: s.startswith("Byte grid"), 20, "the grid again")

    step("the overview strip")
    keys("ctrl+shift+w")
    expect(lambda s: s.startswith("Overview of the whole buffer"), 20, "the strip's name")
    expect(lambda s: "Block 1 of 3: offsets 00000000 to 00000FFF" in s, 20,
           "the block under the strip's marker")
    keys("Down")
    expect("Block 2 of 3: offsets 00001000 to 00001FFF, entropy 0.00 bits per byte, zeros", 20,
           what="the block the marker moved to")
    keys("Escape")
    expect(lambda s: s.startswith("Byte grid"), 20, "the grid after the strip")

    step("Toggle on Address")
    address = dialog and next((n for n in descendants(dialog)
                               if n.getRole() == pyatspi.ROLE_CHECK_BOX
                               and n.name == "Address"), None)
    if check(address is not None, "the Address check box is on the bus"):
        action = address.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if check("Toggle" in names, "Address has a Toggle action: %s" % names):
            action.doAction(names.index("Toggle"))
        widths = [n for n in descendants(dialog) if n.getRole() == pyatspi.ROLE_RADIO_BUTTON
                  and n.description == "Address"]
        check(len(widths) == 2 and wait_for_file(lambda: not any(
            w.getState().contains(pyatspi.STATE_SENSITIVE) for w in widths), 10),
            "the Address handler ran: WORD and DWORD are disabled")

    step("the context menu")
    entries = ("Undo", "Redo", "Cut", "Copy as", "Paste", "Delete", "Find", "Go To", "Replace",
               "Value inspector", "Select All", "Insert Mode")
    keys("shift+F10")
    # A Down that comes before the menu shows is lost: Down again until two entries are read.
    read = []
    deadline = time.monotonic() + 40
    while len(read) < 2 and time.monotonic() < deadline:
        keys("Down")
        wait_for_file(lambda: len({e for s in said_since() for e in entries
                                   if s.startswith(e)}) > len(read), 5)
        read = sorted({e for s in said_since() for e in entries if s.startswith(e)})
    check(len(read) == 2, "two menu entries are read: %s" % read)
    check(not any(s.startswith("Byte grid") for s in said_since()), "the menu keeps the focus")
    screenshot("orca-context-menu.png")
    keys("Escape")

    step("the Columns box")
    keys("Tab")
    expect(lambda s: s in ("8", "8 selected"), 20, "the Columns box's whole value")

    # Read-only is right only without a buffer, before the Load.
    check(not any("read only" in s.lower() for s in spoken()[loaded_at:]),
          "\"read only\" is never said after the Load")
finally:
    if os.path.exists(log):
        with open(os.path.join(artifacts, "orca-speech.txt"), "w") as out:
            out.write("\n".join(spoken()) + "\n")
        shutil.copy(log, os.path.join(artifacts, "orca-debug.log"))
    for process in reversed(started):
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()

if failures:
    sys.exit(1)
print("ok: after a keyboard Load, Orca says moves, a typed value, Replace All's count and the "
      "menu's entries; Alt+N stays in the Replace window; Toggle reaches the dialog")
