"""The CD layout's tables in the real program: a saved project whose layout
holds three sox-made files is opened; the project window's "Audio CD"
button, clicked with xdotool, shows the region and CD-track tables with a
row for each file; a screenshot is kept.

usage: cdlayouttables.py BREVANE_BINARY OUTPUT_DIR PROJECT_MAKER
"""

import os

import brevsession as bs
import cdlayoutdisc

KNOWN_FAULTS = {}


class CDLayoutTables(cdlayoutdisc.CDLayoutDisc):
    def __init__(self, binary, out, maker):
        super().__init__(binary, out, "cdlayouttables", KNOWN_FAULTS, maker)

    def cells(self, name):
        table = self.app.wait_node(f"the {name} table", "table", name, timeout=10)
        return [n.name for n in self.app.find_all("table cell", within=table) if n.name]

    def table_rows(self, name):
        return [t for t in self.cells(name) if t in ("001", "002", "003", "004")]

    def run(self):
        r = self.results
        if not (r.step("start", self.start) and r.step("open-project", self.open_project)):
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
        r.step("still-running", self.still_running)


if __name__ == "__main__":
    cdlayoutdisc.main(CDLayoutTables)
