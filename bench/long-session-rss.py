#!/usr/bin/python3
"""The real brevane worked for a run of cycles in one start (the long-session
scenario's cycles: open a WAV and an M4A, cut, paste, undo, redo, normalise
and undo, export the selection, a marker, save, close both tabs; every other
cycle a new project and the saved one opened again), its resident size read
after each cycle.

usage: bench/long-session-rss.py BREVANE_BINARY [CYCLES]  (40 by default)

Prints each cycle's resident size and the three scratch folders' files and
megabytes, then `RATIO` lines: the slope of the resident size over the last
half of the cycles in MB a cycle (least squares), and the folders' files and
MB after the last cycle. Not a timed test: one run takes about 45 s a cycle.
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCENARIO = os.path.join(HERE, "..", "tests", "scenarios", "longsession.py")
FOLDERS = ("Temporary Files", "Overview Files", "Temporary Projects")


def slope(points):
    n = len(points)
    mx = sum(x for x, _ in points) / n
    my = sum(y for _, y in points) / n
    den = sum((x - mx) ** 2 for x, _ in points)
    return sum((x - mx) * (y - my) for x, y in points) / den if den else 0.0


def main():
    binary = os.path.abspath(sys.argv[1])
    cycles = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    with tempfile.TemporaryDirectory(prefix="brev-long-session-") as out:
        record = os.path.join(out, "rss.txt")
        env = dict(os.environ, BREV_LONGSESSION_RSS=record, BREV_SCENARIO_OUT=os.path.join(out, "sessions"),
                   PYTHONDONTWRITEBYTECODE="1")
        # The scenario's own bound is for a few cycles; a run of many has none.
        env["BREV_WATCHDOG_SECONDS"] = str(120 * cycles + 300)
        subprocess.run(["/usr/bin/python3", SCENARIO, binary, out, str(cycles)], env=env, cwd=os.path.dirname(SCENARIO))
        rows = []
        if os.path.exists(record):
            with open(record) as f:
                rows = [[int(v) for v in line.split()] for line in f if line.strip()]
    if len(rows) < 4:
        print(f"only {len(rows)} cycles ran: no slope")
        sys.exit(1)
    for r in rows:
        print(f"cycle {r[0]}: RSS {r[1] / 1024:.1f} MB; " +
              "; ".join(f"{name} {r[2 + 2 * i]} files {r[3 + 2 * i] / 1e6:.1f} MB" for i, name in enumerate(FOLDERS)))
    half = rows[len(rows) // 2:]
    mb = slope([(r[0], r[1] / 1024) for r in half])
    last = rows[-1]
    print(f"RATIO RSS slope over cycles {half[0][0]}-{last[0]} (MB a cycle) {mb:.3f}")
    for i, name in enumerate(FOLDERS):
        print(f"RATIO {name} after {last[0]} cycles (files) {last[2 + 2 * i]}")
        print(f"RATIO {name} after {last[0]} cycles (MB) {last[3 + 2 * i] / 1e6:.1f}")


if __name__ == "__main__":
    main()
