#!/usr/bin/python3
"""Reads the program's window through AT-SPI, as a screen reader does, and
checks what a screen reader would announce: every focusable object named,
the navigators' thirty named push buttons, three named combo boxes, and a
push button's action doing what a click does. Exit status 0 when all hold."""
import sys
import time

import pyatspi

HINTS = ["First record", "Prior record", "Next record", "Last record", "Insert record",
         "Delete record", "Edit record", "Post edit", "Cancel edit", "Refresh data"]
EDITS = ["Razon", "Nev", "Datum", "Azonosíto", "Cím", "Hossz"]
COMBO_BOXES = ["Előadó", "Eloadas", "Resztvevő"]
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def walk(acc, out, depth=0):
    out.append((acc, depth))
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            walk(child, out, depth + 1)
    return out


def find_window():
    """The frame "Form1" once it shows its navigators' buttons."""
    deadline = time.time() + 60
    while time.time() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            for window in (app or []):
                if window is not None and window.name == "Form1":
                    buttons = [a for a, _ in walk(window, []) if a.getRole() == pyatspi.ROLE_PUSH_BUTTON]
                    if len(buttons) >= 30:
                        return window
        time.sleep(0.25)
    return None


def text_of(acc):
    text = acc.queryText()
    return text.getText(0, text.characterCount)


def wait_for(condition, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


def main():
    window = find_window()
    if window is None:
        print("FAIL the window Form1 did not appear on the accessibility bus")
        return 1
    objects = walk(window, [])
    for acc, depth in objects:
        state = "focusable" if acc.getState().contains(pyatspi.STATE_FOCUSABLE) else ""
        print(f"{'  ' * depth}{acc.getRoleName()} \"{acc.name}\" {state}")

    def of_role(role):
        return [a for a, _ in objects if a.getRole() == role]

    focusable = [a for a, _ in objects if a.getState().contains(pyatspi.STATE_FOCUSABLE)]
    unnamed = [a.getRoleName() for a in focusable if not a.name]
    check(not unnamed, f"no focusable object without a name (unnamed: {unnamed})")
    check(len(focusable) == 10, f"ten focusable controls ({len(focusable)})")

    buttons = of_role(pyatspi.ROLE_PUSH_BUTTON)
    check(sorted(b.name for b in buttons) == sorted(HINTS * 3),
          f"thirty push buttons named by their hints ({len(buttons)})")
    toolbars = of_role(pyatspi.ROLE_TOOL_BAR)
    check(len(toolbars) == 3 and all(t.childCount == 10 for t in toolbars), "three tool bars of ten buttons")
    combos = of_role(pyatspi.ROLE_COMBO_BOX)
    check(sorted(c.name for c in combos) == sorted(COMBO_BOXES), f"three combo boxes named by their labels")
    for combo in combos:
        print(f"     {combo.name}: shows \"{text_of(combo)}\"")
    edits = {a.name: a for a in of_role(pyatspi.ROLE_TEXT) if a.getState().contains(pyatspi.STATE_EDITABLE)}
    check(sorted(edits) == sorted(EDITS), f"six field edits named by their labels ({sorted(edits)})")
    boxes = [a.name for a in of_role(pyatspi.ROLE_CHECK_BOX)]
    check(boxes == ["Eloado"], f"the check box named by its label ({boxes})")

    # The participants' Next button, pressed as a screen reader user would.
    first_bar = toolbars[0] if toolbars else None
    if first_bar is not None and "Razon" in edits:
        razon = edits["Razon"]
        before = text_of(razon)
        next_button = first_bar.getChildAtIndex(2)
        prior_button = first_bar.getChildAtIndex(1)
        check(not prior_button.getState().contains(pyatspi.STATE_ENABLED), "Prior is disabled on the first record")
        action = next_button.queryAction()
        check(action.getName(0).lower() == "press", f"Next offers the action Press ({action.getName(0)})")
        action.doAction(0)
        check(wait_for(lambda: text_of(razon) != before), f"Press on Next moves on from Razon {before}")
        check(wait_for(lambda: prior_button.getState().contains(pyatspi.STATE_ENABLED)),
              "Prior is enabled after the move")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
