"""Two copies of the program on one home, each changing a different
preference in Settings > Preferences... with OK, quitting in turn: the
settings file, read by plistlib, holds both changes.

usage: twocopies.py BREVANE_BINARY OUTPUT_DIR
"""

import os
import plistlib
import time

import brevsession as bs

KNOWN_FAULTS = {}

UPDATES = ("Check for updates at start-up", "kXFrameworkManagerDefaultAppCheckForUpdtates")
MUTED = ("Warn when an input is muted", "kXFrameworkManagerDefaultShowInputMuteWarning")


class Copy(bs.App):
    """One of the running copies: its accessible tree is the one of its process."""

    def root(self):
        for app in self.atspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == self.proc.pid:
                    return app
            except Exception:
                continue
        return None

    def to_front(self):
        """Its project window raised over the other copy's, as a click on it would."""
        ids = bs.run("xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid), "--name", "Untitled").split()
        if not ids:
            raise bs.StepFailed(f"no window of process {self.proc.pid}")
        bs.run("xdotool", "windowactivate", "--sync", ids[0])
        bs.wait_for("its window in front", lambda: bs.run("xdotool", "getactivewindow").strip() == ids[0], 5)


class TwoCopies(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "twocopies", KNOWN_FAULTS)

    def settings(self):
        path = os.path.join(os.environ["XDG_CONFIG_HOME"], "Brevane", "Brevane.plist")
        with open(path, "rb") as f:
            return plistlib.load(f)

    @staticmethod
    def untick(copy, box_name):
        """Settings > Preferences..., the box unticked, OK."""
        copy.to_front()
        copy.menu("Settings", "Preferences...")
        dialog = copy.window(title="Preferences", timeout=10)
        box = copy.wait_node(f"the box {box_name!r}", "check box", box_name, within=dialog)
        if not box.getState().contains(copy.atspi.STATE_CHECKED):
            raise bs.StepFailed(f"{box_name!r} is not ticked to begin with")
        copy.click(box)
        bs.wait_for(f"{box_name!r} unticked", lambda: not box.getState().contains(copy.atspi.STATE_CHECKED), 5)
        copy.click(copy.wait_node("the OK button", "push button", "OK", within=dialog))
        bs.wait_for("the preferences to close", lambda: not any(w.name == "Preferences" for w in copy.frames()))

    @staticmethod
    def quit(copy):
        """File > Quit; a question about the untitled project is not this scenario's and is answered Don't Save."""
        copy.to_front()
        copy.menu("File", "Quit")
        end = time.monotonic() + 20
        while copy.running() and time.monotonic() < end:
            alert = next((w for w in copy.frames() if w.roleName == "alert"), None)
            button = copy.find("push button", "Don't Save", within=alert) if alert is not None else None
            if button is not None:
                copy.click(button)
            time.sleep(bs.POLL)
        copy.wait_exit(5)

    def run(self):
        self.desktop.start()
        r = self.results
        self.a = Copy(self.binary, self.desktop)
        self.b = self.app = Copy(self.binary, self.desktop)

        def both_running():
            self.a.start_untitled()
            self.b.start()
            bs.wait_for("the second copy's window", lambda: any(w.name == "Untitled" for w in self.b.frames()), 30)
        if not r.step("both-running", both_running):
            return
        if not r.step("a-unticks-updates", lambda: self.untick(self.a, UPDATES[0])):
            return
        if not r.step("b-unticks-muted-warning", lambda: self.untick(self.b, MUTED[0])):
            return
        if not r.step("a-quits", lambda: self.quit(self.a)):
            return
        if not r.step("b-quits", lambda: self.quit(self.b)):
            return

        def both_kept():
            d = self.settings()
            got = {key: d.get(key) for _, key in (UPDATES, MUTED)}
            if any(v is None or bool(v) for v in got.values()):
                raise bs.StepFailed(f"the settings file holds {got}")
        r.step("both-preferences-kept", both_kept)


if __name__ == "__main__":
    bs.main(TwoCopies)
