#!/usr/bin/python3
"""The real brevane's CD layout with and without a screen reader attached:
FILES short sox-made files (2 s stereo 44.1 kHz 16-bit) added at once as a
person adds them (a new project's Audio CD view, the documents pane's "+",
"Add Audio Files to Audio CD Layout...", every name typed into the panel,
Return), timed from the Return until the Regions table lists them all; then
the "Regions" button's "Remove All Regions", its question answered, timed
until the table is empty.

usage: bench/cdlayout-reader.py BREVANE_BINARY [FILES] [ROUNDS]  (60 and 3)

Each round is two runs, a fresh program under a fresh session (Xvfb, D-Bus,
the accessibility bus, a fresh HOME) each: one without a reader, one with a
reader process attached (a pyatspi client listening to every "object:" and
"window:" event, counting them, and walking the whole tree over and over as
tests/scenarios/screenreader.py does); which comes first alternates. The
program runs on two cores (`taskset`): BREV_BENCH_CORES (e.g. "12,13"), else
the two least busy over a second. The reader and this driver are not pinned.

Prints per run the seconds and the events the reader counted, then `RATIO`
lines: the median of the rounds' ratios with reader / without, for the add
and for the remove. Not a timed test.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "scenarios"))

# A run that takes longer than this is reported as not finished.
BOUND = 900


# -- the reader process

def reader(name, count_file):
    """Listens to every object and window event and walks the tree between
    them; rewrites count_file with 'walks events nodes' as they change."""
    import pyatspi
    from gi.repository import GLib
    import screenreader
    pyatspi.setTimeout(5000, 5000)
    state = {"walks": 0, "events": 0, "nodes": 0, "written": 0.0}

    def write():
        tmp = count_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(f"{state['walks']} {state['events']} {state['nodes']}\n")
        os.replace(tmp, count_file)
        state["written"] = time.monotonic()

    def heard(_event):
        state["events"] += 1
        if time.monotonic() - state["written"] > 0.1:
            write()

    def walk_once():
        # Found once: the desktop's list of applications is not refreshed
        # while this loop is held, so a second look may never find it.
        if "app" not in state:
            state["app"] = screenreader.application(pyatspi, name)
        seen = [0]
        screenreader.walk(state["app"], seen)
        state["walks"] += 1
        state["nodes"] = seen[0]
        write()
        return True

    pyatspi.Registry.registerEventListener(heard, "object:", "window:")
    GLib.timeout_add(100, lambda: write() or True)
    GLib.idle_add(walk_once)
    write()
    pyatspi.Registry.start()


def read_counts(count_file):
    try:
        with open(count_file) as f:
            walks, events, nodes = (int(v) for v in f.read().split())
        return walks, events, nodes
    except (OSError, ValueError):
        return 0, 0, 0


# -- one run: a session, the program, the add and the remove

def one_run(binary, sounds, files, cores, with_reader, result_file):
    import brevsession as bs

    class PinnedApp(bs.App):
        def start(self, *args):
            real = self.binary
            self.binary = "taskset"
            try:
                return super().start("-c", cores, real, *args)
            finally:
                self.binary = real

    _, work = bs.make_session_dirs("cdlayout-reader")
    desktop = bs.Desktop(work)
    result = {"reader": with_reader}
    try:
        desktop.start()
        count_file = os.path.join(work, "reader-counts")
        if with_reader:
            desktop._spawn(["/usr/bin/python3", os.path.abspath(__file__), "--reader", "brevane", count_file])
        app = PinnedApp(binary, desktop)
        project = app.start_untitled((1600, 1000))
        app.click(app.wait_node("the Audio CD button", None, "Audio CD", within=project))
        table = app.wait_node("the Regions table", "table", "Regions", within=project, timeout=20)
        if with_reader:
            bs.wait_for("the reader's first walk", lambda: read_counts(count_file)[0] >= 1, 120)

        def rows():
            return table.queryTable().nRows

        app._listen_for_popups()
        app._popups.clear()
        app.click(app.wait_node("the documents list's + button", "push button", "+", within=project))
        entry = "Add Audio Files to Audio CD Layout..."
        app.click(bs.wait_for("the entry " + entry, lambda: app.find(
            "menu item", entry, within=app._popup()) if app._popup() is not None else None, 20))
        dialog = bs.wait_for("the file panel", lambda: next(
            (w for w in app.frames() if w.roleName == "dialog"), None), 20)
        field = app.wait_node("the file name field", "text", within=dialog)
        names = " ".join(f'"{n}"' for n in files)
        for text in (sounds, names):
            app.click(field)
            app.key("ctrl+a")
            app.type(text)
            bs.wait_for(f"the typed {text[:40]}", lambda t=text: field.queryText().getText(0, -1) == t, 30)
            if text == names:
                before = settled(count_file)
                t0 = time.monotonic()
            app.key("Return")
            if text == sounds:
                bs.wait_for("the panel in the sounds' folder",
                            lambda: field.queryText().getText(0, -1) in ("", sounds), 20)
        bs.wait_for("every file's region", lambda: not app.running() or rows() == len(files), BOUND)
        if not app.running():
            raise bs.StepFailed(f"brevane ended with status {app.proc.returncode}")
        result["add_s"] = time.monotonic() - t0
        result["add_events"] = settled(count_file) - before
        app.screenshot(os.path.join(os.environ.get("BREV_BENCH_SHOTS", work),
                                    f"cdlayout-reader-{'reader' if with_reader else 'plain'}.png"))

        app.menu("Regions", "Remove All Regions", within=project, role="push button")
        alert = app.alert(30)
        button = app.wait_node("the Remove All button", "push button", "Remove All", within=alert)
        before = settled(count_file)
        t0 = time.monotonic()
        app.click(button)
        bs.wait_for("the empty table", lambda: not app.running() or rows() == 0, BOUND)
        if not app.running():
            raise bs.StepFailed(f"brevane ended with status {app.proc.returncode}")
        result["remove_s"] = time.monotonic() - t0
        result["remove_events"] = settled(count_file) - before
        walks, _, nodes = read_counts(count_file)
        result["walks"], result["nodes"] = walks, nodes
    except Exception as e:  # noqa: BLE001 - the run's failure is its result
        result["error"] = f"{type(e).__name__}: {e}"
        print(f"session files in {work}", file=sys.stderr)
    finally:
        desktop.stop()
    with open(result_file, "w") as f:
        json.dump(result, f)


def settled(count_file):
    """The reader's event count once it has taken every event sent so far:
    it takes the queued events before each walk, so after a walk begun
    from now has ended (within 120 s). Without a reader, 0."""
    walks = read_counts(count_file)[0]
    end = time.monotonic() + 120
    while walks and read_counts(count_file)[0] < walks + 2 and time.monotonic() < end:
        time.sleep(0.05)
    return read_counts(count_file)[1]


# -- the bench

def least_busy_cores(n=2):
    def ticks():
        with open("/proc/stat") as f:
            rows = [line.split() for line in f if line.startswith("cpu") and line[3].isdigit()]
        return {int(r[0][3:]): (sum(int(v) for v in r[1:]), int(r[4]) + int(r[5])) for r in rows}
    a = ticks()
    time.sleep(1.0)
    b = ticks()
    busy = {c: 1 - (b[c][1] - a[c][1]) / max(1, b[c][0] - a[c][0]) for c in a}
    return ",".join(str(c) for c in sorted(sorted(busy, key=busy.get)[:n]))


def main():
    binary = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    cores = os.environ.get("BREV_BENCH_CORES") or least_busy_cores()
    print(f"{binary}: {count} files, {rounds} rounds, the program on cores {cores}; "
          f"load {os.getloadavg()[0]:.1f}", flush=True)
    with tempfile.TemporaryDirectory(prefix="brev-cdlayout-reader-") as out:
        sounds = os.path.join(out, "sounds")
        os.makedirs(sounds)
        files = [f"take{i:02d}.wav" for i in range(1, count + 1)]
        for i, name in enumerate(files):
            subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", os.path.join(sounds, name),
                            "synth", "2", "sine", str(220 + 10 * i), "vol", "0.5"], check=True)
        env = dict(os.environ, BREV_SCENARIO_OUT=os.path.join(out, "sessions"), PYTHONDONTWRITEBYTECODE="1")
        pairs = []
        for r in range(rounds):
            runs = {}
            for with_reader in ((False, True) if r % 2 == 0 else (True, False)):
                result_file = os.path.join(out, f"run-{r}-{int(with_reader)}.json")
                subprocess.run(["/usr/bin/python3", os.path.abspath(__file__), "--run", binary, sounds, cores,
                                "1" if with_reader else "0", result_file, *files], env=env)
                try:
                    with open(result_file) as f:
                        res = json.load(f)
                except (OSError, ValueError):
                    res = {"error": "the run wrote no result"}
                runs[with_reader] = res
                kind = "with reader   " if with_reader else "without reader"
                if "error" in res:
                    print(f"round {r + 1} {kind}: FAILED {res['error']}", flush=True)
                else:
                    print(f"round {r + 1} {kind}: add {res['add_s']:.2f} s, {res['add_events']} events; "
                          f"remove {res['remove_s']:.2f} s, {res['remove_events']} events; "
                          f"walks {res['walks']} (last {res['nodes']} nodes); "
                          f"load {os.getloadavg()[0]:.1f}", flush=True)
            if not any("error" in v for v in runs.values()):
                pairs.append(runs)
    print(f"load after {os.getloadavg()[0]:.1f}; {len(pairs)} of {rounds} rounds complete")
    if not pairs:
        sys.exit(1)
    for what in ("add", "remove"):
        ratio = statistics.median(p[True][f"{what}_s"] / p[False][f"{what}_s"] for p in pairs)
        print(f"RATIO {what} of {count} files with reader / without {ratio:.3f}")


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--reader":
        reader(sys.argv[2], sys.argv[3])
    elif len(sys.argv) > 1 and sys.argv[1] == "--run":
        one_run(sys.argv[2], sys.argv[3], sys.argv[7:], sys.argv[4], sys.argv[5] == "1", sys.argv[6])
    else:
        main()
