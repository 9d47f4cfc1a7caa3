"""A built-in effect's panel as a person opens it: Plug-ins > Instruments >
its maker > MDA JX10 opens the instrument's window; "Gainer/Phase Inverter"
chosen in a send slot's menu opens the gainer's panel in the slot's editor
window, with its Reset, link and process buttons, its phase buttons and its
meter strip; the process buttons answer a click. The window is left in a
screenshot beside the scenario's results.

usage: effectpanel.py BREVANE_BINARY OUTPUT_DIR
"""

import os

import brevsession as bs

KNOWN_FAULTS = {}


class EffectPanel(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "effectpanel", KNOWN_FAULTS)

    def open_instrument(self):
        self.app.menu("Plug-ins", "Instruments", "David Robillard", "MDA JX10")
        self.doc = bs.wait_for("the instrument's window", lambda: next(
            (w for w in self.app.frames() if "JX10" in w.name and not w.name.endswith(" Editor")), None), 20)

    def open_gainer(self):
        chooses = self.app.find_all("push button", within=self.doc, name="Choose Effect")
        if len(chooses) < 2:
            raise bs.StepFailed(f"{len(chooses)} choose-effect buttons in the instrument window")
        send = chooses[1]
        self.app.menu("Choose Effect", "Gainer/Phase Inverter", within=send.parent)
        self.panel = bs.wait_for("the gainer's editor window", lambda: next(
            (w for w in self.app.frames() if "Gainer" in w.name), None), 10)
        for name in ("Reset", "Link", "Process Left Channel", "Process Right Channel", "Invert Left Phase",
                     "Invert Right Phase", "Invert Left Channel Phase", "Invert Right Channel Phase"):
            self.app.wait_node(f"the button {name!r}", None, name, within=self.panel)
        for name in ("Peak Hold", "Left Peak Hold", "Right Peak Hold", "Left Peak", "Right RMS", "Left Gain"):
            self.app.wait_node(f"the meter strip's {name!r}", None, name, within=self.panel)
        self.app.screenshot(os.path.join(self.out, "effect-panel-gainer.png"))

    def process_buttons(self):
        left = self.app.wait_node("the left process button", None, "Process Left Channel", within=self.panel)
        checked = self.app.atspi.STATE_CHECKED
        if not left.getState().contains(checked):
            raise bs.StepFailed("a new gainer does not process the left channel")
        self.app.click(left)
        bs.wait_for("the left process button to go dark", lambda: not left.getState().contains(checked), 5)

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: self.app.start_untitled()):
            return
        if not r.step("open-instrument", self.open_instrument):
            return
        if not r.step("open-gainer", self.open_gainer):
            return
        r.step("process-buttons", self.process_buttons)


if __name__ == "__main__":
    bs.main(EffectPanel)
