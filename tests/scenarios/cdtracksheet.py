"""The CD layout's track sheet in the real program: on the saved project,
"Audio CD", then the "Track Sheet" button opens the sheet with the disc's
three CD tracks and regions in its tables (screenshot kept); Cancel closes
it and the program runs on.

usage: cdtracksheet.py BREVANE_BINARY OUTPUT_DIR PROJECT_MAKER
"""

import os

import brevsession as bs
import cdlayoutdisc

KNOWN_FAULTS = {}


class CDTrackSheet(cdlayoutdisc.CDLayoutDisc):
    def __init__(self, binary, out, maker):
        super().__init__(binary, out, "cdtracksheet", KNOWN_FAULTS, maker)

    def sheet(self):
        return self.app.window(title="Track Sheet", timeout=30)

    def rows(self, sheet, name):
        table = self.app.wait_node(f"the sheet's {name}", "table", name, within=sheet, timeout=10)
        return [n.name for n in self.app.find_all("table cell", within=table) if n.name in ("001", "002", "003", "004")]

    def open_sheet(self):
        self.app.click(self.app.wait_node("the Track Sheet button", "push button", "Track Sheet", timeout=10))
        sheet = self.sheet()
        self.app.wait_node("the page's heading", "label", "Mastering Session", within=sheet, timeout=15)
        bs.wait_for("the sheet's three CD tracks", lambda: len(self.rows(sheet, "CD-Tracks")) == 3, 10)
        regions = self.rows(sheet, "AudioRegions")
        if len(regions) != 3:
            raise bs.StepFailed(f"the sheet's region table shows {regions}")
        self.app.screenshot(os.path.join(self.out, "cdtracksheet.png"))

    def cancel(self):
        sheet = self.sheet()
        self.app.click(self.app.wait_node("the Cancel button", "push button", "Cancel", within=sheet))
        bs.wait_for("the track sheet to close", lambda: not any(w.name == "Track Sheet" for w in self.app.frames()), 10)

    def run(self):
        if not self.opening_steps():
            return
        r = self.results
        if r.step("track-sheet", self.open_sheet):
            r.step("cancel", self.cancel)
        r.step("still-running", self.still_running)


if __name__ == "__main__":
    cdlayoutdisc.main(CDTrackSheet)
