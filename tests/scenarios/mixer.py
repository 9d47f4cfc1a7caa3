"""The mixer as a person opens it: a new project gets a sox-made file (File >
Open...) and an audio input (the documents list's "+" menu, "New Audio
Input"); the project window's "Mixer" button shows the mixer with the
audio editor's strip and the input's strip side by side; a click on the
input strip's "Outputs" group opens its routing buttons; its M and Mono
buttons switch and switch back. The mixer is left in a screenshot beside
the scenario's results.

usage: mixer.py BREVANE_BINARY OUTPUT_DIR
"""

import os

import brevsession as bs

KNOWN_FAULTS = {}


class Mixer(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "mixer", KNOWN_FAULTS)
        self.tone = os.path.join(self.work, "tone.wav")
        bs.run("sox", "-n", "-r", "48000", "-c", "2", "-b", "16", self.tone, "synth", "2", "sine", "440", "vol", "0.5")

    def add_input(self):
        plus = self.app.wait_node("the documents list's + button", "push button", "+", within=self.project)
        self.app._listen_for_popups()
        self.app._popups.clear()
        self.app.click(plus)
        item = bs.wait_for("the New Audio Input entry", lambda: self.app.find(
            "menu item", "New Audio Input", within=self.app._popup()) if self.app._popup() is not None else None, 10)
        self.app.click(item)
        # A new input comes muted, and says so.
        alert = self.app.alert(10)
        self.app.click(self.app.wait_node("the OK button", "push button", "OK", within=alert))
        bs.wait_for("the alert to close", lambda: not any(w.roleName == "alert" for w in self.app.frames()), 5)

    def show_mixer(self):
        self.app.click(self.app.wait_node("the Mixer button", None, "Mixer", within=self.project))
        for label in ("AudioEditor", "AudioInput - 1"):
            self.app.wait_node(f"the strip {label!r}", "label", label, within=self.project)

    def nearest(self, name, x):
        """The outline group of that name closest to x (the strip's)."""
        groups = self.app.find_all(within=self.project, name=name)
        if not groups:
            raise bs.StepFailed(f"no {name} group")
        return min(groups, key=lambda g: abs(bs.App.centre(g)[0] - x))

    def open_outputs(self):
        label = self.app.wait_node("the input strip", "label", "AudioInput - 1", within=self.project)
        x = bs.App.centre(label)[0]
        outputs_y = bs.App.centre(self.nearest("Outputs", x))[1]
        self.app.click(self.nearest("Outputs", x))
        # The routing buttons open between the groups, and the outline,
        # standing at the strip's foot, grows upwards.
        bs.wait_for("the Outputs group to rise over the routing view",
                    lambda: bs.App.centre(self.nearest("Outputs", x))[1] < outputs_y - 60, 5)
        self.app.screenshot(os.path.join(self.out, "mixer-window.png"))

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        # The whole screen, so that the strips stand at their full height.
        if not r.step("start", lambda: setattr(self, "project", self.app.start_untitled((1600, 1000)))):
            return
        if not r.step("open-file", lambda: self.app.open_audio_file(self.tone, "tone")):
            return
        if not r.step("add-input", self.add_input):
            return
        if not r.step("show-mixer", self.show_mixer):
            return
        r.step("open-outputs", self.open_outputs)
        r.step("strip-mute-and-mono", self.mute_and_mono)

    def mute_and_mono(self):
        """The input strip's own M and Mono buttons switch the input's mute
        and mono, each click showing on the button."""
        label = self.app.wait_node("the input strip", "label", "AudioInput - 1", within=self.project)
        x = bs.App.centre(label)[0]
        checked = self.app.atspi.STATE_CHECKED
        for name in ("M", "Mono"):
            button = self.nearest(name, x)
            was = button.getState().contains(checked)
            self.app.click(button)
            bs.wait_for(f"the strip's {name} button to change", lambda b=button: b.getState().contains(checked) != was, 5)
            self.app.click(button)
            bs.wait_for(f"the strip's {name} button back", lambda b=button: b.getState().contains(checked) == was, 5)


if __name__ == "__main__":
    bs.main(Mixer)
