"""Lists the objects of an application's windows that a screen reader can
reach (showing, in the accessibility tree) but that have no name, and fails
when there is one. Table cells and labels are named by their text, which
may be empty; fillers, the plain containers that hold a window's parts,
are passed over by readers.
Usage: unnamed.py APPLICATION-NAME
"""
import sys

import pyatspi

# Roles whose name is the text they show, empty or not.
TEXT_ROLES = {
    pyatspi.ROLE_TABLE_CELL,
    pyatspi.ROLE_LABEL,
    pyatspi.ROLE_TEXT,
    pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_STATIC,
}
PASSED_OVER = {pyatspi.ROLE_FILLER}


def walk(node, path, faults):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        states = child.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            continue
        where = path + [f"{child.getRoleName()} '{child.name}'"]
        if not child.name and child.getRole() not in TEXT_ROLES | PASSED_OVER:
            faults.append(" > ".join(where))
        walk(child, where, faults)


def main():
    wanted = sys.argv[1]
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [app for app in desktop if app is not None and app.name == wanted]
    if not apps:
        print(f"unnamed: no application '{wanted}' on the accessibility bus", file=sys.stderr)
        return 1
    faults = []
    for app in apps:
        walk(app, [app.name], faults)
    for fault in faults:
        print(f"unnamed: {fault}", file=sys.stderr)
    print(f"unnamed: {len(faults)} objects without a name")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
