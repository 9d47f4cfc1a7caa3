"""The CD layout's exports in the real program: on the saved three-track
project, "Audio CD", then Export > "Export AudioCD as Audio File..." shows
the save panel with the format view (screenshot kept); WAVE chosen in its
Format menu, Dither off and a path typed in write the disc. From outside:
its length and soxi's format, three sounding runs of the sources' tone with
the pauses between, each run's middle equal to its source within one LSB.
Then Export All CD-Tracks...: a folder, the parameter dialog (screenshot
kept) with a mono mix at 24 bits into a new folder, and three track files
of that format, each its track's length and its source's sound. Then, on
"AudioCD Info", a disc title and performer typed (the ID3 album follows
the title), track 2's ISRC typed on "CD-Track Info", and Export All
CD-Tracks as MP3...: ffprobe reads each file's title, the disc's performer
as artist, the disc's title as album and track 2's ISRC; mpg123 decodes
each to its track's length.

usage: cdlayoutexport.py BREVANE_BINARY OUTPUT_DIR PROJECT_MAKER
"""

import os
import subprocess

import brevsession as bs
import cdinfotabs
import cdlayoutdisc

KNOWN_FAULTS = {}
DISC_TITLE = "Night Drive"
PERFORMER = "The Drivers"
ISRC = "USABC2400007"


def floats(path):
    import numpy
    ch = int(bs.run("soxi", "-c", path))
    raw = subprocess.run(["sox", path, "-t", "f32", "-"], check=True, capture_output=True).stdout
    return numpy.frombuffer(raw, dtype=numpy.float32).reshape(-1, ch)


def sounding_runs(x, rate):
    """(start, end) of the parts louder than -40 dB, joined over gaps under 10 ms."""
    import numpy
    loud = numpy.nonzero(numpy.abs(x[:, 0]) > 0.01)[0]
    runs = []
    for i in loud:
        if runs and i - runs[-1][1] < rate // 100:
            runs[-1][1] = i
        else:
            runs.append([i, i])
    return runs


