"""The export panel as a person meets it: a WAV opened in the editor, its
Export button and "Export Audio File..." clicked, MP3 chosen in the save
panel's Format menu (the MP3 settings replace the PCM ones and the name
takes the .mp3 suffix), a screenshot of the panel, then Save: the file is
an MP3 that mpg123 decodes.

usage: exportpanel.py BREVANE_BINARY OUTPUT_DIR
"""

import os

import brevsession as bs

KNOWN_FAULTS = {}


class ExportPanel(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "exportpanel", KNOWN_FAULTS)
        self.tone = os.path.join(self.work, "tone.wav")
        self.mp3 = os.path.join(self.work, "chosen.mp3")
        bs.run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", self.tone, "synth", "2", "sine", "440", "vol", "0.5")

    def open_wav(self):
        self.app.menu("File", "Open...")
        self.app.window(title="Open")
        self.app.choose_file(self.tone)
        bs.wait_for("the Open dialog to close", lambda: not any(w.name == "Open" for w in self.app.frames()))
        self.app.wait_node("the file's tab", "check box", "tone")

    def choose_mp3(self):
        self.app.menu("Export", "Export Audio File...", role="push button")
        dialog = bs.wait_for("the save panel", lambda: next((w for w in self.app.frames() if w.roleName == "dialog"),
                                                               None), 10)
        menu = self.app.wait_node("the Format menu", "combo box", within=dialog, description="File format")
        self.app.click(menu)
        item = self.app.wait_node("the MP3 item", "list item", contains="MPEG Layer 3")
        self.app.click(item)
        self.app.wait_node("the MP3 encoding menu", "combo box", within=dialog, description="MP3 encoding")
        field = self.app.wait_node("the file name field", "text", within=dialog)
        bs.wait_for("the .mp3 suffix", lambda: field.queryText().getText(0, -1).endswith(".mp3"), 5)
        self.app.screenshot(os.path.join(self.out, "export-panel-mp3.png"))

    def save(self):
        self.app.choose_file(self.mp3)
        bs.wait_for("the exported MP3", lambda: os.path.exists(self.mp3) and os.path.getsize(self.mp3) > 1000, 15)
        codec = bs.run("ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "stream=codec_name",
                       "-of", "default=nw=1:nk=1", self.mp3).strip()
        if codec != "mp3":
            raise bs.StepFailed(f"the file holds {codec!r}")
        decoded = os.path.join(self.work, "decoded.wav")
        bs.run("mpg123", "-q", "-w", decoded, self.mp3)
        if bs.sox_info(decoded)[0] != 2:
            raise bs.StepFailed("the MP3 does not decode to two channels")

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: self.app.start_untitled()):
            return
        if not r.step("open-wav", self.open_wav):
            return
        if r.step("choose-mp3-in-the-export-panel", self.choose_mp3):
            r.step("save-as-mp3", self.save)


if __name__ == "__main__":
    bs.main(ExportPanel)
