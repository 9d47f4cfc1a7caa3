"""The CD layout's tables in the real program: a saved project whose layout
holds three sox-made files is opened; the project window's "Audio CD"
button, clicked with xdotool, shows the region and CD-track tables with a
row for each file; a screenshot is kept.

usage: cdlayouttables.py BREVANE_BINARY OUTPUT_DIR PROJECT_MAKER
"""

import os
import subprocess
import sys

import brevsession as bs

KNOWN_FAULTS = {}


class CDLayoutTables(bs.Scenario):
    def __init__(self, binary, out, maker):
        super().__init__(binary, out, "cdlayouttables", KNOWN_FAULTS)
        self.package = os.path.join(self.work, "Disc.brevproject")
        env = dict(os.environ, BREV_CDLAYOUT_SCENARIO_PACKAGE=self.package, BREV_CDLAYOUT_SCENARIO_SOUNDS=self.work,
                   QT_QPA_PLATFORM="offscreen")
        subprocess.run([maker, "--gtest_also_run_disabled_tests", "--gtest_filter=CDLayoutScenarioProject.*"],
                       env=env, check=True, capture_output=True)

    def cells(self, name):
        table = self.app.wait_node(f"the {name} table", "table", name, timeout=10)
        return [n.name for n in self.app.find_all("table cell", within=table) if n.name]

    def table_rows(self, name):
        return [t for t in self.cells(name) if t in ("001", "002", "003", "004")]

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: (self.app.start(), self.app.window(title="Untitled", timeout=30))):
            return

        def open_project():
            self.app.menu("File", "Open...")
            self.app.window(title="Open")
            self.app.choose_file(self.package)
            # The untitled project is closed first: its question, OK.
            alert = self.app.alert(10)
            self.app.click(self.app.wait_node("the OK button", "push button", "OK", within=alert))
            self.app.window(title="Disc", timeout=30)
            # The whole screen, as a person gives the waveform pane and both tables room.
            bs.run("xdotool", "search", "--name", "Disc", "windowmove", "0", "0", "windowsize", "1600", "1000")
        if not r.step("open-project", open_project):
            return

        def show_layout():
            button = self.app.wait_node("the Audio CD button", None, "Audio CD", timeout=10)
            self.app.click(button)
            bs.wait_for("the region table's three rows", lambda: len(self.table_rows("Regions")) == 3, 10)
            tracks = self.table_rows("CD-Tracks")
            if len(tracks) != 3:
                raise bs.StepFailed(f"the CD-track table shows {tracks}")
            texts = self.cells("Regions")
            for name in ("One", "Two", "Three"):
                if not any(name in t for t in texts):
                    raise bs.StepFailed(f"no region named {name} in {texts[:40]}")
            self.app.screenshot(os.path.join(self.out, "cdlayouttables.png"))
        r.step("audio-cd-tables", show_layout)
        r.step("still-running", lambda: None if self.app.running() else (_ for _ in ()).throw(
            bs.StepFailed(f"brevane ended with status {self.app.proc.returncode}")))


if __name__ == "__main__":
    maker = sys.argv.pop(3) if len(sys.argv) > 3 else None
    if not maker:
        sys.exit("usage: cdlayouttables.py BREVANE_BINARY OUTPUT_DIR PROJECT_MAKER")
    bs.main(lambda binary, out: CDLayoutTables(binary, out, maker))
