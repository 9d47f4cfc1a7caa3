#!/usr/bin/python3
"""scripts/include-layers --check on small trees: what it must refuse and what it must let pass."""

import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "include-layers")
DIRS = "platform/foundation core audiofile engine dsp editing ui/controls ui/controls/model project batch"

PAGE_HEAD = "# Architecture\n\n## Upward reaches\n\n| from | to | reason |\n|---|---|---|\n"
FOUNDATION_HEAD = "\n## Foundation reaches still to go\n\n| file | includes | reason |\n|---|---|---|\n"

# (name, {file: [included files]}, upward rows, foundation rows, expected exit, expected text)
CASES = [
    ("downward includes pass", {"project/P.h": ["core/C.h", "audiofile/A.h"], "dsp/D.h": ["engine/E.h"],
                                "ui/controls/W.h": ["ui/controls/model/M.h"]}, [], [], 0, ""),
    ("a listed upward pair passes", {"editing/T.cpp": ["project/P.h"]}, [("editing", "project")], [], 0, ""),
    ("an unlisted upward pair fails", {"project/L.cpp": ["batch/B.h"]}, [], [], 1, "project -> batch"),
    ("a listed pair no include needs fails", {}, [("editing", "project")], [], 1, "no include reaches up"),
    ("core including audiofile fails", {"core/C.cpp": ["audiofile/A.h"]}, [("core", "audiofile")], [], 1,
     "the foundation includes src/audiofile/A.h"),
    ("engine including editing fails", {"engine/E.h": ["editing/T.h"]}, [("engine", "editing")], [], 1,
     "src/engine/E.h:1"),
    ("audiofile including dsp fails", {"audiofile/A.h": ["dsp/D.h"]}, [("audiofile", "dsp")], [], 1,
     "the foundation includes src/dsp/D.h"),
    ("a foundation reach listed line by line still fails", {"engine/E.h": ["editing/T.h"]},
     [("engine", "editing")], [("src/engine/E.h", "src/editing/T.h")], 1, "the foundation includes src/editing/T.h"),
    ("a foundation row fails", {}, [], [("src/engine/E.h", "src/editing/T.h")], 1, "the foundation reaches up nowhere"),
]


def run_case(files, rows, foundation):
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
            f.write(f"set(BREV_SUBSYSTEM_DIRS\n  {DIRS} absent)\n")
        for d in DIRS.split():
            os.makedirs(os.path.join(root, "src", d), exist_ok=True)
        every = set(files) | {t for ts in files.values() for t in ts}
        for path in every:
            with open(os.path.join(root, "src", path), "w") as f:
                f.writelines(f'#include "{t}"\n' for t in files.get(path, []))
        page = PAGE_HEAD + "".join(f"| `{a}` | `{b}` | why |\n" for a, b in rows)
        page += FOUNDATION_HEAD + "".join(f"| `{a}` | `{b}` | why |\n" for a, b in foundation)
        with open(os.path.join(root, "architecture.md"), "w") as f:
            f.write(page)
        done = subprocess.run([sys.executable, SCRIPT, "--root", root, "--check", os.path.join(root, "architecture.md")],
                              capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


def main():
    failed = 0
    for name, files, rows, foundation, rc, text in CASES:
        got_rc, out = run_case(files, rows, foundation)
        if got_rc != rc or text not in out:
            failed += 1
            print(f"FAIL {name}: exit {got_rc} (wanted {rc}), output:\n{out}")
        else:
            print(f"ok   {name}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
