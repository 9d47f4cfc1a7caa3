"""The project's recorder windows as a person opens them: the new project's
"Input Recorder" button shows the input-output recorder window with its
record, new-file and next-file buttons and its input menus, and the button
turns on; the View menu then offers "Hide Input Recorder", which hides the
window and turns the button off; "Show Output Recorder" shows the output
recorder's window. The input recorder window is left in a screenshot beside
the scenario's results.

usage: recorders.py BREVANE_BINARY OUTPUT_DIR
"""

import os
import subprocess

import brevsession as bs

KNOWN_FAULTS = {}


class Recorders(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "recorders", KNOWN_FAULTS)

    def recorder_window(self, title):
        return next((w for w in self.app.frames() if w.name == title), None)

    def show_input_recorder(self):
        button = self.app.wait_node("the Input Recorder button", None, "Input Recorder", within=self.project)
        self.app.click(button)
        self.window = bs.wait_for("the input recorder window", lambda: self.recorder_window("Input Recorder"), 10)
        for name in ("Record", "New File", "Next File", "Play", "Stop"):
            self.app.wait_node(f"the button {name!r}", None, name, within=self.window)
        checked = self.app.atspi.STATE_CHECKED
        bs.wait_for("the Input Recorder button to turn on", lambda: button.getState().contains(checked), 5)
        self.app.screenshot(os.path.join(self.out, "input-recorder-window.png"))

    def hide_from_menu(self):
        # The floating window opens over the project window's menu bar: it
        # is moved aside, as a person would.
        for wid in subprocess.run(["xdotool", "search", "--name", "^Input Recorder$"], capture_output=True,
                                  text=True).stdout.split():
            bs.run("xdotool", "windowmove", "--sync", wid, "700", "640")
        self.app.menu("View", "Hide Input Recorder")
        bs.wait_for("the input recorder window to hide", lambda: self.recorder_window("Input Recorder") is None, 10)
        button = self.app.wait_node("the Input Recorder button", None, "Input Recorder", within=self.project)
        checked = self.app.atspi.STATE_CHECKED
        bs.wait_for("the Input Recorder button to turn off", lambda: not button.getState().contains(checked), 5)

    def show_output_recorder(self):
        self.app.menu("View", "Show Output Recorder")
        bs.wait_for("the output recorder window", lambda: self.recorder_window("Output Recorder"), 10)

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: setattr(self, "project", self.app.start_untitled())):
            return
        if not r.step("show-input-recorder", self.show_input_recorder):
            return
        r.step("hide-from-menu", self.hide_from_menu)
        r.step("show-output-recorder", self.show_output_recorder)


if __name__ == "__main__":
    bs.main(Recorders)
