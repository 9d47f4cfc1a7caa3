"""The editor strip's insert table as a person uses it: a sox-made file
opened from the File menu, the strip's "Effects" group opened, two effects
chosen in the strip's insert rows
(a first click on a row selects it, the next opens its menu), and the
second row dragged above the first; the slot labels travel with their slots.

usage: inserttable.py BREVANE_BINARY OUTPUT_DIR
"""

import os
import time

import brevsession as bs

KNOWN_FAULTS = {}


class InsertTable(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "inserttable", KNOWN_FAULTS)
        self.tone = os.path.join(self.work, "tone.wav")
        bs.run("sox", "-n", "-r", "48000", "-c", "2", "-b", "16", self.tone, "synth", "2", "sine", "440", "vol", "0.5")

    def shot(self, name):
        return self.app.screenshot(os.path.join(self.work, name + ".png"))

    def row(self, slot_label):
        """The table cell of a slot row, read out as "Fx-n: effect"."""
        return self.app.wait_node(f"the row of {slot_label}", "table cell", contains=slot_label + ":")

    def rows(self):
        cells = [c for c in self.app.find_all("table cell") if c.name.startswith("Fx-")]
        return [c.name for c in sorted(cells, key=lambda c: c.position[1])]

    def choose(self, slot_label, effect):
        cell = self.row(slot_label)
        (x, y), (w, h) = cell.position, cell.size
        # The first click selects the row; the menu opens on the next.
        self.app.click_at(x + 20, y + h // 2)
        self.app._listen_for_popups()
        self.app._popups.clear()
        self.app.click_at(x + w // 2, y + h // 2)
        item = bs.wait_for(f"the menu item {effect}", lambda: self.app.find(
            "menu item", effect, within=self.app._popup()) if self.app._popup() is not None else None, 10)
        self.app.click(item)
        bs.wait_for(f"{effect} in {slot_label}", lambda: self.row(slot_label).name == f"{slot_label}: {effect}", 5)
        self.close_editor(effect)

    def close_editor(self, effect):
        """A chosen effect opens its editor window over the main window; a
        person closes it to reach the next row."""
        title = f"{effect} Editor"
        editor = bs.wait_for(f"the {title} window", lambda: next(
            (w for w in self.app.frames() if w.name == title), None), 10)
        self.app.click(self.app.wait_node("the close box", "push button", "Close", within=editor))
        bs.wait_for(f"the {title} window to hide",
                    lambda: not any(w.name == title for w in self.app.frames()), 5)

    def drag_second_above_first(self):
        first, second = self.row("Fx-1"), self.row("Fx-2")
        (x1, y1), _ = first.position, first.size
        (x2, y2), (_, h2) = second.position, second.size
        x, y = x2 + 20, y2 + h2 // 2
        bs.run("xdotool", "mousemove", "--sync", str(x), str(y), "mousedown", "1")
        # Past the start distance, then a pause: the drag starts on the next turn of the event loop.
        bs.run("xdotool", "mousemove", "--sync", str(x), str(y - 12))
        time.sleep(0.4)
        for i in range(1, 9):
            bs.run("xdotool", "mousemove", "--sync", str(x1 + 20), str(y - 12 + (y1 + 4 - y + 12) * i // 8))
            time.sleep(0.05)
        time.sleep(0.3)
        bs.run("xdotool", "mouseup", "1")
        bs.wait_for("Fx-2 shown above Fx-1", lambda: self.rows()[:2] == ["Fx-2: Delay", "Fx-1: Chorus"], 5)
        self.shot("dragged")

    def open_effects(self):
        """The strip's insert table stands in its outline's Effects group."""
        label = self.app.wait_node("the editor strip", "label", "AudioEditor")
        x = bs.App.centre(label)[0]
        groups = self.app.find_all(name="Effects")
        if not groups:
            raise bs.StepFailed("no Effects group")
        self.app.click(min(groups, key=lambda g: abs(bs.App.centre(g)[0] - x)))
        self.row("Fx-1")

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        # The whole screen: the strip's open Effects group needs its height.
        if not r.step("start", lambda: self.app.start_untitled((1600, 1000))):
            return
        if not r.step("open", self.app.open_audio_file, self.tone, "tone"):
            return
        if not r.step("open-effects", self.open_effects):
            return
        if not r.step("choose-first", self.choose, "Fx-1", "Chorus"):
            return
        if not r.step("choose-second", self.choose, "Fx-2", "Delay"):
            return
        r.step("drag", self.drag_second_above_first)


if __name__ == "__main__":
    bs.main(InsertTable)
