"""Effect editor windows as a person opens them: Plug-ins > Instruments >
its maker > MDA JX10 opens the instrument's window, whose edit button opens
the plug-in's editor (the generic form, since JX10 has no UI of its own);
x42's Stereo Balance Control chosen in a send slot shows its own X11 UI at
its size, the close box hides it and the edit button brings it back.

usage: effectwindows.py BREVANE_BINARY OUTPUT_DIR
"""

import os

import brevsession as bs

KNOWN_FAULTS = {}


class EffectWindows(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "effectwindows", KNOWN_FAULTS)

    def shot(self, name):
        return bs.pixels(self.app.screenshot(os.path.join(self.work, name + ".png")))

    def open_instrument(self):
        self.app.menu("Plug-ins", "Instruments", "David Robillard", "MDA JX10")
        self.doc = bs.wait_for("the instrument's window", lambda: next(
            (w for w in self.app.frames() if "JX10" in w.name and not w.name.endswith(" Editor")), None), 20)

    def open_editor(self):
        edit = self.app.wait_node("the instrument's edit button", None, "Edit", within=self.doc)
        if not any(w.name == "MDA JX10 Editor" for w in self.app.frames()):
            self.app.click(edit)
        editor = self.app.window(title="MDA JX10 Editor", timeout=10)
        self.app.wait_node("a row of the generic form", "slider", "OSC Mix", within=editor)
        self.shot("jx10-editor")

    def own_ui(self):
        chooses = self.app.find_all("push button", within=self.doc, name="Choose Effect")
        if len(chooses) < 2:
            raise bs.StepFailed(f"{len(chooses)} choose-effect buttons in the instrument window")
        send = chooses[1]
        self.app.menu("Choose Effect", "AudioUnit Plugins", "Robin Gareus", "Stereo Balance Control", within=send.parent)
        editor = self.app.window(title="Stereo Balance Control Editor", timeout=10)
        self.check_own_ui(editor, "balance-own-ui")
        close = self.app.wait_node("the close box", "push button", "Close", within=editor)
        self.app.click(close)
        bs.wait_for("the editor to hide",
                    lambda: not any(w.name == "Stereo Balance Control Editor" for w in self.app.frames()), 5)
        edits = self.app.find_all(None, within=self.doc, name="Edit")
        self.app.click(edits[1])
        editor = self.app.window(title="Stereo Balance Control Editor", timeout=10)
        self.check_own_ui(editor, "balance-reopened")

    def check_own_ui(self, editor, name):
        if self.app.find("slider", "Trim/Gain [dB]", within=editor) is not None:
            raise bs.StepFailed("the generic form is shown instead of the plug-in's own UI")
        shot = self.shot(name)
        (x, y), (w, h) = editor.position, editor.size
        # The own UI fills the middle of the window: many colours, not one flat fill.
        area = shot[y + h // 3:y + h - 40, x + 10:x + w - 10]
        if area.size == 0 or len({tuple(p) for p in area.reshape(-1, 3)[::7]}) < 8:
            raise bs.StepFailed("the editor's middle is flat: no UI drawn there")
        if w < 350:
            raise bs.StepFailed(f"the editor window is {w} wide")

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: self.app.start_untitled()):
            return
        if not r.step("open-instrument", self.open_instrument):
            return
        r.step("open-editor", self.open_editor)
        r.step("own-ui", self.own_ui)


if __name__ == "__main__":
    bs.main(EffectWindows)
