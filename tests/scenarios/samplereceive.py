"""The documents pane's sample-dump receive as a person reaches it: the
pane's "+" menu offers "Receive MIDI Sample Dump...", which opens the
receive dialog with its Receive and Cancel buttons (left in a screenshot
beside the scenario's results); Cancel closes it and the documents list
gets no audio file.

usage: samplereceive.py BREVANE_BINARY OUTPUT_DIR
"""

import os

import brevsession as bs

KNOWN_FAULTS = {}
TITLE = "MIDI Sample Dump: Receive"


class SampleReceive(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "samplereceive", KNOWN_FAULTS)

    def dialog(self):
        return next((w for w in self.app.frames() if w.name == TITLE), None)

    def open_dialog(self):
        self.app.menu("+", "Receive MIDI Sample Dump...", within=self.project, role="push button")
        self.window = bs.wait_for("the receive dialog", self.dialog, 10)
        for name in ("Receive", "Cancel"):
            self.app.wait_node(f"the button {name!r}", "push button", name, within=self.window)
        self.app.screenshot(os.path.join(self.out, "sample-receive-dialog.png"))

    def cancel(self):
        self.app.click(self.app.wait_node("the Cancel button", "push button", "Cancel", within=self.window))
        bs.wait_for("the receive dialog to close", lambda: self.dialog() is None, 10)
        # Nothing was received: no file joins the documents list.
        if self.app.find(within=self.project, contains="MIDI SDS") is not None:
            raise bs.StepFailed("a file was added after Cancel")
        self.app.wait_node("the documents list's + button", "push button", "+", within=self.project)

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: setattr(self, "project", self.app.start_untitled())):
            return
        if not r.step("open-receive-dialog", self.open_dialog):
            return
        r.step("cancel-adds-nothing", self.cancel)


if __name__ == "__main__":
    bs.main(SampleReceive)
