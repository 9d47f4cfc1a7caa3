"""The editor's "Processing" > "Fade In Out..." as a person opens it on a
sox-made file: the sheet shows the envelope's panel over the file's
waveform; Cancel closes it and leaves the file alone. Then "Edit" > "Cut
Editor...": the file's pieces as a layout's waveform with the region
shifter and cutter; Cancel again leaves the file. The sheets are left in
screenshots beside the scenario's results.

usage: fadesheet.py BREVANE_BINARY OUTPUT_DIR
"""

import os

import brevsession as bs

KNOWN_FAULTS = {}


class FadeSheet(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "fadesheet", KNOWN_FAULTS)
        self.tone = os.path.join(self.work, "tone.wav")
        bs.run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", self.tone, "synth", "3", "sine", "440", "vol", "0.5")

    def open_wav(self):
        self.app.menu("File", "Open...")
        self.app.window(title="Open")
        self.app.choose_file(self.tone)
        bs.wait_for("the Open dialog to close", lambda: not any(w.name == "Open" for w in self.app.frames()))
        self.app.wait_node("the file's tab", "check box", "tone")

    def sheet(self):
        self.app.menu("Processing", "Fade In Out...", role="push button")
        self.app.wait_node("the fade-in row of the envelope's panel", "label", "Fade In (ms)", timeout=10)
        self.app.wait_node("the fade-out row", "label", "Fade Out (ms)")
        self.app.screenshot(os.path.join(self.out, "sheet-fade-in-out.png"))
        cancel = self.app.wait_node("the Cancel button", "push button", "Cancel")
        self.app.click(cancel)
        bs.wait_for("the sheet to close", lambda: self.app.find("label", "Fade In (ms)") is None, 5)

    def cut_sheet(self):
        self.app.menu("Edit", "Cut Editor...", role="push button")
        shifter = self.app.wait_node("the region shifter", None, "Shift", timeout=10)
        self.app.wait_node("the region cutter", None, "Cut")
        self.app.screenshot(os.path.join(self.out, "sheet-cut-editor.png"))
        self.app.click(shifter)
        cancel = self.app.wait_node("the Cancel button", "push button", "Cancel")
        self.app.click(cancel)
        bs.wait_for("the sheet to close", lambda: self.app.find(None, "Shift") is None, 5)

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: self.app.start_untitled()):
            return
        if not r.step("open-wav", self.open_wav):
            return
        before = bs.sox_stat(self.tone)
        r.step("sheet-fade-in-out", self.sheet)
        r.check("cancel-leaves-the-file", bs.sox_stat(self.tone) == before, "the file changed")
        r.step("sheet-cut-editor", self.cut_sheet)
        r.check("cut-editor-cancel-leaves-the-file", bs.sox_stat(self.tone) == before, "the file changed")


if __name__ == "__main__":
    bs.main(FadeSheet)
