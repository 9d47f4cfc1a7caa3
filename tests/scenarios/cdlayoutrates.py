"""Files of two sample rates added to the CD layout as a person adds them:
in a new project's Audio CD view, the documents pane's "+" menu, "Add
Audio Files to Audio CD Layout...", a 44.1 kHz WAV and a 48 kHz 24-bit
WAV chosen together in the panel and taken with Return. The program goes
on; the layout holds both files, the second copied at the layout's rate:
its region is as long as the file, and the saved project's copy is read by
sox at 44.1 kHz with the tone's pitch and duration. A third file, opened in
the editor first (so imported at its own 48 kHz), is refused by the layout
when its row's "Add to Audio CD Layout" is chosen, with the rate alert.

usage: cdlayoutrates.py BREVANE_BINARY OUTPUT_DIR
"""

import glob
import os

import brevsession as bs

KNOWN_FAULTS = {}

RATE_ALERT = ("Sorry, the AudioCD Layout accepts audio files only if they have the same sample rate of the ones "
              "already loaded.")


class CDLayoutRates(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "cdlayoutrates", KNOWN_FAULTS)
        self.sounds = os.path.join(self.work, "sounds")
        os.makedirs(self.sounds)
        bs.run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", os.path.join(self.sounds, "first44.wav"),
               "synth", "1", "sine", "440", "vol", "0.5")
        bs.run("sox", "-n", "-r", "48000", "-c", "2", "-b", "24", os.path.join(self.sounds, "second48.wav"),
               "synth", "3", "sine", "1000", "vol", "0.5")
        self.third = os.path.join(self.sounds, "third48.wav")
        bs.run("sox", "-n", "-r", "48000", "-c", "2", "-b", "16", self.third, "synth", "1", "sine", "660")
        self.package = os.path.join(self.work, "rates.brevproject")

    def region_cells(self):
        table = self.app.find("table", "Regions", within=self.project)
        return [n.name for n in self.app.find_all("table cell", within=table)] if table else []

    def add_both(self):
        self.app.click(self.app.wait_node("the Audio CD button", None, "Audio CD", within=self.project))
        self.app.wait_node("the Regions table", "table", "Regions", within=self.project, timeout=10)
        plus = self.app.wait_node("the documents list's + button", "push button", "+", within=self.project)
        self.app._listen_for_popups()
        self.app._popups.clear()
        self.app.click(plus)
        entry = "Add Audio Files to Audio CD Layout..."
        item = bs.wait_for("the entry " + entry, lambda: self.app.find(
            "menu item", entry, within=self.app._popup()) if self.app._popup() is not None else None, 10)
        self.app.click(item)
        dialog = bs.wait_for("the file panel", lambda: next(
            (w for w in self.app.frames() if w.roleName == "dialog"), None), 10)
        field = self.app.wait_node("the file name field", "text", within=dialog)
        # Into the sounds' folder, then both files at once.
        for text in (self.sounds, '"first44.wav" "second48.wav"'):
            self.app.click(field)
            self.app.key("ctrl+a")
            self.app.type(text)
            bs.wait_for(f"the typed {text}", lambda t=text: field.queryText().getText(0, -1) == t, 5)
            self.app.key("Return")
            if text == self.sounds:
                bs.wait_for("the panel in the sounds' folder",
                            lambda: field.queryText().getText(0, -1) in ("", self.sounds), 5)
        bs.wait_for("the panel to close", lambda: not any(w.roleName == "dialog" for w in self.app.frames()), 15)

    def both_in_layout(self):
        def two_regions():
            if not self.app.running():
                return "ended"
            cells = self.region_cells()
            return cells if "first44" in cells and "second48" in cells else None
        cells = bs.wait_for("both files' regions", two_regions, 30)
        if cells == "ended":
            raise bs.StepFailed(f"brevane ended with status {self.app.proc.returncode}")
        self.app.screenshot(os.path.join(self.out, "cdlayoutrates.png"))
        # Each region lasts its file's time (the cell after its name), the
        # second's three seconds counted at the layout's rate.
        lengths = {name: cells[cells.index(name) + 1] for name in ("first44", "second48")}
        if lengths != {"first44": "00:00:01:000", "second48": "00:00:03:000"}:
            raise bs.StepFailed(f"the regions last {lengths}")

    def saved_copy(self):
        self.app.key("ctrl+s")
        self.app.choose_file(self.package)
        bs.wait_for("the project package", lambda: os.path.isdir(self.package), 15)
        self.app.window(title="rates", timeout=15)
        copies = bs.wait_for("the 48 kHz file's copy", lambda: glob.glob(
            os.path.join(self.package, "**", "second48*.caf"), recursive=True), 10)
        channels, rate, samples = bs.sox_info(copies[0])
        if (channels, rate) != (2, 44100) or abs(samples - 3 * 44100) > 2:
            raise bs.StepFailed(f"the copy is {channels} channels, {rate} Hz, {samples} samples")
        _, freq = bs.sound(copies[0])
        if abs(freq - 1000) > 5:
            raise bs.StepFailed(f"the copy sounds at {freq:.1f} Hz")

    def imported_at_another_rate(self):
        app = self.app
        app.open_audio_file(self.third, "third48")
        app._listen_for_popups()
        app._popups.clear()
        app.click(app.wait_node("the third48 row", "table cell", "third48", within=self.project), button=3)
        popup = bs.wait_for("the row's menu", app._popup, 10)
        app.click(app.wait_node("Add to Audio CD Layout", "menu item", "Add to Audio CD Layout", within=popup))
        alert = app.alert(15)
        texts = " / ".join(app.texts(alert))
        if RATE_ALERT not in texts:
            raise bs.StepFailed(f"the alert says {texts!r}")
        app.click(app.wait_node("the OK button", "push button", "OK", within=alert))
        bs.wait_for("the alert to close", lambda: not any(w.roleName == "alert" for w in app.frames()), 5)
        app.click(app.wait_node("the Audio CD button", None, "Audio CD", within=self.project))
        cells = bs.wait_for("the region table", lambda: self.region_cells() or None, 10)
        if "third48" in cells or not app.running():
            raise bs.StepFailed(f"the layout took the file: {cells}")

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: setattr(self, "project", self.app.start_untitled((1600, 1000)))):
            return
        if not r.step("two rates chosen in the panel", self.add_both):
            return
        if not r.step("both files in the layout", self.both_in_layout):
            return
        r.step("the copy at the layout's rate", self.saved_copy)
        r.step("a file imported at another rate is refused", self.imported_at_another_rate)


if __name__ == "__main__":
    bs.main(lambda binary, out: CDLayoutRates(binary, out))
