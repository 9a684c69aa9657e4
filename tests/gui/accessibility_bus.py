#!/usr/bin/env python3
"""The real crds window as a screen reader meets it, and a whole run by keys alone.

Run inside an X display with a private D-Bus session (accessibility_bus.sh arranges
both): starts the accessibility bus and `crds FILE FILE`, reads the window's tree from
the bus (the buttons, the list and its items, the bar and its value), then destroys the
two files with key presses only: Tab to the destroy button, Enter, Alt+Y to the question
(whose default is No), Enter on "Done.". Every step waits for a state seen on the bus or
on disk, with generous time limits.

Usage: accessibility_bus.py CRDS FILE FILE
Exit 0 on success, 1 on failure, 77 when the accessibility bus cannot be reached.
"""

import os
import re
import subprocess
import sys
import time

import pyatspi

TIMEOUT = 180.0  # seconds for each awaited state: the machine may be loaded
TITLE = "Completely Remove Documents From Storage Drives"
BUTTONS = [
    "Add File(s)",
    "Add All File(s) In Folder",
    "Clear List",
    "Load Sample/Example Files",
    "Start Deleting File(s)",
]


class Failure(Exception):
    pass


program = None  # the crds process, once started




def wait_for(what, probe, timeout=TIMEOUT):
    """Polls `probe` until it returns something true; returns that."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        if program is not None and program.poll() is not None:
            raise Failure("crds ended (status %s) while waiting for %s" % (program.returncode, what))
        try:
            result = probe()
            if result:
                return result
        except Exception as error:  # the tree changes under our feet
            last_error = error
        time.sleep(0.2)
    raise Failure("timed out waiting for %s%s" %
                  (what, " (last error: %s)" % last_error if last_error else ""))


def children(acc):
    try:
        return [c for c in acc if c is not None]
    except Exception:
        return []


def walk(acc):
    yield acc
    for child in children(acc):
        yield from walk(child)


def has_state(acc, state):
    return acc.getState().contains(state)


def crds_app():
    for app in children(pyatspi.Registry.getDesktop(0)):
        if app.name == "crds":
            return app
    return None


def showing_windows(app):
    return [w for w in children(app) if has_state(w, pyatspi.STATE_SHOWING)]


def main_window():
    """The main window once it shows (the splash before it has the same title)."""
    app = crds_app()
    if app is None:
        return None
    for window in showing_windows(app):
        if window.name == TITLE and any(
                a.getRole() == pyatspi.ROLE_PUSH_BUTTON for a in children(window)):
            return window
    return None


def by_role(root, role):
    return [a for a in walk(root) if a.getRole() == role]


LISTS = (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE, pyatspi.ROLE_LIST)


def focused(root):
    """The control with the keyboard focus. A list's current item says it is focused even
    when the list is not, so a list's items count only while the list has the focus."""
    if has_state(root, pyatspi.STATE_FOCUSED):
        return root
    if root.getRole() in LISTS:
        return None
    for child in children(root):
        found = focused(child)
        if found is not None:
            return found
    return None


def dialogs():
    """The message boxes that show, with the texts they carry."""
    app = crds_app()
    found = []
    for window in showing_windows(app) if app else []:
        if window.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT):
            texts = [a.name for a in walk(window)
                     if a.getRole() == pyatspi.ROLE_LABEL and a.name]
            found.append((window, " ".join(texts)))
    return found


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(keys), check=True,
                   stdin=subprocess.DEVNULL)


def check(condition, message):
    if not condition:
        raise Failure(message)


def check_tree(window, files):
    check(window.getRole() == pyatspi.ROLE_FRAME,
          "the main window is a %s, not a frame" % window.getRoleName())
    names = [b.name for b in by_role(window, pyatspi.ROLE_PUSH_BUTTON)]
    for name in BUTTONS:
        check(name in names, "no button named %r on the bus; buttons: %r" % (name, names))
    for button in by_role(window, pyatspi.ROLE_PUSH_BUTTON):
        check(button.description, "button %r has no description" % button.name)

    lists = [a for a in walk(window) if a.name == "Files to destroy"]
    check(len(lists) == 1, "no single control named 'Files to destroy'")
    file_list = lists[0]
    check(file_list.getRole() in LISTS,
          "'Files to destroy' is a %s" % file_list.getRoleName())
    check(file_list.description, "the list has no description")
    def listed():
        names = [a.name for a in walk(file_list)]
        return names if all(f in names for f in files) else None
    wait_for("the listed files on the bus", listed)

    bars = by_role(window, pyatspi.ROLE_PROGRESS_BAR)
    check(len(bars) == 1, "no single progress bar")
    bar = bars[0]
    check(bar.name == "Progress of the run", "the bar is named %r" % bar.name)
    value = bar.queryValue()
    check(value.minimumValue == 0 and value.maximumValue == 100,
          "the bar's range is %r..%r" % (value.minimumValue, value.maximumValue))
    check(value.currentValue == 0, "the bar reads %r before any run" % value.currentValue)