class CDLayoutExport(cdinfotabs.CDInfoTabs):
    """The information tabs' hands (typing into the pane's fields) on this
    scenario's own steps."""

    def __init__(self, binary, out, maker):
        cdlayoutdisc.CDLayoutDisc.__init__(self, binary, out, "cdlayoutexport", KNOWN_FAULTS, maker)
        self.disc = os.path.join(self.work, "exported disc.wav")
        self.tracks = os.path.join(self.work, "tracks out")
        self.mp3s = os.path.join(self.work, "mp3 out")

    def panel(self):
        return bs.wait_for("the save panel", lambda: next((w for w in self.app.frames() if w.roleName == "dialog"),
                                                          None), 15)

    def open_panel(self):
        self.app.menu("Export", "Export AudioCD as Audio File...", role="push button")
        dialog = self.panel()
        menu = self.app.wait_node("the Format menu", "combo box", within=dialog, description="File format")
        self.app.click(menu)
        self.app.click(self.app.wait_node("the WAVE item", "list item", "WAVE"))
        bs.wait_for("WAVE in the Format menu", lambda: menu.name == "WAVE" or
                    any(n.name == "WAVE" for n in self.app.find_all("text", within=dialog)), 5)
        # Without dither the render is the mix itself.
        dither = self.app.wait_node("the Dither box", "check box", "Dither", within=dialog)
        if dither.getState().contains(self.app.atspi.STATE_CHECKED):
            self.app.click(dither)
        bs.wait_for("the Dither box off", lambda: not dither.getState().contains(self.app.atspi.STATE_CHECKED), 5)
        self.app.screenshot(os.path.join(self.out, "cdlayoutexport-panel.png"))

    def export(self):
        self.app.choose_file(self.disc)
        bs.wait_for("the panel to close", lambda: not any(w.roleName == "dialog" for w in self.app.frames()), 10)
        bs.wait_for("the exported disc", lambda: os.path.exists(self.disc) and os.path.getsize(self.disc) > 44100, 30)
        # The render replaces the file in one step: once there, it is whole.
        kind = bs.run("soxi", "-t", self.disc).strip()
        bits, rate = int(bs.run("soxi", "-b", self.disc)), int(float(bs.run("soxi", "-r", self.disc)))
        if (kind, bits, rate, int(bs.run("soxi", "-c", self.disc))) != ("wav", 16, 44100, 2):
            raise bs.StepFailed(f"the file is {kind}, {bits} bits, {rate} Hz")
        x = floats(self.disc)
        # The disc after the first track's pause: three 1 s regions, two 0.5 s pauses.
        if len(x) != 4 * rate:
            raise bs.StepFailed(f"the disc holds {len(x)} frames, not the layout's {4 * rate}")
        runs = sounding_runs(x, rate)
        if len(runs) != 3:
            raise bs.StepFailed(f"{len(runs)} sounding parts in the disc, not the three regions: {runs}")
        for k, (a, b) in enumerate(runs):
            if abs((b - a) / rate - 1.0) > 0.02:
                raise bs.StepFailed(f"region {k + 1} sounds {(b - a) / rate:.3f} s, not its file's 1 s")
            if k and (a - runs[k - 1][1]) / rate < 0.005:
                raise bs.StepFailed(f"no pause before region {k + 1}")
        import numpy
        for k, (a, b) in enumerate(runs):
            part = x[a:b, 0]
            freq = numpy.count_nonzero(numpy.signbit(part[1:]) != numpy.signbit(part[:-1])) / 2 / (len(part) / rate)
            if abs(freq - 440.0) > 2.0:
                raise bs.StepFailed(f"region {k + 1} sounds at {freq:.1f} Hz, its file at 440 Hz")
        for k, name in enumerate(("One", "Two", "Three")):
            src = floats(os.path.join(self.work, name + ".wav"))
            middle = src[rate // 4: 3 * rate // 4]
            best = min(numpy.max(numpy.abs(x[s + rate // 4: s + 3 * rate // 4] - middle))
                       for s in range(max(0, runs[k][0] - 64), runs[k][0] + 64))
            if best > 1.0 / 32768:
                raise bs.StepFailed(f"region {k + 1}'s middle differs from {name}.wav by {best * 32768:.1f} LSB")

    def export_tracks(self):
        """Export All CD-Tracks...: a folder, then the parameter dialog with
        a mono mix at 24 bits into a new folder; one file per track."""
        os.makedirs(self.tracks)
        self.app.menu("Export", "Export All CD-Tracks...", role="push button")
        self.app.choose_file(self.tracks)
        sheet = self.app.window(title="Export Settings", timeout=15)
        pick = (("File format", "WAVE"), ("Channels", "Mono"), ("Bit depth", "24-bit integer"))
        for description, item in pick:
            menu = self.app.wait_node(f"the {description} menu", "combo box", within=sheet, description=description)
            self.app.click(menu)
            self.app.click(self.app.wait_node(f"the {item} item", "list item", item))
            bs.wait_for(f"{item} chosen", lambda m=menu, i=item: m.name == i, 5)
        box = self.app.wait_node("the new-folder box", "check box", "Create a new folder for the exported files",
                                 within=sheet)
        if not box.getState().contains(self.app.atspi.STATE_CHECKED):
            self.app.click(box)
        self.app.screenshot(os.path.join(self.out, "cdlayoutexport-settings.png"))
        self.app.click(self.app.wait_node("the OK button", "push button", "OK", within=sheet))
        folders = bs.wait_for("the new folder", lambda: [d for d in os.listdir(self.tracks)], 10)
        folder = os.path.join(self.tracks, folders[0])
        names = ["01 - One.wav", "02 - Two.wav", "03 - Three.wav"]
        bs.wait_for("the three track files", lambda: sorted(os.listdir(folder)) == names, 30)
        rate = 44100
        # Each track runs to the next one's start, its pause included; the last to the end.
        for name, frames in zip(names, (rate * 3 // 2, rate * 3 // 2, rate)):
            path = os.path.join(folder, name)
            bs.wait_for(f"{name} complete", lambda p=path, f=frames: os.path.getsize(p) >= f * 3, 15)
            got = (int(bs.run("soxi", "-c", path)), int(bs.run("soxi", "-b", path)), int(bs.run("soxi", "-s", path)))
            if got != (1, 24, frames):
                raise bs.StepFailed(f"{name}: {got[0]} channels, {got[1]} bits, {got[2]} frames")
            # The mono mix of two equal channels is the source itself.
            import numpy
            x = floats(path)[:, 0]
            src = floats(os.path.join(self.work, name[5:]))[:, 0]
            start = sounding_runs(x.reshape(-1, 1), rate)[0][0]
            best = min(numpy.max(numpy.abs(x[s + rate // 4: s + 3 * rate // 4] - src[rate // 4: 3 * rate // 4]))
                       for s in range(max(0, start - 64), start + 64))
            if best > 1.0 / 32768:
                raise bs.StepFailed(f"{name}'s middle differs from its source by {best * 32768:.1f} LSB")

    def disc_texts(self):
        """The disc's title and performer on AudioCD Info, track 2's ISRC on
        CD-Track Info, each typed into its field's editor."""
        self.show_info()
        self.type_into(self.app.wait_node("the disc's Title field", "push button", "Title", timeout=10), DISC_TITLE)
        # The ID3 title and album both show the disc title.
        bs.wait_for("the ID3 album following the title", lambda: self.text_fields().count(DISC_TITLE) == 2, 5)
        self.type_into(self.app.wait_node("the disc's Performer field", "push button", "Performer"), PERFORMER)
        bs.wait_for("the performer in the ID3 artist", lambda: PERFORMER in self.text_fields(), 5)
        self.show_tab("CD-Track Info")
        table = self.app.wait_node("the CD-Tracks table", "table", "CD-Tracks", timeout=10)
        self.app.click(next(n for n in self.app.find_all("table cell", within=table) if n.name == "002"))
        bs.wait_for("the track tab on track 2", lambda: self.field_right_of("CD-Track") is not None and
                    self.field_right_of("CD-Track").name == "2", 5)
        # The ISRC row of the track's own section, above its CD-Text.
        field = bs.wait_for("track 2's ISRC field", lambda: self.field_right_of("ISRC"), 5)
        self.type_into(field, ISRC)
        bs.wait_for("the ISRC shown", lambda: self.field_right_of("ISRC").name == ISRC, 5)
        self.app.screenshot(os.path.join(self.out, "cdlayoutexport-isrc.png"))

    def export_mp3s(self):
        """Export All CD-Tracks as MP3...: a folder, the parameter dialog's
        OK; each file's tags by ffprobe and its length by mpg123."""
        os.makedirs(self.mp3s)
        self.app.menu("Export", "Export All CD-Tracks as MP3...", role="push button")
        self.app.choose_file(self.mp3s)
        sheet = self.app.window(title="Export Settings", timeout=15)
        self.app.click(self.app.wait_node("the OK button", "push button", "OK", within=sheet))
        names = ["01 - One.mp3", "02 - Two.mp3", "03 - Three.mp3"]

        def folder():
            for root, _, files in os.walk(self.mp3s):
                if sorted(files) == names:
                    return root
            return None
        where = bs.wait_for("the three MP3 files", folder, 60)
        rate = 44100
        for k, (name, frames) in enumerate(zip(names, (rate * 3 // 2, rate * 3 // 2, rate))):
            path = os.path.join(where, name)
            tags = {}
            out = bs.run("ffprobe", "-v", "error", "-show_entries", "format_tags", "-of", "default=nw=1", path)
            for line in out.splitlines():
                key, _, value = line.partition("=")
                tags[key.replace("TAG:", "").lower()] = value
            want = {"title": name[5:-4], "artist": PERFORMER, "album": DISC_TITLE}
            if k == 1:
                want["tsrc"] = ISRC
            got = {key: tags.get(key) for key in want}
            if got != want or (k != 1 and "tsrc" in tags):
                raise bs.StepFailed(f"{name}'s tags are {tags}, not {want}")
            wav = os.path.join(self.work, f"decoded{k}.wav")
            bs.run("mpg123", "-q", "-w", wav, path)
            decoded = int(bs.run("soxi", "-s", wav))
            if abs(decoded - frames) > rate // 100:
                raise bs.StepFailed(f"{name} decodes to {decoded} frames, its track holds {frames}")

    def run(self):
        if not self.opening_steps():
            return
        r = self.results
        if r.step("export-panel", self.open_panel):
            r.step("export-disc", self.export)
        r.step("export-tracks", self.export_tracks)
        if r.step("disc-texts", self.disc_texts):
            r.step("export-mp3s", self.export_mp3s)
        r.step("still-running", self.still_running)


if __name__ == "__main__":
    cdlayoutdisc.main(CDLayoutExport)
