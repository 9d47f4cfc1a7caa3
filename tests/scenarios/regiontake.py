"""A sound designer's long take, with a screen reader walking the widgets
all the while: open a long high-rate stereo take from File > Open (and a
short mono file beside it); show the Regions tab; set markers and make
regions from drags at once after the open, until well after the take has
been read; save; start again on the saved project; zoom in so that the view
is left scrolled and make regions from drags there; a new project over the
take's window. The program must live through every step with no sanitizer
report, and the screen reader's walks must go on.

usage: regiontake.py BREVANE_BINARY OUTPUT_DIR

BREV_TAKE_SECONDS sets the take's length (a 20-minute take is about 690 MB);
BREV_TAKE_MARKERS the number of markers set; BREV_TAKE_REGION_SECONDS how
long after the open regions are made.
"""

import os
import subprocess
import sys
import time

import brevsession as bs

KNOWN_FAULTS = {}

RATE = 96000
# Ten minutes by default (345 MB); twenty as the sound designer brought runs
# well within the bound here, but leaves little room on a two-core machine.
SECONDS = int(os.environ.get("BREV_TAKE_SECONDS", "600"))
MARKERS = int(os.environ.get("BREV_TAKE_MARKERS", "40"))
# Regions are made until this long after the open.
REGIONS_SECONDS = int(os.environ.get("BREV_TAKE_REGION_SECONDS", "20"))