def give_keyboard_focus(window):
    """What a window manager does for a new window: the bare virtual display has none, so
    the newest window of that title is given the X input focus here, and the program is
    seen to take it before any key is sent."""
    title = window.name
    pattern = "^%s$" % re.escape(title)
    ids = wait_for("the window %r on the display" % title, lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", pattern],
        capture_output=True, text=True, stdin=subprocess.DEVNULL).stdout.split())
    subprocess.run(["xdotool", "windowfocus", "--sync", ids[-1]], check=True,
                   stdin=subprocess.DEVNULL)
    wait_for("the window %r to be active" % title,
             lambda: has_state(window, pyatspi.STATE_ACTIVE))


def run_by_keys(window, files):
    give_keyboard_focus(window)
    # Tab until the destroy button has the focus; each press waits to be seen.
    start = "Start Deleting File(s)"
    seen = []
    for _ in range(12):
        now = focused(window)
        if now is not None and now.name == start:
            break
        before = now.name if now is not None else None
        key("Tab")
        now = wait_for("the focus to move on Tab", lambda: (lambda f: f if f is not None and (
            f.name != before or before is None) else None)(focused(window)))
        seen.append(now.name)
    check(focused(window) is not None and focused(window).name == start,
          "Tab never reached the destroy button; focus went %r" % seen)

    key("Return")
    box, text = wait_for("the question before the run", lambda: (dialogs() or [None])[0])
    print("question: %r" % text)
    check("Yes" in [b.name for b in by_role(box, pyatspi.ROLE_PUSH_BUTTON)],
          "the question has no Yes: %r" % text)
    give_keyboard_focus(box)
    default = wait_for("a focused button in the question", lambda: focused(box))
    check(default.name == "No", "the question's focus is on %r, not No" % default.name)
    key("alt+y")
    wait_for("the question to close", lambda: all(b != box for b, _ in dialogs()))

    # "Done." closes by Enter; a further question (a free-space wipe) is answered No by Esc.
    done = False
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        shown = dialogs()
        if not shown:
            if done and not any(os.path.exists(f) for f in files):
                break
            time.sleep(0.2)
            continue
        box, text = shown[0]
        print("box: %r" % text)
        give_keyboard_focus(box)
        if text.startswith("Done."):
            done = True
            key("Return")
        else:
            key("Escape")
        wait_for("the box %r to close" % text[:40],
                 lambda: all(b != box for b, _ in dialogs()))
    check(done, "no \"Done.\" box came")
    left = [f for f in files if os.path.exists(f)]
    check(not left, "files still there after the run: %r" % left)
    items = [a.name for a in walk(window) if a.getRole() == pyatspi.ROLE_TABLE_CELL]
    check(not any(f in items for f in files), "the list still names %r" % items)


def main():
    global program
    crds, files = sys.argv[1], sys.argv[2:]
    # The session bus starts the accessibility bus (at-spi-bus-launcher) and its registry
    # on the first request, from its service files.
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_ACCESSIBILITY="1")
    try:
        try:
            wait_for("the accessibility bus", lambda: pyatspi.Registry.getDesktop(0) is not None,
                     timeout=60)
        except Failure as error:
            print("SKIP: accessibility bus not reachable: %s" % error)
            return 77
        program = subprocess.Popen([crds] + files, env=env, stdin=subprocess.DEVNULL)
        window = wait_for("the crds window on the accessibility bus", main_window)
        check_tree(window, files)
        print("tree: the five buttons, the list with its files and the bar with its value")
        run_by_keys(window, files)
        print("run by keys: the files are gone")
        return 0
    except Failure as error:
        print("FAIL: %s" % error, file=sys.stderr)
        return 1
    finally:
        if program is not None and program.poll() is None:
            program.terminate()
            try:
                program.wait(timeout=30)
            except subprocess.TimeoutExpired:
                program.kill()


if __name__ == "__main__":
    sys.exit(main())
