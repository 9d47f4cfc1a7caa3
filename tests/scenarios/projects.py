"""Projects replacing each other: a second saved project opened while one is
open, with and without changes (the close question once; Don't Save or
Save; the other project's title and file tab after), and New Project while
a saved project with a file is open (its own question, OK to close; an
Untitled window).
The first start's window covers most of the screen; Export As WAVE... in
the editor of a project opened over another writes a file soxi reads.

usage: projects.py BREVANE_BINARY OUTPUT_DIR
"""

import os

import brevsession as bs

KNOWN_FAULTS = {}

CLOSE_QUESTION = "It is necessary to close the current project before to open another one."
NEW_QUESTION = "It is necessary to close the current project before to create a new one."


class Projects(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "projects", KNOWN_FAULTS)
        self.tones = {}
        self.exported = os.path.join(self.work, "exported.wav")
        for name, freq in (("low", 220),):
            self.tones[name] = os.path.join(self.work, name + ".wav")
            bs.run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", self.tones[name], "synth", "1", "sine", str(freq))

    def package(self, name):
        return os.path.join(self.work, name + ".brevproject")

    def alerts(self):
        return [w for w in self.app.frames() if w.roleName == "alert"]

    def answer(self, button):
        """The alert shown now: its text, after pressing the button."""
        alert = self.app.alert(10)
        text = " / ".join(self.app.texts(alert))
        self.app.click(self.app.wait_node(f"the {button} button", "push button", button, within=alert))
        bs.wait_for(f"the alert to close after {button}", lambda: alert not in self.alerts(), 5)
        return text

    def open_path(self, path):
        self.app.menu("File", "Open...")
        self.app.window(title="Open")
        self.app.choose_file(path)

    def project_with(self, name, tone):
        """A saved project holding the tone, left open."""
        self.open_path(self.tones[tone])
        self.app.wait_node(f"the {tone} tab", "check box", tone)
        self.app.key("ctrl+s")
        self.app.choose_file(self.package(name))
        bs.wait_for("the project package", lambda: os.path.isdir(self.package(name)), 15)
        self.app.window(title=name, timeout=15)

    def replace_with(self, name, tone, dirty, save_answer=None):
        """Opens the other package; counts the questions on the way."""
        self.open_path(self.package(name))
        asked = [self.answer("OK")]
        if CLOSE_QUESTION not in asked[0]:
            raise bs.StepFailed(f"the first question is {asked[0]!r}")
        if dirty:
            asked.append(self.answer(save_answer))
        self.app.window(title=name, timeout=20)
        self.app.wait_node(f"the {tone} tab", "check box", tone)
        if self.alerts():
            raise bs.StepFailed(f"more questions: {[' / '.join(self.app.texts(a)) for a in self.alerts()]}")
        return asked

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: self.app.start_untitled()):
            return

        def window_fills_most_of_the_screen():
            # A first start (nothing stored) opens at most of the screen, so the tables show their rows.
            w = self.app.window(title="Untitled")
            width, height = self.desktop.size
            got = tuple(w.size)
            if got[0] < 0.85 * width or got[1] < 0.85 * height:
                raise bs.StepFailed(f"the window is {got[0]} x {got[1]} on a {width} x {height} screen")
            # All of it on the screen, below its title bar.
            x, y = w.position
            if x < 0 or y <= 0 or x + got[0] > width or y + got[1] > height:
                raise bs.StepFailed(f"the window stands at {x}, {y} ({got[0]} x {got[1]}), off the screen")
            self.app.screenshot(os.path.join(self.out, "projects-first-start.png"))
        r.step("first-start-window-size", window_fills_most_of_the_screen)
        if not r.step("first-saved-project", lambda: self.project_with("first", "low")):
            return

        def clean_replace():
            # "first" saved again as "second", which is open and clean:
            # only the close question.
            self.app.menu("File", "Save As...")
            self.app.choose_file(self.package("second"))
            self.app.window(title="second", timeout=15)
            asked = self.replace_with("first", "low", dirty=False)
            if len(asked) != 1:
                raise bs.StepFailed(f"asked {asked}")
        if not r.step("open-another-clean", clean_replace):
            return

        def dirty_dont_save():
            self.app.key("ctrl+a")
            self.app.menu("Processing", "Fade In")
            self.app.window(title="first*", timeout=10)
            self.replace_with("second", "low", dirty=True, save_answer="Don't Save")
            self.app.window(title="second")
        if not r.step("open-another-dont-save", dirty_dont_save):
            return

        def dirty_save():
            before = os.path.getmtime(os.path.join(self.package("second"), "MetaData.plist"))
            self.app.key("ctrl+a")
            self.app.menu("Processing", "Fade In")
            self.app.window(title="second*", timeout=10)
            self.replace_with("first", "low", dirty=True, save_answer="Save")
            after = os.path.getmtime(os.path.join(self.package("second"), "MetaData.plist"))
            if after <= before:
                raise bs.StepFailed("Save did not write the project left")
        if not r.step("open-another-save", dirty_save):
            return

        def export_in_the_opened_window():
            # The editor of a project opened over another still reaches its save panel.
            self.app.menu("Export", "Export As WAVE...")
            self.app.choose_file(self.exported)
            bs.wait_for("the exported file", lambda: os.path.exists(self.exported), 15)
            bs.wait_for("the export panel to close", lambda: not any(w.roleName == "dialog" for w in self.app.frames()), 15)
            got = (bs.run("soxi", "-t", self.exported).strip(), int(bs.run("soxi", "-c", self.exported)),
                   int(bs.run("soxi", "-r", self.exported)), int(bs.run("soxi", "-s", self.exported)))
            if got != ("wav", 2, 44100, 44100):
                raise bs.StepFailed(f"soxi reads (type, channels, rate, samples) {got}")
        r.step("export-wave-after-opening-a-project", export_in_the_opened_window)

        def new_over_saved():
            self.app.menu("File", "New Project")
            asked = self.answer("OK")
            if NEW_QUESTION not in asked:
                raise bs.StepFailed(f"New Project asks {asked!r}")
            self.app.window(title="Untitled", timeout=20)
            if self.app.find("check box", "low") is not None:
                raise bs.StepFailed("the new project shows the old project's file tab")
        r.step("new-project-over-a-saved-one", new_over_saved)
        r.step("still-running", lambda: None if self.app.running() else (_ for _ in ()).throw(
            bs.StepFailed(f"brevane ended with status {self.app.proc.returncode}")))


if __name__ == "__main__":
    bs.main(Projects)
