"""A project package whose archive cannot be read, opened with File > Open...
over an open project: the open project is closed, an alert says why the
package was refused, and the program keeps running while the closed
project's window and views are freed. Done a few times over, then a good
package opens over the untitled project that follows.

usage: refusedpackage.py BREVANE_BINARY OUTPUT_DIR
"""

import os

import brevsession as bs
from projects import CLOSE_QUESTION, Projects

ROUNDS = 3


class RefusedPackage(Projects):
    """The projects scenario's packages, questions and File > Open..."""

    def __init__(self, binary, out):
        bs.Scenario.__init__(self, binary, out, "refusedpackage", {})
        self.tones = {}
        self.wav = os.path.join(self.work, "tone.wav")
        bs.run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", self.wav, "synth", "0.2", "sine", "440")

    def running(self):
        if not self.app.running():
            raise bs.StepFailed(f"brevane ended with status {self.app.proc.returncode}")

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: self.app.start_untitled()):
            return

        def saved_projects():
            self.open_path(self.wav)
            self.app.wait_node("the tone tab", "check box", "tone", timeout=20)
            self.app.key("ctrl+s")
            self.app.choose_file(self.package("good"))
            self.app.window(title="good", timeout=15)
            self.app.menu("File", "Save As...")
            self.app.choose_file(self.package("broken"))
            self.app.window(title="broken", timeout=15)
            with open(os.path.join(self.package("broken"), "MetaData.plist"), "wb") as f:
                f.write(b"this is no property list \x00\xff" * 8)
        if not r.step("saved-projects", saved_projects):
            return

        def refused_over(opened):
            self.open_path(self.package("broken"))
            asked = self.answer("OK")
            if CLOSE_QUESTION not in asked:
                raise bs.StepFailed(f"the first question is {asked!r}")
            alert = self.app.alert(20)
            text = " / ".join(self.app.texts(alert))
            if "could not be opened" not in text:
                raise bs.StepFailed(f"the alert says {text!r}")
            self.app.click(self.app.find("push button", "OK", within=alert))
            bs.wait_for("the alert to close", lambda: alert not in self.alerts(), 5)
            # The closed project's window goes once its events are over.
            bs.wait_for(f"the {opened} window to go", lambda: not any(w.name == opened for w in self.app.frames()), 10)
            self.running()
            # No project is left: New Project asks nothing.
            self.app.menu("File", "New Project")
            self.app.window(title="Untitled", timeout=15)
            self.running()

        for k in range(ROUNDS):
            if not r.step(f"refused-over-a-project-{k + 1}", lambda: refused_over("broken" if k == 0 else "good")):
                return

            def good_over_untitled():
                self.open_path(self.package("good"))
                if CLOSE_QUESTION not in self.answer("OK"):
                    raise bs.StepFailed("no close question")
                self.app.window(title="good", timeout=20)
                self.app.wait_node("the tone tab", "check box", "tone", timeout=20)
                self.running()
            if not r.step(f"good-over-untitled-{k + 1}", good_over_untitled):
                return


if __name__ == "__main__":
    bs.main(RefusedPackage)
