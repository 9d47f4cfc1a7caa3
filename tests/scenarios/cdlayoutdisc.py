"""What the CD-layout scenarios share: the saved project with a three-region
layout (or another, by its title and maker) made by the CD GUI tests'
disabled makers, opened in the real program sized to the screen, with its
"Audio CD" button clicked."""

import os
import subprocess

import brevsession as bs


class CDLayoutDisc(bs.Scenario):
    # The project's title and the maker's test that makes it.
    title = "Disc"
    making = "CDLayoutScenarioProject.*"

    def __init__(self, binary, out, name, known_faults, maker):
        super().__init__(binary, out, name, known_faults)
        self.package = os.path.join(self.work, self.title + ".brevproject")
        env = dict(os.environ, BREV_CDLAYOUT_SCENARIO_PACKAGE=self.package, BREV_CDLAYOUT_SCENARIO_SOUNDS=self.work,
                   QT_QPA_PLATFORM="offscreen")
        subprocess.run([maker, "--gtest_also_run_disabled_tests", "--gtest_filter=" + self.making],
                       env=env, check=True, capture_output=True)

    def start(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        self.app.start_untitled()

    def open_project(self):
        self.app.menu("File", "Open...")
        self.app.window(title="Open")
        self.app.choose_file(self.package)
        # The untitled project is closed first: its question, OK.
        alert = self.app.alert(10)
        self.app.click(self.app.wait_node("the OK button", "push button", "OK", within=alert))
        self.app.window(title=self.title, timeout=30)
        bs.run("xdotool", "search", "--name", self.title, "windowmove", "0", "0", "windowsize", "1600", "1000")

    def show_layout(self):
        self.app.click(self.app.wait_node("the Audio CD button", None, "Audio CD", timeout=10))
        table = self.app.wait_node("the CD-Tracks table", "table", "CD-Tracks", timeout=10)
        bs.wait_for("the CD-track table's three rows", lambda: len(
            [n for n in self.app.find_all("table cell", within=table) if n.name in ("001", "002", "003")]) == 3, 10)

    def still_running(self):
        if not self.app.running():
            raise bs.StepFailed(f"brevane ended with status {self.app.proc.returncode}")

    def opening_steps(self):
        r = self.results
        return (r.step("start", self.start) and r.step("open-project", self.open_project)
                and r.step("audio-cd", self.show_layout))


def main(scenario_class):
    import sys
    maker = sys.argv.pop(3) if len(sys.argv) > 3 else None
    if not maker:
        sys.exit(f"usage: {os.path.basename(sys.argv[0])} BREVANE_BINARY OUTPUT_DIR PROJECT_MAKER")
    bs.main(lambda binary, out: scenario_class(binary, out, maker))
