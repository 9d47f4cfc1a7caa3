"""Each main view of the real program photographed at the window's least
size and on a large screen, with what a person would have loaded: a file
open in the editor, a three-track layout and a batch of three files. The
pictures land in the output folder; with BREV_DOCS_DIR set, the Editor and
Audio CD views at the large size are copied there for the README.

usage: screenshots.py BREVANE_BINARY OUTPUT_DIR
"""

import os
import shutil
import time

import brevsession as bs

KNOWN_FAULTS = {}

SIZES = ((1280, 600), (1920, 1080))
VIEWS = (("Mixer", "mixer"), ("Editor", "editor"), ("Audio CD", "audiocd"), ("Batch Processor", "batch"))
FOR_README = {"editor-1920x1080.png": "editor.png", "audiocd-1920x1080.png": "audiocd.png"}


class Screenshots(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "screenshots", KNOWN_FAULTS)
        # Room for the large window with its frame.
        self.desktop.size = (SIZES[-1][0] + 128, SIZES[-1][1] + 120)
        self.files = []
        for name, tone in (("first take", "440"), ("second take", "660"), ("third take", "330")):
            path = os.path.join(self.work, name + ".wav")
            bs.run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", "4", "sine", tone,
                   "sine", str(int(tone) * 3 // 2), "tremolo", "3", "60", "vol", "0.7")
            self.files.append((name, path))
        self.shots = {}

    def add_to_layout(self, name):
        app = self.app
        app._listen_for_popups()
        app._popups.clear()
        cell = app.wait_node(f"the {name} row", "table cell", name)
        app.click(cell, button=3)
        popup = bs.wait_for("the row's menu", app._popup, 10)
        app.click(app.wait_node("Add to Audio CD Layout", "menu item", "Add to Audio CD Layout", within=popup))
        bs.wait_for("the menu to close", lambda: app._popup() is None, 5)

    def load(self):
        for name, path in self.files:
            self.app.open_audio_file(path, name)
        for name, _ in self.files:
            self.add_to_layout(name)
        self.show("Batch Processor")
        self.app.wait_node("the Commands button", "push button", "Commands", timeout=15)
        for name, path in self.files:
            self.app.menu("Commands", "Add Audio Files...", role="push button")
            self.app.choose_file(path)
            bs.wait_for(f"the batch row of {name}",
                        lambda: len([n for n in self.app.find_all(contains=name)
                                     if n.getState().contains(self.app.atspi.STATE_SHOWING)]) >= 2, 15)
        # The first file in the editor, as a person last left it.
        self.show("Editor")
        self.app.click(self.app.wait_node("the first file's tab", "check box", "first take"))

    def show(self, title):
        self.app.click(self.app.wait_node(f"the {title} button", "check box", title))
        time.sleep(bs.POLL * 4)

    def window_id(self):
        return bs.run("xdotool", "search", "--onlyvisible", "--name", "Untitled").split()[0]

    def maximised(self, wid):
        return "_NET_WM_STATE_MAXIMIZED" in bs.run("xprop", "-id", wid, "_NET_WM_STATE")

    def unmaximise(self, wid):
        # The first start fills the screen maximised; the window manager is
        # asked to give the window back its own size.
        if not self.maximised(wid):
            return
        bs.unmaximise_window(int(wid))
        bs.wait_for("the window no longer maximised", lambda: not self.maximised(wid), 10)

    def photograph(self):
        for w, h in SIZES:
            wid = self.window_id()
            self.unmaximise(wid)
            bs.run("xdotool", "windowmove", wid, "0", "0", "windowsize", "--sync", wid, str(w), str(h))
            bs.wait_for(f"the window at {w} x {h}",
                        lambda: bs.run("xdotool", "getwindowgeometry", wid).find(f"{w}x{h}") >= 0, 10)
            for title, key in VIEWS:
                self.show(title)
                # The outputs pane slides to the view's width; the waveforms draw their peaks.
                time.sleep(1.5)
                path = os.path.join(self.out, f"{key}-{w}x{h}.png")
                bs.run("import", "-window", wid, path)
                got = bs.run("identify", "-format", "%w %h", path).split()
                if [int(v) for v in got] != [w, h]:
                    raise bs.StepFailed(f"the {title} picture is {got[0]} x {got[1]}, not {w} x {h}")
                self.shots[os.path.basename(path)] = path

    def publish(self):
        docs = os.environ.get("BREV_DOCS_DIR")
        if not docs:
            return
        for shot, name in FOR_README.items():
            shutil.copyfile(self.shots[shot], os.path.join(docs, name))

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: self.app.start_untitled()):
            return
        if not r.step("a file, a three-track layout and a batch of three", self.load):
            return
        if not r.step("each main view photographed at both sizes", self.photograph):
            return
        r.step("the README's pictures", self.publish)


if __name__ == "__main__":
    bs.main(Screenshots)
