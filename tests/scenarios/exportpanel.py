"""The export panel as a person meets it: a WAV opened in the editor, its
Export button and "Export Audio File..." clicked, MP3 chosen in the save
panel's Format menu (the MP3 settings replace the PCM ones and the name
takes the .mp3 suffix), a screenshot of the panel, then Save: the file is
an MP3 that mpg123 decodes. Then the whole file selected and "Export
Selection As..." with ".../clip.wav" typed over the name the panel offers
(the MP3 of the last export): the Format menu turns to WAVE as it is
typed, and the file saved is a WAVE file; ".../take.2" typed in the same
panel is saved as "take.2.wav".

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

    def format_shown(self, dialog):
        """The Format menu's item, its accessible name."""
        return self.app.wait_node("the Format menu", "combo box", within=dialog, description="File format").name

    def export_selection(self, typed):
        self.app.menu("Edit", "Select All", role="push button")
        self.app.menu("Export", "Export Selection As...", role="push button")
        dialog = bs.wait_for("the save panel", lambda: next((w for w in self.app.frames() if w.roleName == "dialog"),
                                                               None), 10)
        field = self.app.wait_node("the file name field", "text", within=dialog)
        self.offered = (field.queryText().getText(0, -1), self.format_shown(dialog))
        self.app.click(field)
        self.app.key("ctrl+a")
        self.app.type(typed)
        bs.wait_for(f"the typed name {typed}", lambda: field.queryText().getText(0, -1) == typed, 5)
        return dialog, field

    def export_selection_as_wave(self):
        dialog, _ = self.export_selection(os.path.join(self.work, "clip.wav"))
        bs.wait_for("the Format menu on WAVE", lambda: self.format_shown(dialog) == "WAVE", 5)
        print(f"offered {self.offered[0]!r} as {self.offered[1]}")
        self.app.screenshot(os.path.join(self.out, "export-panel-typed-wav.png"))
        self.app.key("Return")
        clip = os.path.join(self.work, "clip.wav")
        bs.wait_for("the exported clip", lambda: os.path.exists(clip) and os.path.getsize(clip) > 1000, 15)
        kind = bs.run("soxi", "-t", clip).strip()
        if kind != "wav":
            raise bs.StepFailed(f"clip.wav holds a {kind!r} file")

    def export_selection_unknown_extension(self):
        dialog, _ = self.export_selection(os.path.join(self.work, "take.2"))
        # The panel opens on the type of the last export.
        bs.wait_for("the Format menu on WAVE", lambda: self.format_shown(dialog) == "WAVE", 5)
        self.app.key("Return")
        take = os.path.join(self.work, "take.2.wav")
        bs.wait_for("the exported take.2.wav", lambda: os.path.exists(take) and os.path.getsize(take) > 1000, 15)
        if os.path.exists(os.path.join(self.work, "take.2")):
            raise bs.StepFailed("a file named take.2 was written too")
        if bs.run("soxi", "-t", take).strip() != "wav":
            raise bs.StepFailed("take.2.wav is no WAVE file")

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
        if r.step("export-selection-typed-wav", self.export_selection_as_wave):
            r.step("export-selection-typed-unknown-extension", self.export_selection_unknown_extension)


if __name__ == "__main__":
    bs.main(ExportPanel)
