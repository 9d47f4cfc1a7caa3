"""A long session in one program: cycles of File > Open... a WAV and an M4A;
a drag, Cut, Paste, Undo, Redo; a drag, Normalize To..., Undo; Export
Selection As... WAVE; a marker; Ctrl+S; both tabs closed; every other cycle
File > New Project and the saved project opened again. After each cycle the
"Temporary Files", "Overview Files" and "Temporary Projects" folders hold no
more than after the first: what the closed tabs and the closed project left
is gone.

usage: longsession.py BREVANE_BINARY OUTPUT_DIR [CYCLES]
With BREV_LONGSESSION_RSS set to a file, each cycle's resident size of the
program is written there (the benchmark's use).
"""

import os
import sys
import time

import brevsession as bs
import projects
import walk

KNOWN_FAULTS = {}

CLOSE_QUESTION = "It is necessary to close the current project before to open another one."
FOLDERS = ("Temporary Files", "Overview Files", "Temporary Projects")


def folder_usage(path):
    """Files and bytes under the folder, recursively."""
    files = size = 0
    for base, _, names in os.walk(path):
        for n in names:
            try:
                size += os.lstat(os.path.join(base, n)).st_size
                files += 1
            except FileNotFoundError:
                pass
    return files, size


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


class LongSession(bs.Scenario):
    def __init__(self, binary, out, cycles=3):
        super().__init__(binary, out, "longsession", KNOWN_FAULTS)
        self.cycles = cycles
        self.views = {}
        self.wav = os.path.join(self.work, "tone.wav")
        self.m4a = os.path.join(self.work, "song.m4a")
        self.project = os.path.join(self.work, "long.brevproject")
        bs.run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", self.wav, "synth", "6", "sine", "440", "vol", "0.5")
        raw = os.path.join(self.work, "song-source.wav")
        bs.run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", raw, "synth", "4", "sine", "330", "vol", "0.4")
        bs.run("ffmpeg", "-v", "error", "-y", "-i", raw, "-c:a", "aac", "-b:a", "128k", self.m4a)
        self.usage = []

    def support(self, folder):
        return os.path.join(os.environ["HOME"], ".local", "share", "Brevane", folder)

    def usage_now(self):
        return {f: folder_usage(self.support(f)) for f in FOLDERS}

    # -- what the person sees: the walk's waveform and drag, the projects'
    # answers to alerts
    waveform = walk.Walk.waveform
    selected = walk.Walk.selected
    select = walk.Walk.select
    alerts = projects.Projects.alerts
    answer = projects.Projects.answer

    def editor_menu(self, menu, item):
        self.app.menu(menu, item, role="push button")

    def no_dialog(self):
        return not any(w.roleName in ("dialog", "alert") for w in self.app.frames())

    # -- one cycle

    def open_both(self):
        self.app.open_audio_file(self.wav, "tone")
        self.app.open_audio_file(self.m4a, "song")
        bs.wait_for("the song's waveform", lambda: self.waveform().size[0] > 100, 10)

    def edit(self, n):
        self.select(0.3, 0.5)
        self.editor_menu("Edit", "Cut")
        self.editor_menu("Edit", "Paste")
        self.app.key("ctrl+z")
        self.app.key("ctrl+shift+z")
        self.select(0.1, 0.4)
        self.editor_menu("Processing", "Normalize To...")
        sheet = self.app.window(title="Normalize To")
        self.app.click(self.app.wait_node("the sheet's OK button", "push button", "OK", within=sheet))
        bs.wait_for("the sheet to close", lambda: not any(w.name == "Normalize To" for w in self.app.frames()), 20)
        self.app.key("ctrl+z")

    def export_selection(self, n):
        self.editor_menu("Edit", "Select All")
        self.editor_menu("Export", "Export Selection As...")
        clip = os.path.join(self.work, f"clip-{n}.wav")
        self.app.choose_file(clip)
        bs.wait_for("the exported clip", lambda: os.path.exists(clip) and os.path.getsize(clip) > 1000, 20)
        bs.wait_for("the export to end", self.no_dialog, 20)
        if bs.sox_info(clip)[0] != 2:
            raise bs.StepFailed("the exported selection is not stereo")

    def marker_and_save(self, n):
        self.app.menu("Commands", "New Generic Marker At Selection Bounds")
        self.app.key("ctrl+s")
        if not os.path.isdir(self.project):
            self.app.choose_file(self.project)
        bs.wait_for("the project saved", lambda: os.path.isdir(self.project), 20)
        bs.wait_for("the saved title", lambda: self.app.window(title="long", timeout=20), 20)

    def close_tabs(self):
        self.app.menu("Tabs Menu", "Close All", role="push button")
        bs.wait_for("the tabs to close", lambda: self.app.find("check box", "tone") is None and
                    self.app.find("check box", "song") is None, 10)

    def close_questions(self):
        """The close question, then the save question where the project
        counts the closed tabs as a change (Save)."""
        self.answer("OK")
        try:
            save = bs.wait_for("a save question", lambda: next(
                (a for a in self.alerts() if self.app.find("push button", "Save", within=a) is not None), None), 2)
        except bs.StepFailed:
            return
        self.app.click(self.app.find("push button", "Save", within=save))
        bs.wait_for("the save question to close", lambda: save not in self.alerts(), 10)

    def new_project_and_reopen(self):
        self.app.menu("File", "New Project")
        self.close_questions()
        self.app.window(title="Untitled", timeout=20)
        self.app.menu("File", "Open...")
        self.app.window(title="Open")
        self.app.choose_file(self.project)
        self.close_questions()
        self.app.window(title="long", timeout=20)
        self.app.wait_node("the tone's row", "table cell", "tone", timeout=10)

    def cycle(self, n):
        self.open_both()
        self.edit(n)
        self.export_selection(n)
        self.marker_and_save(n)
        self.close_tabs()
        if n % 2 == 1:
            self.new_project_and_reopen()

    def record(self, n):
        now = self.usage_now()
        self.usage.append(now)
        rss = resident_kb(self.app.proc.pid)
        print(f"cycle {n}: " + "; ".join(f"{k} {v[0]} files {v[1] / 1e6:.1f} MB" for k, v in now.items()) +
              f"; RSS {rss / 1024:.1f} MB", flush=True)
        target = os.environ.get("BREV_LONGSESSION_RSS")
        if target:
            with open(target, "a") as f:
                f.write(f"{n} {rss} " + " ".join(f"{v[0]} {v[1]}" for v in now.values()) + "\n")

    def flat(self):
        """Every cycle leaves the folders as the first cycle of its kind
        did: the scratch folders as cycle 1; the overview files, which an
        open project keeps for its documents, as the first cycle that ended
        with the project closed and opened again, or the first that did not."""
        grown = []
        for n, now in enumerate(self.usage, 1):
            for folder in FOLDERS:
                like = 1 if folder != "Overview Files" else (1 if n % 2 == 1 else 2)
                first = self.usage[like - 1]
                if now[folder][0] > first[folder][0] or now[folder][1] > first[folder][1] * 1.05 + 4096:
                    grown.append(f"cycle {n}: {folder} {now[folder][0]} files, {now[folder][1]} bytes "
                                 f"(after cycle {like}: {first[folder][0]}, {first[folder][1]})")
        if grown:
            raise bs.StepFailed("; ".join(grown))

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: self.app.start_untitled()):
            return
        for n in range(1, self.cycles + 1):
            if not r.step(f"cycle-{n}", self.cycle, n):
                return
            self.record(n)
        r.step("folders-stay-flat", self.flat)
        r.step("quit-empties-the-folders", self.quit)

    def quit(self):
        self.app.menu("File", "Quit")
        try:
            save = bs.wait_for("a save question", lambda: next(
                (a for a in self.alerts() if self.app.find("push button", "Save", within=a) is not None), None), 3)
            self.app.click(self.app.find("push button", "Save", within=save))
        except bs.StepFailed:
            pass
        rc = self.app.wait_exit(60)
        if rc != 0:
            raise bs.StepFailed(f"brevane exited with status {rc}")
        left = {f: u for f, u in self.usage_now().items() if u[0]}
        if left:
            raise bs.StepFailed(f"after quit the folders hold {left}")


if __name__ == "__main__":
    cycles = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    bs.main(lambda binary, out: LongSession(binary, out, cycles))
