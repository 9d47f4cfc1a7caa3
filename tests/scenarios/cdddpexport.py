"""The CD layout's DDP export in the real program, on the road a mastering
engineer walks: three 20-40 s stereo 16-bit sox files opened and added to
the Audio CD layout from the documents pane; in "AudioCD Info" the disc
title, performer and EAN/UPC typed; in "CD-Track Info" track 2's title and
ISRC, and track 3's pause typed whole as "00:00:03:000"; then Export >
"Export AudioCD as DDP..." into a folder that does not exist yet (the panel
is photographed). From outside: `md5sum -c` in the set; ddpread.py (a reader
of our own, apart from the program) finds each song bit for bit in the
image from the sector its PQ index 1 gives, the pauses silent and the
lead-out at the image's end; `cdrskin textfile_to_v07t=` reads the titles,
the performer, the ISRC and the UPC from CDTEXT.BIN. Last, Regions >
"Import DDP Image..." reads the set back and a second export of what it
made equals the first set; what a person keeps in the set's folder under
the hidden names of the export's staging folders (a backup folder, a
folder of another machine with a commit naming their notes) is left byte
for byte by the recovery the import runs.

usage: cdddpexport.py BREVANE_BINARY OUTPUT_DIR
"""

import filecmp
import hashlib
import os
import subprocess

import brevsession as bs
import cdinfotabs
import cdlayoutpane

HERE = os.path.dirname(os.path.abspath(__file__))
DDPREAD = os.path.join(HERE, "..", "support", "ddpread.py")
KNOWN_FAULTS = {}
DISC_TITLE = "Night Drive"
PERFORMER = "The Lanterns"
EAN = "4006381333931"
TRACK_TITLE = "Second Song"
ISRC = "USRC17607839"
SONGS = (("song1", ["synth", "22", "sine", "440", "vol", "0.9"]),
         ("song2", ["synth", "31", "pinknoise", "vol", "0.6"]),
         ("song3", ["synth", "25", "sine", "200-4000", "vol", "0.99"]))


