"""A screen reader's walk of a program's widgets, over and over: every
child of every node, with its name, role, states, index in its parent,
description, attributes, relations' targets, extents, text, value and
child count, until the program is gone or this process is stopped.

usage: screenreader.py APP_NAME COUNT_FILE

Each finished walk rewrites COUNT_FILE with the number of walks and of
nodes read in the last one. Runs in the session's environment (its bus).
"""

import os
import sys
import time


def walk(node, seen):
    """Depth first over the whole tree, shown or not; a node that goes away
    while it is read is passed over, as a screen reader passes it."""
    stack = [node]
    while stack:
        n = stack.pop()
        try:
            n.name
            n.getRoleName()
            n.getState().getStates()
            n.getIndexInParent()
            n.description
            n.getAttributes()
            for rel in n.getRelationSet():
                for t in range(rel.getNTargets()):
                    rel.getTarget(t).name
            count = n.childCount
        except Exception:
            continue
        try:
            n.parent
            n.queryComponent().getExtents(0)
        except Exception:
            pass
        try:
            n.queryText().getText(0, -1)
        except Exception:
            pass
        try:
            n.queryValue().currentValue
        except Exception:
            pass
        seen[0] += 1
        stack.extend(children(n, count))


def children(node, count):
    """The node's children to the count read (at most 2000), until one
    cannot be read."""
    for i in range(min(count, 2000)):
        try:
            c = node.getChildAtIndex(i)
        except Exception:
            return
        if c is not None:
            yield c


def application(pyatspi, name):
    """The running program of that name on the desktop, once it is there."""
    while True:
        app = None
        try:
            for a in pyatspi.Registry.getDesktop(0):
                if a is not None and (a.name or "").lower() == name.lower():
                    app = a
        except Exception:
            app = None
        if app is not None:
            return app
        time.sleep(0.05)


def main():
    name, count_file = sys.argv[1], sys.argv[2]
    import pyatspi
    pyatspi.setTimeout(5000, 5000)
    walks = 0
    while True:
        app = application(pyatspi, name)
        seen = [0]
        walk(app, seen)
        walks += 1
        tmp = count_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(f"{walks} {seen[0]}\n")
        os.replace(tmp, count_file)


if __name__ == "__main__":
    main()
