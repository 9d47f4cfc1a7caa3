"""A DJ's gapless mix CD in the real program: the saved project (made by the
CD GUI tests' disabled maker) holds four 25-second files laid gapless and
split into 99 tracks, the titles of tracks 1-24 typed (1,978 bytes). With
track 99 chosen in the CD-Tracks table, Ctrl+D ("Split CD-Track at
Playback") tells that a CD holds at most 99 tracks and makes no track 100
(the alert is photographed). Export > "Export AudioCD as DDP..." writes the
set with "Write CD-Text" ticked; from outside, `md5sum -c` in the set,
ddpread.py reads its 99 tracks, and cdtextread.py (a pack reader of our own,
apart from the program) finds every pack's CRC and sequence sound, only the
types that hold text, and the 99 titles as typed.

usage: cdmixdisc.py BREVANE_BINARY OUTPUT_DIR PROJECT_MAKER
"""

import json
import os
import subprocess

import brevsession as bs
import cdlayoutdisc

HERE = os.path.dirname(os.path.abspath(__file__))
DDPREAD = os.path.join(HERE, "..", "support", "ddpread.py")
CDTEXTREAD = os.path.join(HERE, "..", "support", "cdtextread.py")
KNOWN_FAULTS = {}
DISC_TITLE = "Gapless Mix"


def title(k):
    """Track k's title as the maker typed it (from 1)."""
    if k > 24:
        return ""
    head = f"Track {k} - "
    return head + chr(ord("a") + k - 1) * ((83 if k <= 10 else 82) - len(head))


class CDMixDisc(cdlayoutdisc.CDLayoutDisc):
    title = "Mix"
    making = "CDLayoutScenarioNinetyNine.*"

    def __init__(self, binary, out, maker):
        super().__init__(binary, out, "cdmixdisc", KNOWN_FAULTS, maker)
        self.dest = os.path.join(self.work, "masters")

    def shot(self, name):
        self.app.screenshot(os.path.join(self.out, f"cdmixdisc-{name}.png"))

    def tracks_table(self):
        return self.app.wait_node("the CD-Tracks table", "table", "CD-Tracks", timeout=10)

    def shown_track_cells(self):
        """The track-number cells a person sees: inside the table's frame, under its header."""
        table = self.tracks_table()
        (x, y), (w, h) = table.position, table.size

        def inside(n):
            cx, cy = bs.App.centre(n)
            return x < cx < x + w and y + 20 < cy < y + h - 4

        return [n for n in self.app.find_all("table cell", within=table)
                if n.name.isdigit() and len(n.name) == 3 and inside(n)]

    def track_rows(self):
        return self.tracks_table().queryTable().nRows

    def show_layout(self):
        self.app.click(self.app.wait_node("the Audio CD button", None, "Audio CD", timeout=10))
        bs.wait_for("the 99 rows of the CD-Tracks table", lambda: self.track_rows() == 99, 15)

    def split_past_99(self):
        row = bs.wait_for("a track's row in sight", lambda: next(iter(self.shown_track_cells()), None), 10)
        self.app.click(row)
        self.app.key("ctrl+d")
        alert = self.app.alert(10)
        text = " / ".join(self.app.texts(alert))
        self.shot("100th-track")
        self.app.click(self.app.find("push button", within=alert))
        if "Sorry, a CD holds at most 99 tracks." not in text:
            raise bs.StepFailed(f"the alert says {text!r}")
        if self.track_rows() != 99:
            raise bs.StepFailed(f"the CD-Tracks table holds {self.track_rows()} rows")

    def export(self):
        self.app.menu("Export", "Export AudioCD as DDP...", role="push button")
        panel = self.app.window(title="Export as DDP", timeout=15)
        field = self.app.wait_node("the destination folder field", "text", within=panel)
        self.app.click(field)
        self.app.key("ctrl+a")
        self.app.type(self.dest)
        bs.wait_for("the typed folder", lambda: field.queryText().getText(0, -1) == self.dest, 5)
        self.shot("panel")
        self.app.click(self.app.wait_node("the OK button", "push button", "OK", within=panel))
        bs.wait_for("the panel to close", lambda: not any(w.name == "Export as DDP" for w in self.app.frames()), 10)
        self.set = os.path.join(self.dest, DISC_TITLE)
        bs.wait_for("MD5-Checksum.md5 in the set's folder",
                    lambda: os.path.exists(os.path.join(self.set, "MD5-Checksum.md5")), 90)
        check = subprocess.run(["md5sum", "-c", "MD5-Checksum.md5"], cwd=self.set, capture_output=True, text=True)
        if check.returncode != 0:
            raise bs.StepFailed(f"md5sum -c in {self.set}: {check.stdout}{check.stderr}")

    def ddp_tracks(self):
        got = subprocess.run(["/usr/bin/python3", DDPREAD, self.set], capture_output=True, text=True)
        if got.returncode != 0:
            raise bs.StepFailed(f"ddpread.py: {got.stdout}{got.stderr}")
        tracks = json.loads(got.stdout.splitlines()[0])["tracks"]
        if len(tracks) != 99:
            raise bs.StepFailed(f"the PQ descriptors hold {len(tracks)} tracks")

    def cd_text(self):
        got = subprocess.run(["/usr/bin/python3", CDTEXTREAD, os.path.join(self.set, "CDTEXT.BIN")],
                             capture_output=True, text=True)
        if got.returncode != 0:
            raise bs.StepFailed(f"cdtextread.py: {got.stdout}{got.stderr}")
        packs = json.loads(got.stdout)
        print(json.dumps(packs["counts"]))
        if set(packs["counts"]) - {"TITLE", "PERFORMER", "GENRE", "TOC_INFO1", "SIZE_INFO"}:
            raise bs.StepFailed(f"packs of types that hold no text: {packs['counts']}")
        titles = packs["texts"]["TITLE"]
        want = [DISC_TITLE] + [title(k) for k in range(1, 100)]
        if titles[:100] != want or any(titles[100:]):
            raise bs.StepFailed(f"the titles read back are {titles[:30]}...")
        if packs["last_track"] != 99:
            raise bs.StepFailed(f"SIZE_INFO's last track is {packs['last_track']}")

    def run(self):
        if not self.opening_steps():
            return
        r = self.results
        r.step("100th-track", self.split_past_99)
        if r.step("export", self.export):
            r.step("ddp-tracks", self.ddp_tracks)
            r.step("cd-text", self.cd_text)
        r.step("still-running", self.still_running)


if __name__ == "__main__":
    cdlayoutdisc.main(CDMixDisc)
