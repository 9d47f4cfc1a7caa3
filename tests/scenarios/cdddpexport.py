"""The CD layout's DDP export in the real program: on the saved three-track
project, "Audio CD", then Export > "Export AudioCD as DDP..." shows the
panel with the DDP settings (screenshot kept); a destination folder typed in
and OK writes the set there, and md5sum -c in that folder passes.

usage: cdddpexport.py BREVANE_BINARY OUTPUT_DIR PROJECT_MAKER
"""

import os
import subprocess

import brevsession as bs
import cdlayoutdisc

KNOWN_FAULTS = {}


class CDDDPExport(cdlayoutdisc.CDLayoutDisc):
    def __init__(self, binary, out, maker):
        super().__init__(binary, out, "cdddpexport", KNOWN_FAULTS, maker)
        self.dest = os.path.join(self.work, "ddp out")
        os.makedirs(self.dest)

    def panel(self):
        return self.app.window(title="Export as DDP", timeout=15)

    def open_panel(self):
        self.app.menu("Export", "Export AudioCD as DDP...", role="push button")
        panel = self.panel()
        self.app.wait_node("the destination folder field", "text", within=panel)
        self.app.screenshot(os.path.join(self.out, "cdddpexport-panel.png"))

    def export(self):
        panel = self.panel()
        field = self.app.wait_node("the destination folder field", "text", within=panel)
        self.app.click(field)
        self.app.key("ctrl+a")
        self.app.type(self.dest)
        bs.wait_for("the typed folder", lambda: field.queryText().getText(0, -1) == self.dest, 5)
        self.app.click(self.app.wait_node("the OK button", "push button", "OK", within=panel))
        bs.wait_for("the panel to close", lambda: not any(w.name == "Export as DDP" for w in self.app.frames()), 10)

        # "Create a folder with this title" is on and the title is "DDP".
        folder = os.path.join(self.dest, "DDP")
        bs.wait_for("MD5-Checksum.md5 in the set's folder",
                    lambda: os.path.exists(os.path.join(folder, "MD5-Checksum.md5")), 60)
        check = subprocess.run(["md5sum", "-c", "MD5-Checksum.md5"], cwd=folder, capture_output=True, text=True)
        if check.returncode != 0:
            raise bs.StepFailed(f"md5sum -c in {folder}: {check.stdout}{check.stderr}")
        with open(os.path.join(folder, "MD5-Checksum.md5")) as f:
            listed = {line.split(None, 1)[1].strip().lstrip("*") for line in f if line.strip()}
        if not {"DDPID", "DDPMS", "PQDESCR", "IMAGE.DAT"} <= listed:
            raise bs.StepFailed(f"the checksum list names only {sorted(listed)}")
        image = os.path.getsize(os.path.join(folder, "IMAGE.DAT"))
        if image == 0 or image % 2352:
            raise bs.StepFailed(f"IMAGE.DAT holds {image} bytes, no whole number of sectors")

    def run(self):
        if not self.opening_steps():
            return
        r = self.results
        if r.step("ddp-panel", self.open_panel):
            r.step("ddp-export", self.export)
        r.step("still-running", self.still_running)


if __name__ == "__main__":
    cdlayoutdisc.main(CDDDPExport)