class RegionTake(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "regiontake", KNOWN_FAULTS)
        self.take = os.path.join(self.work, "take.wav")
        self.short = os.path.join(self.work, "short.wav")
        self.project = os.path.join(self.work, "take.brevproject")
        self.walks_file = os.path.join(self.work, "walks.txt")
        self.reader = None
        self.views = {}
        bs.run("sox", "-n", "-r", str(RATE), "-c", "2", "-b", "24", self.take, "synth", str(SECONDS), "sine",
               "220-880", "vol", "0.5")
        bs.run("sox", "-n", "-r", "48000", "-c", "1", "-b", "16", self.short, "synth", "3", "sine", "440", "vol", "0.5")

    # -- the screen reader

    def start_reader(self):
        log = open(os.path.join(self.work, "screenreader.log"), "ab")
        self.reader = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "screenreader.py"),
                                        "brevane", self.walks_file], stdout=log, stderr=log,
                                       start_new_session=True, preexec_fn=bs._die_with_parent)
        self.desktop.procs.append(self.reader)

    def walks(self):
        try:
            with open(self.walks_file) as f:
                return int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            return 0

    def reader_walks_on(self, what):
        """The reader finishes another whole walk: the program answers it."""
        before = self.walks()
        bs.wait_for(f"the screen reader's walk after {what}", lambda: self.walks() > before, 60)

    def alive(self, what):
        if not self.app.running():
            raise bs.StepFailed(f"brevane ended ({self.app.proc.returncode}) {what}; see its log")

    # -- what the person sees and does

    def waveform(self):
        node = self.views.get((self.app.proc.pid, "waveform"))
        try:
            if node is not None and node.getState().contains(self.app.atspi.STATE_SHOWING):
                return node
        except Exception:
            pass
        node = self.app.wait_node("the waveform", None, "Waveform", timeout=30)
        self.views[(self.app.proc.pid, "waveform")] = node
        return node

    def drag(self, start, end):
        wave = self.waveform()
        (x, y), (w, h) = wave.position, wave.size
        self.app.drag(x + int(w * start), y + h // 2, x + int(w * end), y + h // 2)

    def editor_bar(self):
        """The editor's row of menu buttons (the Regions tab has a Commands
        button of its own, right of it)."""
        bar = self.views.get((self.app.proc.pid, "bar"))
        if bar is None:
            buttons = bs.wait_for("the editor's Commands button",
                                  lambda: self.app.find_all("push button", name="Commands"), 10)
            bar = min(buttons, key=lambda b: b.position[0]).parent
            self.views[(self.app.proc.pid, "bar")] = bar
        return bar

    def selected(self, start, end):
        """The selection is drawn inverted: grey in the middle of the span."""
        wave = self.waveform()
        (x, y), (w, h) = wave.position, wave.size
        shot = bs.pixels(self.app.screenshot(os.path.join(self.work, "selection.png")))
        col = shot[y + 2:y + h // 2, x + int(w * (start + end) / 2)].astype(int)
        return int((col.min(axis=1) > 120).sum()) > 4

    def region_from_drag(self, start, end):
        # A press on a marker's line moves the marker: the drag starts and
        # ends between two markers' lines, and is made again a little aside
        # where no selection shows.
        step = 0.95 / max(MARKERS, 1)
        for attempt in range(3):
            a, b = start + attempt * step / 3, end + attempt * step / 3
            self.drag(a, b)
            try:
                bs.wait_for("the selection shown", lambda: self.selected(a, b), 2)
                break
            except bs.StepFailed:
                if attempt == 2:
                    raise
        self.app.menu("Commands", "New Region From Selection", within=self.editor_bar())
        self.alive(f"after the region from {start:.2f}-{end:.2f}")

    def open_take(self):
        self.app.open_audio_file(self.short, "short")
        self.app.menu("File", "Open...")
        self.app.window(title="Open")
        self.app.choose_file(self.take)
        bs.wait_for("the Open dialog to close", lambda: not any(w.name == "Open" for w in self.app.frames()))
        self.app.wait_node("the take's tab", "check box", "take", timeout=30)
        self.opened = time.monotonic()

    def regions_tab(self):
        """The information pane beside the waveform, on its Regions tab (the
        strip scrolls to it when its tabs do not fit)."""
        if self.app.find(None, "Regions") is None:
            self.app.click(self.app.wait_node("the Info button", "push button", "Info"))
        tab = self.app.wait_node("the Regions tab", None, "Regions", timeout=20)
        for _ in range(6):
            side = self.app.find(None, "Scroll Tabs Left") or self.app.find(None, "Tabs Menu")
            if side is None or tab.position[0] + tab.size[0] <= side.position[0]:
                break
            self.app.click(self.app.wait_node("the scroll-right button", None, "Scroll Tabs Right"))
            time.sleep(0.4)
        self.app.click(tab)
        bs.wait_for("the Regions tab checked", lambda: tab.getState().contains(self.app.atspi.STATE_CHECKED), 5)
        self.views.clear()

    def markers(self):
        """A click on the waveform moves the playback position; the transport
        bar's Add Marker sets a marker there."""
        add = self.app.wait_node("the Add Marker button", "push button", "Add Marker")
        wave = self.waveform()
        (x, y), (w, h) = wave.position, wave.size
        for i in range(MARKERS):
            self.app.click_at(x + int(w * (0.02 + 0.95 * i / MARKERS)), y + h // 2)
            self.app.click(add)
            if i % 10 == 9:
                self.alive(f"after {i + 1} markers")

    def regions_while_the_take_is_read(self):
        """Regions from drags, one after the other, from the open on until
        the take's overview has long been read."""
        # Halfway between two markers' lines (see markers()).
        between = lambda k: 0.02 + 0.95 * (k + 0.5) / max(MARKERS, 1)
        spans = tuple((between(a), between(b)) for a, b in ((3, 9), (13, 20), (24, 32), (1, 37), (18, 22)))
        made = 0
        while made < 3 or time.monotonic() < self.opened + REGIONS_SECONDS:
            a, b = spans[made % len(spans)]
            self.region_from_drag(a, b)
            self.app.key("Escape")
            made += 1
        self.reader_walks_on(f"{made} regions")
        # The Regions tab's outline lists them, the first at its top.
        self.app.wait_node("the first region's row in the Regions tab", None, contains="Rgn - 1", timeout=10)
        self.app.screenshot(os.path.join(self.out, "regiontake-regions.png"))

    def save(self):
        self.app.key("ctrl+s")
        self.app.choose_file(self.project)
        bs.wait_for("the project package", lambda: os.path.isdir(self.project), 60)
        bs.wait_for("the save panel to close", lambda: not any(w.roleName == "dialog" for w in self.app.frames()), 60)
        self.alive("after the save")

    def quit(self, answer=None):
        self.app.menu("File", "Quit")
        if answer:
            alert = self.app.alert(20)
            self.app.click(self.app.wait_node(f"the {answer} button", "push button", answer, within=alert))
        rc = self.app.wait_exit(60)
        if rc != 0:
            raise bs.StepFailed(f"brevane exited with status {rc}")

    def reopen(self):
        self.app.start()
        self.app.window(title="take", timeout=60)
        self.app.wait_node("the take's tab", "check box", "take", timeout=30)
        self.app.click(self.app.wait_node("the take's tab", "check box", "take"))
        self.views.clear()
        self.waveform()

    def scrolled_regions(self):
        wave = self.waveform()
        (x, y), (w, h) = wave.position, wave.size
        # The wheel zooms in about the pointer: the view is left scrolled.
        bs.run("xdotool", "mousemove", "--sync", str(x + int(w * 0.7)), str(y + h // 2), "click", "--repeat", "12",
               "--delay", "30", "4")
        for a, b in ((0.2, 0.4), (0.5, 0.7), (0.1, 0.9)):
            self.region_from_drag(a, b)
            self.app.key("Escape")
        self.reader_walks_on("the regions on the scrolled view")
        self.app.screenshot(os.path.join(self.out, "regiontake-scrolled.png"))

    def answer(self, button):
        alert = self.app.alert(20)
        self.app.click(self.app.wait_node(f"the {button} button", "push button", button, within=alert))
        bs.wait_for(f"the alert to close after {button}",
                    lambda: alert not in [w for w in self.app.frames() if w.roleName == "alert"], 10)

    def new_project_over_the_take(self):
        """The take's window closes and a new one comes while the screen
        reader walks: the old window's views go with it."""
        self.app.menu("File", "New Project")
        self.answer("OK")
        self.answer("Don't Save")
        self.app.window(title="Untitled", timeout=60)
        self.alive("after the take's window closed")
        self.reader_walks_on("the new project's window")

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        self.start_reader()
        if not r.step("start", self.app.start_untitled):
            return
        if not r.step("reader-walks-the-window", self.reader_walks_on, "the start"):
            return
        for name, fn in (("open-the-take", self.open_take), ("the-regions-tab", self.regions_tab),
                         ("markers-at-once-after-the-open", self.markers),
                         ("regions-while-the-take-is-read", self.regions_while_the_take_is_read), ("save", self.save), ("quit", self.quit),
                         ("reopen-the-project", self.reopen), ("regions-on-a-scrolled-view", self.scrolled_regions),
                         ("new-project-over-the-take", self.new_project_over_the_take),
                         ("quit-again", self.quit)):
            if not r.step(name, fn):
                break
        r.step("no-sanitizer-report", self.app.no_sanitizer_report)
        print(f"screen reader walks: {self.walks()}")


if __name__ == "__main__":
    bs.main(RegionTake)
