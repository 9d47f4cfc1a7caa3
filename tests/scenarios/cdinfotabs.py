"""The CD layout's information tabs edited in the real program and kept in
its project: on the saved three-track project, "Audio CD", then "Info"; on
"AudioCD Info" a disc title is typed into its field's editor and Return
pressed; on "CD-Track Info", after track 002 is chosen in its table, track
2's title; on "Region Info" a gain for the current region. Ctrl+Z takes back
the gain alone; Ctrl+S saves, File > Quit ends the program, and in a second
run on the project the track sheet exported as RTF and read with
`unrtf --text` holds the project's file name, the disc title and track 2's
title, and no region keeps the undone gain. Screenshots of each tab are kept.

usage: cdinfotabs.py BREVANE_BINARY OUTPUT_DIR PROJECT_MAKER
"""

import os
import shutil
import subprocess
import sys
import time

import brevsession as bs
import cdlayoutdisc

KNOWN_FAULTS = {}
DISC_TITLE = "Night Drive"
TRACK_TITLE = "Second Song"
GAIN = "-3"
PANE_LEFT = 1100  # the information pane lies right of this on the 1600-px screen


class CDInfoTabs(cdlayoutdisc.CDLayoutDisc):
    def __init__(self, binary, out, maker):
        super().__init__(binary, out, "cdinfotabs", KNOWN_FAULTS, maker)
        self.rtf = os.path.join(self.work, "sheet.rtf")

    # -- what a person sees

    def shot(self, name):
        self.app.screenshot(os.path.join(self.out, f"cdinfotabs-{name}.png"))

    def checked(self, node):
        return node.getState().contains(self.app.atspi.STATE_CHECKED)

    def pane_nodes(self, role):
        return [n for n in self.app.find_all(role) if n.position[0] > PANE_LEFT]

    def text_fields(self):
        """The one-line texts of the pane (the ID3 tags mirror the CD-Text)."""
        out = []
        for n in self.pane_nodes("text"):
            try:
                out.append(n.queryText().getText(0, -1))
            except Exception:
                pass
        return out

    def field_right_of(self, caption, below=0):
        """The value field on the row of the caption, as a person reads a form."""
        labels = [n for n in self.pane_nodes("label") if n.name == caption and n.position[1] >= below]
        if not labels:
            return None
        label = min(labels, key=lambda n: n.position[1])
        y = label.position[1]
        fields = [n for n in self.pane_nodes("push button")
                  if abs(n.position[1] - y) <= 3 and n.position[0] > label.position[0]]
        return min(fields, key=lambda n: n.position[0]) if fields else None

    def region_cells(self):
        table = self.app.wait_node("the Regions table", "table", "Regions", timeout=10)
        return [n.name for n in self.app.find_all("table cell", within=table) if n.name]

    # -- a person's hands

    def editor_open(self):
        """The field's pop-up editor: its clear button shows."""
        return self.app.find("push button", "\u00d7")

    def type_into(self, field, text):
        self.app.click(field)
        bs.wait_for("the field's editor", self.editor_open, 5)
        self.app.key("ctrl+a")
        bs.run("xdotool", "type", "--delay", "8", "--", text)
        self.app.key("Return")
        bs.wait_for("the editor to close", lambda: self.editor_open() is None, 5)

    def pane_left(self):
        """The pane lies right of the waveforms."""
        return max(n.position[0] + n.size[0] for n in self.app.find_all(name="Audio CD Waveform"))

    def show_tab(self, title):
        tab = self.app.wait_node(f"the {title} tab", "check box", title, timeout=10)
        # A tab the strip cannot show whole is reached with its arrows.
        for _ in range(6):
            left = self.app.find(None, "Scroll Tabs Left")
            if left is None:
                break
            if tab.position[0] >= self.pane_left() and tab.position[0] + tab.size[0] <= left.position[0]:
                break
            arrow = "Scroll Tabs Left" if tab.position[0] < self.pane_left() else "Scroll Tabs Right"
            self.app.click(self.app.wait_node("the strip's arrow", None, arrow))
            time.sleep(0.4)
        self.app.click(tab)
        bs.wait_for(f"the {title} tab checked", lambda: self.checked(tab), 5)

    # -- the steps

    def show_info(self):
        self.app.click(self.app.wait_node("the Info button", None, "Info", timeout=10))
        disc = self.app.wait_node("the disc tab", "check box", "AudioCD Info", timeout=10)
        bs.wait_for("the disc tab checked", lambda: self.checked(disc), 5)

    def disc_title(self):
        field = self.app.wait_node("the disc's Title field", "push button", "Title", timeout=10)
        self.type_into(field, DISC_TITLE)
        bs.wait_for("the disc title in the ID3 mirror", lambda: DISC_TITLE in self.text_fields(), 5)
        self.shot("disc")

    def track_title(self):
        self.show_tab("CD-Track Info")
        table = self.app.wait_node("the CD-Tracks table", "table", "CD-Tracks", timeout=10)
        row = next(n for n in self.app.find_all("table cell", within=table) if n.name == "002")
        self.app.click(row)
        bs.wait_for("the track tab on track 2", lambda: self.field_right_of("CD-Track") is not None and
                    self.field_right_of("CD-Track").name == "2", 5)
        heading = self.app.wait_node("the CD-Text heading", "label", "CD-Text")
        field = bs.wait_for("track 2's title field", lambda: self.field_right_of("Title", heading.position[1]), 5)
        if field.name != "Two":
            raise bs.StepFailed(f"track 2's title field shows {field.name!r}")
        self.type_into(field, TRACK_TITLE)
        bs.wait_for("the track title shown", lambda: self.field_right_of("Title", heading.position[1]).name ==
                    TRACK_TITLE, 5)
        self.shot("track")

    def region_gain(self):
        self.show_tab("Region Info")
        gain = self.app.wait_node("the region's gain", "push button", "regionGain", timeout=5)
        self.type_into(gain, GAIN)
        bs.wait_for("the gain in the Regions table", lambda: "-3.0 dB" in self.region_cells(), 5)
        self.shot("region")

    def undo_gain(self):
        self.app.key("ctrl+z")
        bs.wait_for("the gain taken back", lambda: "-3.0 dB" not in self.region_cells(), 5)
        # The earlier edits stay, and so do the chosen track and region.
        self.show_tab("CD-Track Info")
        heading = self.app.wait_node("the CD-Text heading", "label", "CD-Text")
        shown = (self.field_right_of("CD-Track").name, self.field_right_of("Title", heading.position[1]).name)
        self.shot("after-undo")
        if shown != ("2", TRACK_TITLE):
            raise bs.StepFailed(f"after the undo the track tab shows track {shown[0]} titled {shown[1]!r}")
        self.show_tab("AudioCD Info")
        bs.wait_for("the disc title kept", lambda: DISC_TITLE in self.text_fields(), 5)

    def save_and_quit(self):
        meta = os.path.join(self.package, "MetaData.plist")
        before = os.stat(meta).st_mtime_ns
        self.app.key("ctrl+s")
        bs.wait_for("the project saved", lambda: os.stat(meta).st_mtime_ns != before, 15)
        self.app.menu("File", "Quit")
        rc = self.app.wait_exit(20)
        if rc != 0:
            raise bs.StepFailed(f"brevane quit with status {rc}")

    def reopen(self):
        # The program opens the project it had open last.
        self.app.start()
        self.app.window(title="Disc", timeout=30)
        bs.run("xdotool", "search", "--name", "Disc", "windowmove", "0", "0", "windowsize", "1600", "1000")
        self.show_layout()

    def export_sheet(self):
        self.app.click(self.app.wait_node("the Track Sheet button", "push button", "Track Sheet", timeout=10))
        sheet = self.app.window(title="Track Sheet", timeout=30)
        self.app.click(self.app.wait_node("the RTF button", "push button", "Export as RTF...", within=sheet,
                                          timeout=15))
        panel = self.app.window(title="Export AudioCD Sheet As:", timeout=15)
        field = self.app.wait_node("the file name field", "text", within=panel)
        self.app.click(field)
        self.app.key("ctrl+a")
        self.app.type(self.rtf)
        bs.wait_for("the typed path", lambda: field.queryText().getText(0, -1) == self.rtf, 5)
        self.app.key("Return")
        bs.wait_for("the RTF file", lambda: os.path.exists(self.rtf), 15)
        bs.wait_for("the track sheet to close", lambda: not any(w.name == "Track Sheet" for w in self.app.frames()),
                    10)

    def sheet_holds_the_edits(self):
        text = bs.run("unrtf", "--text", self.rtf)
        # unrtf puts each cell on a line of its own, its tab as blanks.
        cells = [ln.strip() for ln in text.splitlines() if ln.strip() and not ln.startswith("###")]

        def after(label, start=0, end=None):
            i = cells.index(label, start, end if end is not None else len(cells))
            return cells[i + 1]
        if after("Project File Name:") != "Disc.brevproject":
            raise bs.StepFailed(f"the sheet's project file name is {after('Project File Name:')!r}:\n{text}")
        if after("Title:") != DISC_TITLE:
            raise bs.StepFailed(f"the sheet's disc title is {after('Title:')!r}:\n{text}")
        tracks, regions = cells.index("CD-Tracks:"), cells.index("AudioRegions:")
        row = cells.index("002", tracks, regions)
        # ID, Pause, Start, Length, End, Title
        if cells[row + 5] != TRACK_TITLE:
            raise bs.StepFailed(f"track 2's row is {cells[row:row + 8]}:\n{text}")
        gains = [c for c in cells[regions:] if c.startswith(("+", "-")) and c[1:2].isdigit()]
        if gains != ["+0.00"] * 3:
            raise bs.StepFailed(f"the regions' gains are {gains}, not the undone gain's 0 dB")

    def run(self):
        r = self.results
        if not self.opening_steps():
            return
        if not (r.step("info-shown", self.show_info) and r.step("disc-title", self.disc_title)
                and r.step("track-title", self.track_title) and r.step("region-gain", self.region_gain)
                and r.step("undo-gain", self.undo_gain) and r.step("save-and-quit", self.save_and_quit)):
            return
        r.step("reopened", self.reopen) and r.step("sheet-exported", self.export_sheet) and \
            r.step("sheet-holds-the-edits", self.sheet_holds_the_edits)
        r.step("still-running", self.still_running)


if __name__ == "__main__":
    if not shutil.which("unrtf"):
        print("SKIP: unrtf is not installed (scripts/install-deps installs it)")
        sys.exit(bs.SKIP)
    cdlayoutdisc.main(CDInfoTabs)
