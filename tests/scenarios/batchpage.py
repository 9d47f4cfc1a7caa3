"""The batch processor's page as a person meets it: three files (a sox WAVE,
an Opus and a FLAC file ffmpeg makes from sox ones) added
through the page's Commands menu, a row clicked, a slot's Edit button and
the Preview button clicked (the chain's rows reached as list items with
their pop-up and Edit button), a screenshot of the page with its step editor
and format panel, then "Process All Files..." with the folder typed into
the folder dialog: the three outputs are there, ffprobe reads them, soxi
finds their audio behind their chunks and the page shows the destination
folder.
Then the project saved with the page shown, the program quit and started
again: it reopens the project on the batch page with its three rows.

usage: batchpage.py BREVANE_BINARY OUTPUT_DIR
"""

import glob
import os
import subprocess
import time

import brevsession as bs

KNOWN_FAULTS = {}


class BatchPage(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "batchpage", KNOWN_FAULTS)
        self.sources = []
        # Opus has 48 kHz only: it comes out converted to the page's 44.1 kHz.
        for i, (freq, ext, rate) in enumerate(((220, "wav", 44100), (440, "opus", 48000), (880, "flac", 44100))):
            wav = os.path.join(self.work, f"src{i}.wav")
            bs.run("sox", "-n", "-r", str(rate), "-c", "2", "-b", "16", wav, "synth", "1", "sine", str(freq),
                   "vol", "0.5")
            path = os.path.join(self.work, f"src{i}.{ext}")
            if ext != "wav":
                bs.run("ffmpeg", "-v", "error", "-y", "-i", wav, path)
                os.remove(wav)
            self.sources.append(path)
        self.project = os.path.join(self.work, "batchpage.brevproject")
        self.dest = os.path.join(self.work, "outputs")
        os.makedirs(self.dest, exist_ok=True)

    def show_page(self):
        self.app.click(self.app.wait_node("the Batch Processor button", "check box", "Batch Processor"))
        self.app.wait_node("the Commands button", "push button", "Commands", timeout=15)

    def add_files(self):
        for path in self.sources:
            self.app.menu("Commands", "Add Audio Files...", role="push button")
            self.app.choose_file(path)
            name = os.path.splitext(os.path.basename(path))[0]
            self.app.wait_node(f"the row of {name}", contains=name, timeout=15)

    def click_row_edit_preview(self):
        self.app.wait_node("the first row", contains="src0")
        # The file table's cell, right of the documents list's item of the same name.
        cells = [n for n in self.app.find_all(contains="src0") if n.getState().contains(self.app.atspi.STATE_SHOWING)]
        self.app.click(max(cells, key=lambda n: self.app.centre(n)[0]))
        # Slot 1's row of the chain list, its function pop-up and its Edit button.
        chain = self.app.wait_node("the function chain", "list", "Function Chain")
        rows = bs.wait_for("the chain's eleven rows", lambda: len(self.app.find_all("list item", within=chain)) == 11
                           and self.app.find_all("list item", within=chain))
        if rows[0].name != "Slot 1: None":
            raise bs.StepFailed(f"the first row reads {rows[0].name!r}")
        self.app.click(self.app.wait_node("slot 1's function pop-up", "combo box", within=rows[0]))
        # The open pop-up takes the first function starting with F: "Fade In/Out".
        time.sleep(0.5)
        self.app.key("f")
        self.app.key("Return")
        bs.wait_for("slot 1 to read Fade In/Out", lambda: self.app.find("list item", "Slot 1: Fade In/Out", within=chain))
        self.app.click(self.app.wait_node("slot 1's Edit button", name="Edit", within=rows[0]))
        time.sleep(0.5)
        self.app.click(self.app.wait_node("the Preview button", "push button", "Preview"))
        bs.wait_for("the preview render to end", lambda: not any(w.name == "Progress" for w in self.app.frames()), 20)
        time.sleep(1.0)
        self.app.screenshot(os.path.join(self.out, "batch-page.png"))

    def process(self):
        # The preview window is moved off the page's buttons, as a person would.
        found = subprocess.run(["xdotool", "search", "--name", "^Preview$"], capture_output=True, text=True).stdout
        for wid in found.split():
            bs.run("xdotool", "windowmove", wid, "700", "640")
        self.app.menu("Commands", "Process All Files...", role="push button")
        self.app.choose_file(self.dest)
        bs.wait_for("three outputs", lambda: len(glob.glob(os.path.join(self.dest, "*"))) == 3, 30)
        bs.wait_for("the destination folder shown on the page",
                    lambda: self.app.find("label", name=self.dest.rstrip("/")), 10)
        for f in glob.glob(os.path.join(self.dest, "*")):
            channels = bs.run("ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "stream=channels",
                              "-of", "default=nw=1:nk=1", f).strip()
            if channels != "2":
                raise bs.StepFailed(f"{f} is not stereo")
            # sox walks the container's chunks to its audio: each of its one-second source
            # (the Opus one within a frame or two of the conversion).
            frames = subprocess.run(["soxi", "-s", f], capture_output=True, text=True)
            if frames.returncode != 0 or abs(int(frames.stdout.strip() or 0) - 44100) > 2:
                raise bs.StepFailed(f"soxi reads {f} as {frames.stdout.strip()!r}: {frames.stderr.strip()}")

    def save_and_quit(self):
        self.app.key("ctrl+s")
        self.app.choose_file(self.project)
        bs.wait_for("the project package", lambda: os.path.isdir(self.project), 15)
        self.app.window(title="batchpage", timeout=15)
        bs.wait_for("the save panel to close", lambda: not any(w.roleName == "dialog" for w in self.app.frames()), 10)
        self.app.menu("File", "Quit")
        rc = self.app.wait_exit(20)
        if rc != 0:
            raise bs.StepFailed(f"brevane quit with status {rc}")

    def reopened_on_the_page(self):
        # The program opens the project it had open last.
        self.app.start()
        self.app.window(title="batchpage", timeout=30)
        button = self.app.wait_node("the Batch Processor button", "check box", "Batch Processor")
        commands = self.app.wait_node("the Commands button", "push button", "Commands", timeout=15)
        if not button.getState().contains(self.app.atspi.STATE_CHECKED):
            raise bs.StepFailed("the Batch Processor button is not down")
        # The file table's cells, right of the documents list's items of the same names.
        left = commands.position[0]

        def row_shown(name):
            return any(n.getState().contains(self.app.atspi.STATE_SHOWING) and self.app.centre(n)[0] > left
                       for n in self.app.find_all(contains=name))
        for i in range(3):
            bs.wait_for(f"the table's row of src{i}", lambda i=i: row_shown(f"src{i}"), 15)
        time.sleep(1.0)
        self.app.screenshot(os.path.join(self.out, "batch-page-reopened.png"))

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: self.app.start_untitled()):
            return
        if not r.step("show-the-batch-page", self.show_page):
            return
        if not r.step("add-three-files", self.add_files):
            return
        r.step("row-edit-and-preview", self.click_row_edit_preview)
        r.step("process-into-a-chosen-folder", self.process)
        if not r.step("save-on-the-page-and-quit", self.save_and_quit):
            return
        r.step("reopened-on-the-batch-page", self.reopened_on_the_page)


if __name__ == "__main__":
    bs.main(BatchPage)
