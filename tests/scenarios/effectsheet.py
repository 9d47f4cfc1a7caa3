"""The effect commands of the editor's Processing menu, as a person opens
them: each sheet shows the effect's name and its panel (the parametric
equaliser's six bands, the chorus's knobs) in text that can be read on the
dark sheet; Cancel closes it and leaves the file alone. The sheets are left
in screenshots beside the scenario's results.

usage: effectsheet.py BREVANE_BINARY OUTPUT_DIR
"""

import os

import brevsession as bs

KNOWN_FAULTS = {}

EFFECTS = [("Parametric EQ...", "Parametric EQ", "Band 6"), ("Chorus...", "Chorus", "Depth")]


class EffectSheet(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "effectsheet", KNOWN_FAULTS)
        self.tone = os.path.join(self.work, "tone.wav")
        bs.run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", self.tone, "synth", "1", "sine", "440", "vol", "0.5")

    def open_wav(self):
        self.app.menu("File", "Open...")
        self.app.window(title="Open")
        self.app.choose_file(self.tone)
        bs.wait_for("the Open dialog to close", lambda: not any(w.name == "Open" for w in self.app.frames()))
        self.app.wait_node("the file's tab", "check box", "tone")

    def sheet(self, item, name, field):
        self.app.menu("Processing", item, role="push button")
        title = self.app.wait_node(f"the name {name!r} on the sheet", "label", name, timeout=10)
        self.app.wait_node(f"the panel's label {field!r}", "label", field)
        shot = bs.pixels(self.app.screenshot(os.path.join(self.out, f"sheet-{name.split()[0].lower()}.png")))
        (x, y), (w, h) = title.position, title.size
        brightest = int(shot[y:y + h, x:x + w].max())
        if brightest < 180:
            raise bs.StepFailed(f"the name is drawn no lighter than {brightest} of 255 on the sheet")
        cancel = self.app.wait_node("the Cancel button", "push button", "Cancel")
        self.app.click(cancel)
        bs.wait_for("the sheet to close", lambda: self.app.find("label", name) is None, 5)

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: self.app.start_untitled()):
            return
        if not r.step("open-wav", self.open_wav):
            return
        before = bs.sox_stat(self.tone)
        for item, name, field in EFFECTS:
            r.step(f"sheet-{name.split()[0].lower()}", self.sheet, item, name, field)
        r.check("cancel-leaves-the-file", bs.sox_stat(self.tone) == before, "the file changed")


if __name__ == "__main__":
    bs.main(EffectSheet)
