"""The CD layout's burn command in the real program: on the saved project,
"Audio CD", then Burn > "Burn AudioCD..." shows the burn dialog in its
no-writer state (no CD writer here; screenshot kept); Cancel closes it and
the program runs on.

usage: cdburn.py BREVANE_BINARY OUTPUT_DIR PROJECT_MAKER
"""

import os

import brevsession as bs
import cdlayoutdisc

KNOWN_FAULTS = {}


class CDBurn(cdlayoutdisc.CDLayoutDisc):
    def __init__(self, binary, out, maker):
        super().__init__(binary, out, "cdburn", KNOWN_FAULTS, maker)

    def dialog(self):
        return self.app.window(title="Burn Audio CD", timeout=30)

    def open_dialog(self):
        self.app.menu("Burn", "Burn AudioCD...", role="push button")
        dialog = self.dialog()
        self.app.wait_node("the no-writer status", "label", "No CD-Writer devices found.", within=dialog,
                           description="Status", timeout=15)
        burn = self.app.wait_node("the Burn button", "push button", "Burn", within=dialog)
        if burn.getState().contains(self.app.atspi.STATE_ENABLED):
            raise bs.StepFailed("the Burn button is enabled with no writer")
        self.app.screenshot(os.path.join(self.out, "cdburn-dialog.png"))

    def cancel(self):
        dialog = self.dialog()
        self.app.click(self.app.wait_node("the Cancel button", "push button", "Cancel", within=dialog))
        bs.wait_for("the burn dialog to close", lambda: not any(w.name == "Burn Audio CD" for w in self.app.frames()), 10)
        self.app.window(title="Disc")

    def run(self):
        if not self.opening_steps():
            return
        r = self.results
        if r.step("burn-dialog", self.open_dialog):
            r.step("cancel", self.cancel)
        r.step("still-running", self.still_running)


if __name__ == "__main__":
    cdlayoutdisc.main(CDBurn)
