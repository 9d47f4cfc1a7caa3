"""Two copies of the program on one home, one project: copy A saves tone as
shared.brevproject; copy B opens it and is told it is open in another copy
(the alert's screenshot is kept), and opens a copy; A adds second and saves;
B adds third and saves, which asks where; A adds fourth and saves. At the
end every item of both copies is in a package its window names, and the
shared package's "AudioFiles" holds only what its archive lists (read with
Python's plistlib). Then the shared package is changed behind A's back: A's
save asks, and Cancel leaves it as it was.

usage: sharedproject.py BREVANE_BINARY OUTPUT_DIR
"""

import os
import re
import subprocess
import sys

import brevsession as bs

KNOWN_FAULTS = {}

LIST_ARCHIVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "project", "list_archive_files.py")
CLOSE_QUESTION = "It is necessary to close the current project before to open another one."


class Copy(bs.App):
    """One of the two running programs: its accessible tree is the one of
    its own process."""

    def root(self):
        if self.proc is None:
            return None
        for app in self.atspi.Registry.getDesktop(0):
            try:
                if app is not None and app.name.lower() == self.name.lower() and \
                        app.get_process_id() == self.proc.pid:
                    return app
            except Exception:  # an application that went away while being read
                continue
        return None

    def focus(self, title):
        """Raises and activates the copy's window (edited or not), so keys
        and clicks reach it."""
        ids = bs.run("xdotool", "search", "--all", "--pid", str(self.proc.pid), "--name",
                     f"^{re.escape(title)}\\*?$").split()
        if not ids:
            raise bs.StepFailed(f"no window {title!r} of process {self.proc.pid}")
        bs.run("xdotool", "windowactivate", "--sync", ids[-1])
        bs.wait_for(f"the window {title!r} to be active",
                    lambda: bs.run("xdotool", "getactivewindow").strip() in ids, 5)

    def alerts(self):
        return [w for w in self.frames() if w.roleName == "alert"]

    def answer(self, button, shot=None):
        """The alert shown now: its text, after pressing the button."""
        alert = self.alert(15)
        text = " / ".join(self.texts(alert))
        if shot:
            self.screenshot(shot)
        self.click(self.wait_node(f"the {button} button", "push button", button, within=alert))
        bs.wait_for(f"the alert to close after {button}", lambda: alert not in self.alerts(), 5)
        return text


def archived(package):
    out = subprocess.run([sys.executable, LIST_ARCHIVE, os.path.join(package, "MetaData.plist")],
                         check=True, capture_output=True, text=True).stdout
    return {line[:-4] for line in out.split() if line.endswith(".caf")}


def audio_files(package):
    return {n[:-4] for n in os.listdir(os.path.join(package, "AudioFiles")) if n.endswith(".caf")}


class SharedProject(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "sharedproject", KNOWN_FAULTS)
        self.sounds = {}
        for i, name in enumerate(("tone", "second", "third", "fourth")):
            self.sounds[name] = os.path.join(self.work, name + ".wav")
            bs.run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", self.sounds[name], "synth", "0.5", "sine",
                   str(220 * (i + 1)))
        self.shared = os.path.join(self.work, "shared.brevproject")
        self.bside = os.path.join(self.work, "bside.brevproject")
        self.titles = {}

    def add_and_save(self, copy, title, sound):
        """The copy opens the sound into its project and presses Ctrl+S."""
        copy.focus(title)
        copy.open_audio_file(self.sounds[sound], sound)
        copy.focus(title)
        copy.key("ctrl+s")

    def run(self):
        self.desktop.start()
        a = Copy(self.binary, self.desktop)
        b = Copy(self.binary, self.desktop)
        self.app = a
        r = self.results
        if not r.step("start-both", lambda: (a.start_untitled((1000, 800)), b.start_untitled())):
            return
        b.focus("Untitled")
        bs.run("xdotool", "search", "--all", "--pid", str(b.proc.pid), "--name", "^Untitled$", "windowmove", "600",
               "0", "windowsize", "1000", "800")

        def a_saves_tone():
            a.focus("Untitled")
            a.open_audio_file(self.sounds["tone"], "tone")
            a.key("ctrl+s")
            a.choose_file(self.shared)
            a.window(title="shared", timeout=20)
            bs.wait_for("tone in the shared package", lambda: archived(self.shared) == {"tone"}, 15)
        if not r.step("a-saves-tone", a_saves_tone):
            return

        def b_opens_shared():
            b.focus("Untitled")
            b.menu("File", "Open...")
            b.window(title="Open")
            b.choose_file(self.shared)
            shot = os.path.join(self.out, "sharedproject-open-elsewhere.png")
            text = b.answer("Open a Copy", shot)
            if "is open in another copy of Brevane" not in text:
                raise bs.StepFailed(f"the first question is {text!r}")
            if CLOSE_QUESTION not in b.answer("OK"):
                raise bs.StepFailed("the close question did not follow")
            b.window(title="shared copy", timeout=20)
        if not r.step("b-is-told-and-opens-a-copy", b_opens_shared):
            return

        def a_saves_second():
            self.add_and_save(a, "shared", "second")
            bs.wait_for("second in the shared package", lambda: archived(self.shared) == {"tone", "second"}, 15)
            if a.alerts():
                raise bs.StepFailed(f"A was asked {[' / '.join(a.texts(x)) for x in a.alerts()]}")
        if not r.step("a-saves-second", a_saves_second):
            return

        def b_saves_third():
            self.add_and_save(b, "shared copy", "third")
            # The copy was never saved: Save asks where.
            b.choose_file(self.bside)
            b.window(title="bside", timeout=20)
            bs.wait_for("B's package", lambda: os.path.isdir(self.bside) and archived(self.bside) == {"tone", "third"},
                        15)
        if not r.step("b-saves-third-elsewhere", b_saves_third):
            return

        def a_saves_fourth():
            self.add_and_save(a, "shared", "fourth")
            bs.wait_for("fourth in the shared package",
                        lambda: archived(self.shared) == {"tone", "second", "fourth"}, 15)
        if not r.step("a-saves-fourth", a_saves_fourth):
            return

        def every_item_kept():
            got = {"A": archived(self.shared), "B": archived(self.bside)}
            want = {"A": {"tone", "second", "fourth"}, "B": {"tone", "third"}}
            if got != want:
                raise bs.StepFailed(f"the packages list {got}, the copies hold {want}")
            for package in (self.shared, self.bside):
                if audio_files(package) != archived(package):
                    raise bs.StepFailed(f"{package} holds {audio_files(package)}, lists {archived(package)}")
        r.step("every-item-of-both-copies-kept", every_item_kept)

        def changed_behind_a():
            meta = os.path.join(self.shared, "MetaData.plist")
            os.utime(meta)
            before = os.stat(meta)
            a.focus("shared")
            a.open_audio_file(self.sounds["third"], "third")
            a.focus("shared")
            a.key("ctrl+s")
            shot = os.path.join(self.out, "sharedproject-changed-on-disk.png")
            text = a.answer("Cancel", shot)
            if "changed on disk" not in text:
                raise bs.StepFailed(f"A was asked {text!r}")
            after = os.stat(meta)
            if (after.st_ino, after.st_mtime_ns) != (before.st_ino, before.st_mtime_ns):
                raise bs.StepFailed("Cancel wrote the package")
        r.step("a-save-over-a-changed-package-asks", changed_behind_a)
        r.step("both-still-running", lambda: None if a.running() and b.running() else (_ for _ in ()).throw(
            bs.StepFailed("a copy ended")))


if __name__ == "__main__":
    bs.main(SharedProject)
