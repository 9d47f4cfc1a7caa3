"""Only a change to what a project saves marks it: a preference set with OK
on the untitled project, then quit, asks nothing; a WAV opened, the project
saved with Ctrl+S and the file's tab closed with its close button leaves the
title without its "*", and the quit asks nothing. Export Selection As... is
disabled until something is selected, as Edit > Unselect is.

usage: unchangedquit.py BREVANE_BINARY OUTPUT_DIR
"""

import os
import time

import brevsession as bs

KNOWN_FAULTS = {}


class UnchangedQuit(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "unchangedquit", KNOWN_FAULTS)
        self.tone = os.path.join(self.work, "tone.wav")
        self.package = os.path.join(self.work, "Kept.brevproject")
        bs.run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", self.tone, "synth", "1", "sine", "440")

    def alerts(self):
        return [w for w in self.app.frames() if w.roleName == "alert"]

    def set_preference(self, box_name):
        """Settings > Preferences..., the General page's box clicked, OK."""
        self.app.menu("Settings", "Preferences...")
        dialog = self.app.window(title="Preferences", timeout=10)
        self.app.click(self.app.wait_node(f"the box {box_name!r}", "check box", box_name, within=dialog))
        self.app.click(self.app.wait_node("the OK button", "push button", "OK", within=dialog))
        bs.wait_for("the preferences to close", lambda: not any(w.name == "Preferences" for w in self.app.frames()))

    def quit_asks_nothing(self):
        self.app.menu("File", "Quit")
        end = time.monotonic() + 20
        while self.app.running() and time.monotonic() < end:
            asked = self.alerts()
            if asked:
                text = " / ".join(self.app.texts(asked[0]))
                self.app.screenshot(os.path.join(self.out, "unchangedquit-asked.png"))
                raise bs.StepFailed(f"the quit asks: {text!r}")
            time.sleep(bs.POLL)
        if self.app.running():
            raise bs.StepFailed("brevane is still running 20 s after Quit")

    def menu_item_enabled(self, button, item):
        """Whether the item of the editor's button menu shows enabled; the menu is closed again."""
        self.app._listen_for_popups()
        self.app._popups.clear()
        self.app.click(self.app.wait_node(f"the {button} button", "push button", button))
        popup = bs.wait_for(f"the {button} menu", self.app._popup, 5)
        node = self.app.wait_node(f"the item {item!r}", "menu item", item, within=popup)
        enabled = node.getState().contains(self.app.atspi.STATE_ENABLED)
        self.app.key("Escape")
        bs.wait_for("the menu to close", lambda: self.app._popup() is None, 5)
        return enabled

    def run(self):
        self.desktop.start()
        r = self.results

        def preference_then_quit():
            self.app = bs.App(self.binary, self.desktop)
            self.app.start_untitled()
            self.set_preference("Warn when an input is muted")
            self.app.window(title="Untitled", timeout=5)
            self.quit_asks_nothing()
        if not r.step("untitled-preference-then-quit", preference_then_quit):
            return

        self.app = bs.App(self.binary, self.desktop)
        if not r.step("start", lambda: self.app.start_untitled()):
            return

        def open_and_save():
            self.app.open_audio_file(self.tone, "tone")
            self.app.key("ctrl+s")
            self.app.choose_file(self.package)
            bs.wait_for("the project package", lambda: os.path.isdir(self.package), 15)
            self.app.window(title="Kept", timeout=15)
        if not r.step("open-and-save", open_and_save):
            return

        def selection_commands():
            shown = (self.menu_item_enabled("Export", "Export Selection As..."),
                     self.menu_item_enabled("Edit", "Unselect"))
            if shown != (False, False):
                raise bs.StepFailed(f"with nothing selected (Export Selection As..., Unselect) enabled: {shown}")
            self.app.menu("Edit", "Select All", role="push button")
            if not self.menu_item_enabled("Export", "Export Selection As..."):
                raise bs.StepFailed("Export Selection As... is disabled with all selected")
            if not self.menu_item_enabled("Edit", "Unselect"):
                raise bs.StepFailed("Unselect is disabled with a selection")
            self.app.window(title="Kept", timeout=5)
        r.step("selection-commands", selection_commands)

        def close_the_tab():
            tab = self.app.wait_node("the tone tab", "check box", "tone")
            x, y = tab.position
            _, h = tab.size
            # The close button shows while the pointer is over the tab, at its left end.
            bs.run("xdotool", "mousemove", "--sync", str(x + 12), str(y + h // 2))
            close = self.app.wait_node("the tab's close button", "push button", "\u00d7", timeout=5)
            self.app.click(close)
            bs.wait_for("the tab to close", lambda: self.app.find("check box", "tone") is None, 10)
            self.app.screenshot(os.path.join(self.out, "unchangedquit-tab-closed.png"))
            titles = [w.name for w in self.app.frames() if w.roleName == "frame"]
            if "Kept" not in titles:
                raise bs.StepFailed(f"the windows after the close are {titles}")
        if not r.step("close-the-tab", close_the_tab):
            return
        r.step("saved-project-quit", self.quit_asks_nothing)


if __name__ == "__main__":
    bs.main(UnchangedQuit)
