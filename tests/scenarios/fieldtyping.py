"""Typing into a field of the project window as a person types: a WAV opened
from File > Open..., the editor's Info shown, "Morning Interview" typed with
the keyboard into the ID3 Title field; the field reads back exactly that
over the accessibility bus and the transport has not moved. A click in the
waveform gives the keys back to the transport: space then starts playback,
space stops it, and the title is as typed.

usage: fieldtyping.py BREVANE_BINARY OUTPUT_DIR
"""

import os

import brevsession as bs
import walk

KNOWN_FAULTS = {}
TITLE = "Morning Interview"


class FieldTyping(walk.Walk):
    def __init__(self, binary, out):
        bs.Scenario.__init__(self, binary, out, "fieldtyping", KNOWN_FAULTS)
        self.views = {}
        self.tone = os.path.join(self.work, "tone.wav")
        bs.run("sox", "-n", "-r", str(walk.RATE), "-c", "2", "-b", "16", self.tone, "synth", "20", "sine", "440",
               "vol", "0.5")

    def title_field(self):
        """The text field on the row of the "Title" caption, as a person reads a form."""
        for label in self.app.find_all("label", name="Title"):
            (lx, ly), (_, lh) = label.position, label.size
            for field in self.app.find_all("text"):
                (fx, fy), (_, fh) = field.position, field.size
                if fx > lx and abs((fy + fh // 2) - (ly + lh // 2)) <= max(lh, fh) // 2:
                    return field
        return None

    def field_text(self, field):
        return field.queryText().getText(0, -1)

    def playing(self):
        play = self.app.find("check box", "Play")
        return play is not None and play.getState().contains(self.app.atspi.STATE_CHECKED)

    def type_title(self):
        self.app.click(self.app.wait_node("the Info button", "push button", "Info"))
        field = bs.wait_for("the ID3 Title field", self.title_field, 10)
        before = self.position_text()
        self.app.click(field)
        self.app.key("ctrl+a")
        self.app.type(TITLE)
        bs.wait_for("the typed title in the field", lambda: self.field_text(field) == TITLE, 5)
        self.app.screenshot(os.path.join(self.out, "fieldtyping-id3-title.png"))
        if self.playing() or self.position_text() != before:
            raise bs.StepFailed("typing into the title moved the transport")

    def a_click_in_the_waveform_gives_the_keys_back(self):
        field = self.title_field()
        wave = self.waveform()
        (x, y), (w, h) = wave.position, wave.size
        self.app.click_at(x + w // 10, y + h // 2)
        self.app.key("space")
        bs.wait_for("playback started by space", self.playing, 5)
        self.app.key("space")
        bs.wait_for("playback stopped by space", lambda: not self.playing(), 5)
        if self.field_text(field) != TITLE:
            raise bs.StepFailed("the title changed as the transport keys were typed")

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", self.start):
            return
        if not r.step("open-wav-from-file-menu", self.open_wav):
            return
        if r.step("id3-title-takes-every-key", self.type_title):
            r.step("a-click-in-the-waveform-gives-the-keys-back", self.a_click_in_the_waveform_gives_the_keys_back)


if __name__ == "__main__":
    bs.main(FieldTyping)