class CDDDPExport(bs.Scenario):
    # A person's hands and eyes on the information pane and the documents pane.
    checked = cdinfotabs.CDInfoTabs.checked
    pane_nodes = cdinfotabs.CDInfoTabs.pane_nodes
    text_fields = cdinfotabs.CDInfoTabs.text_fields
    field_right_of = cdinfotabs.CDInfoTabs.field_right_of
    editor_open = cdinfotabs.CDInfoTabs.editor_open
    type_into = cdinfotabs.CDInfoTabs.type_into
    pane_left = cdinfotabs.CDInfoTabs.pane_left
    show_tab = cdinfotabs.CDInfoTabs.show_tab
    show_info = cdinfotabs.CDInfoTabs.show_info
    add_to_layout = cdlayoutpane.CDLayoutPane.add_to_layout

    def __init__(self, binary, out):
        super().__init__(binary, out, "cdddpexport", KNOWN_FAULTS)
        self.songs = []
        for name, synth in SONGS:
            path = os.path.join(self.work, name + ".wav")
            bs.run("sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", path, *synth)
            self.songs.append((name, path))
        # Not there yet: the export makes it.
        self.dest = os.path.join(self.work, "masters", "ddp out")
        self.again = os.path.join(self.work, "again")
        os.makedirs(self.again)

    def shot(self, name):
        self.app.screenshot(os.path.join(self.out, f"cdddpexport-{name}.png"))

    def start(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        self.app.start_untitled((1600, 1000))

    def load(self):
        for name, path in self.songs:
            self.app.open_audio_file(path, name)
        for name, _ in self.songs:
            self.add_to_layout(name)
        self.app.click(self.app.wait_node("the Audio CD button", None, "Audio CD", timeout=10))
        self.track_row("003")

    def track_row(self, number):
        table = self.app.wait_node("the CD-Tracks table", "table", "CD-Tracks", timeout=10)
        return bs.wait_for(f"track {number}'s row", lambda: next(
            (n for n in self.app.find_all("table cell", within=table) if n.name == number), None), 10)

    def disc_info(self):
        self.show_info()
        for caption, text in (("Title", DISC_TITLE), ("Performer", PERFORMER), ("EAN/UPC", EAN)):
            field = self.app.wait_node(f"the disc's {caption} field", "push button", caption, timeout=10)
            self.type_into(field, text)
        bs.wait_for("the disc title in the ID3 mirror", lambda: DISC_TITLE in self.text_fields(), 5)
        self.shot("disc")

    def choose_track(self, number):
        self.app.click(self.track_row(number))
        want = str(int(number))
        bs.wait_for(f"the track tab on track {want}", lambda: self.field_right_of("CD-Track") is not None and
                    self.field_right_of("CD-Track").name == want, 5)

    def track_info(self):
        self.show_tab("CD-Track Info")
        self.choose_track("002")
        heading = self.app.wait_node("the CD-Text heading", "label", "CD-Text")
        field = bs.wait_for("track 2's title field", lambda: self.field_right_of("Title", heading.position[1]), 5)
        self.type_into(field, TRACK_TITLE)
        bs.wait_for("the track title shown", lambda: self.field_right_of("Title", heading.position[1]).name ==
                    TRACK_TITLE, 5)
        self.type_into(bs.wait_for("track 2's ISRC field", lambda: self.field_right_of("ISRC"), 5), ISRC)
        bs.wait_for("the ISRC shown", lambda: self.field_right_of("ISRC").name == ISRC, 5)

    def pause(self):
        self.choose_track("003")
        field = bs.wait_for("track 3's pause field", lambda: self.field_right_of("Pause"), 5)
        # The whole time typed into the editor's first part.
        self.type_into(field, "00:00:03:000")
        bs.wait_for("the 3 s pause shown", lambda: self.field_right_of("Pause").name == "00:00:03:000", 5)
        self.shot("track")

    def export_to(self, folder):
        self.app.menu("Export", "Export AudioCD as DDP...", role="push button")
        panel = self.app.window(title="Export as DDP", timeout=15)
        field = self.app.wait_node("the destination folder field", "text", within=panel)
        self.shot("panel")
        self.app.click(field)
        self.app.key("ctrl+a")
        self.app.type(folder)
        bs.wait_for("the typed folder", lambda: field.queryText().getText(0, -1) == folder, 5)
        self.app.click(self.app.wait_node("the OK button", "push button", "OK", within=panel))
        bs.wait_for("the panel to close", lambda: not any(w.name == "Export as DDP" for w in self.app.frames()), 10)
        # "Create a folder with this title" is on; the title is the disc's.
        made = os.path.join(folder, DISC_TITLE)
        bs.wait_for("MD5-Checksum.md5 in the set's folder",
                    lambda: os.path.exists(os.path.join(made, "MD5-Checksum.md5")), 90)
        check = subprocess.run(["md5sum", "-c", "MD5-Checksum.md5"], cwd=made, capture_output=True, text=True)
        if check.returncode != 0:
            raise bs.StepFailed(f"md5sum -c in {made}: {check.stdout}{check.stderr}")
        return made

    def export(self):
        self.set = self.export_to(self.dest)

    def image_holds_the_songs(self):
        got = subprocess.run(["/usr/bin/python3", DDPREAD, self.set, *[p for _, p in self.songs]],
                             capture_output=True, text=True)
        print(got.stdout, end="")
        if got.returncode != 0:
            raise bs.StepFailed(f"ddpread.py: {got.stdout}{got.stderr}")

    def cd_text(self):
        sheet = bs.run("cdrskin", f"textfile_to_v07t={os.path.join(self.set, 'CDTEXT.BIN')}")
        entries = {}
        for line in sheet.splitlines():
            if " = " in line:
                key, value = line.split(" = ", 1)
                entries[key.strip()] = value.strip()
        want = {"Album Title": DISC_TITLE, "Artist Name": PERFORMER, "Track 01 Title": "song1",
                "Track 02 Title": TRACK_TITLE, "Track 03 Title": "song3", "ISRC 02": ISRC, "UPC / EAN": EAN}
        wrong = {k: entries.get(k) for k, v in want.items() if entries.get(k) != v}
        if wrong:
            raise bs.StepFailed(f"the CD-Text sheet has {wrong}, not {want}:\n{sheet}")

    def plant_own_files(self):
        # A writer that is gone: a child that has ended.
        ended = subprocess.Popen(["true"])
        ended.wait()
        gone = ended.pid
        files = {"notes.txt": "the person's notes",
                 ".brev-ddp-my-backups/IMAGE.DAT": "a backed-up image",
                 ".brev-ddp-my-backups/DDPID": "a backed-up identifier",
                 f".brev-ddp-{gone}-1-x/.commit": "-notes.txt\n+DDPID\n",
                 f".brev-ddp-{gone}-1-x/DDPID": "another machine's identifier"}
        for name, text in files.items():
            path = os.path.join(self.set, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        for folder in (".brev-ddp-my-backups", f".brev-ddp-{gone}-1-x"):
            os.utime(os.path.join(self.set, folder), (1000000000, 1000000000))
        return {name: hashlib.md5(text.encode()).hexdigest() for name, text in files.items()}

    def own_files_hashed(self, names):
        got = {}
        for name in names:
            path = os.path.join(self.set, name)
            if os.path.exists(path):
                with open(path, "rb") as f:
                    got[name] = hashlib.md5(f.read()).hexdigest()
        return got

    def import_back(self):
        own = self.plant_own_files()
        self.app.menu("Regions", "Import DDP Image...", role="push button")
        # The layout is not empty: its question, "Proceed" after the folder.
        self.app.window(title="Choose DDP Source Folder", timeout=15)
        self.app.choose_file(self.set)
        alert = self.app.alert(15)
        self.app.click(self.app.wait_node("the Proceed button", "push button", "Proceed", within=alert))
        self.track_row("003")
        again = self.export_to(self.again)
        for name in ("IMAGE.DAT", "PQDESCR", "DDPMS", "DDPID", "CDTEXT.BIN"):
            if not filecmp.cmp(os.path.join(self.set, name), os.path.join(again, name), shallow=False):
                raise bs.StepFailed(f"the imported layout's {name} differs from the first set's")
        if self.own_files_hashed(own) != own:
            raise bs.StepFailed(f"the import changed what the person keeps in the set's folder: "
                                f"{self.own_files_hashed(own)}, not {own}")

    def still_running(self):
        if not self.app.running():
            raise bs.StepFailed(f"brevane ended with status {self.app.proc.returncode}")

    def run(self):
        r = self.results
        if not (r.step("start", self.start) and r.step("three songs in the layout", self.load)
                and r.step("disc info typed", self.disc_info) and r.step("track 2 info typed", self.track_info)
                and r.step("track 3 pause typed whole", self.pause) and r.step("ddp-export", self.export)):
            return
        r.step("the image holds the songs where the PQ codes say", self.image_holds_the_songs)
        r.step("the CD-Text read by cdrskin", self.cd_text)
        r.step("the set imported back exports the same set", self.import_back)
        r.step("still-running", self.still_running)


if __name__ == "__main__":
    bs.main(lambda binary, out: CDDDPExport(binary, out))
