"""A screen reader asking a program's tables, trees and lists every table
question, over and over: at the row count it has just read, one past it,
at every row and column below it (rows may go while it asks), at the
column count, and at every child index up to the cell count and one past,
until this process is stopped.

usage: tablereader.py APP_NAME STATUS_FILE

Each finished pass rewrites STATUS_FILE (JSON): the passes, the questions
asked, the tables asked in the last pass as "role:name" with their row
counts, and the cells whose index did not lead back to their row and
column. Runs in the session's environment (its bus).
"""

import json
import os
import sys

from screenreader import application, children

# Enough rows and indexes to cover every table the scenarios fill, few
# enough that a pass stays short.
MAX_ROWS = 16
MAX_COLUMNS = 6
MAX_INDEX = 160


def tables(app):
    """Every node with a table interface, shown or not; their cells are not
    walked (the questions reach them)."""
    found, stack = [], [app]
    while stack:
        n = stack.pop()
        try:
            count = n.childCount
            table = n.queryTable()
        except NotImplementedError:
            table = None
        except Exception:
            continue
        if table is not None:
            found.append((n, table))
            continue
        stack.extend(children(n, count))
    return found


class Asker:
    def __init__(self):
        self.questions = 0
        self.disagreements = []
        self.error = ""

    def ask(self, fn, *args):
        self.questions += 1
        try:
            return fn(*args)
        except Exception as e:
            self.error = f"{fn.__name__}{args}: {e}"
            return None

    def cell_questions(self, t, row, column):
        self.ask(t.isSelected, row, column)
        self.ask(t.getRowExtentAt, row, column)
        self.ask(t.getColumnExtentAt, row, column)
        self.ask(t.getAccessibleAt, row, column)
        self.ask(t.getIndexAt, row, column)

    def table(self, node, t, label):
        rows, columns, children = t.nRows, t.nColumns, node.childCount
        for row in (rows, rows + 1):
            for column in range(max(columns, 1) + 1):
                self.cell_questions(t, row, column)
            self.ask(t.getRowHeader, row)
            self.ask(t.isRowSelected, row)
            self.ask(t.getRowDescription, row)
        for column in (columns, columns + 1):
            self.cell_questions(t, 0, column)
            self.ask(t.getColumnHeader, column)
            self.ask(t.isColumnSelected, column)
            self.ask(t.getColumnDescription, column)
        # Below the count just read: a row removed since is one of these.
        for row in range(min(rows, MAX_ROWS)):
            for column in range(min(columns, MAX_COLUMNS)):
                self.cell_questions(t, row, column)
            self.ask(t.getRowHeader, row)
            # The index of the row's first cell leads back to its row and column.
            index = self.ask(t.getIndexAt, row, 0)
            if index is not None and index >= 0:
                back = (self.ask(t.getRowAtIndex, index), self.ask(t.getColumnAtIndex, index))
                if None not in back and back != (row, 0) and t.nRows == rows:
                    self.disagreements.append(f"{label}: cell ({row}, 0) has index {index}, which is {back}"
                                              f" ({self.error})")
        for index in range(min(max(rows * columns, children) + 2, MAX_INDEX)):
            self.ask(t.getRowColumnExtentsAtIndex, index)
            self.ask(t.getRowAtIndex, index)
            self.ask(t.getColumnAtIndex, index)
        self.ask(t.getRowColumnExtentsAtIndex, -1)
        self.ask(t.getSelectedRows)
        self.ask(t.getSelectedColumns)
        return rows


def main():
    name, status_file = sys.argv[1], sys.argv[2]
    import pyatspi
    pyatspi.setTimeout(5000, 5000)
    asker = Asker()
    passes = 0
    while True:
        app = application(pyatspi, name)
        asked = {}
        for node, t in tables(app):
            try:
                label = f"{node.getRoleName()}:{node.name}"
                asked[label] = asker.table(node, t, label)
            except Exception:
                continue
        passes += 1
        tmp = status_file + ".tmp"
        with open(tmp, "w") as f:
            json.dump({"passes": passes, "questions": asker.questions, "tables": asked,
                       "disagreements": asker.disagreements[-20:]}, f)
        os.replace(tmp, status_file)


if __name__ == "__main__":
    main()
