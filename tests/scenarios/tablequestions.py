"""A screen reader asking every table question of every table, tree and
list while a person fills and empties them: ten files added to the
documents list through the "+" menu's file panel (the folder, then the
names typed, so that the name field's completion list shows), the Audio CD
layout's Regions table filled, emptied by Remove All Regions and refilled
by undo and redo, and Export Audio File...'s panel with its Format menu
stepped through and a name typed, then cancelled. The reader (tablereader.py)
asks at the row count, one past it, below it and at every index to the
cell count and one past; the program must answer every pass and live to
the end, with no sanitizer report, and a cell's index must lead back to
its row and column.

usage: tablequestions.py BREVANE_BINARY OUTPUT_DIR
"""

import json
import os
import subprocess
import sys

import brevsession as bs

KNOWN_FAULTS = {}
FILES = [f"f{i:02d}.wav" for i in range(1, 11)]


class TableQuestions(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "tablequestions", KNOWN_FAULTS)
        self.sounds = os.path.join(self.work, "sounds")
        os.makedirs(self.sounds)
        for i, name in enumerate(FILES):
            bs.run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", os.path.join(self.sounds, name), "synth",
                   "1", "sine", str(300 + 50 * i), "vol", "0.5")
        self.status_file = os.path.join(self.work, "tables.json")

    # -- the reader

    def start_reader(self):
        log = open(os.path.join(self.work, "tablereader.log"), "ab")
        reader = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "tablereader.py"),
                                   "brevane", self.status_file], stdout=log, stderr=log,
                                  start_new_session=True, preexec_fn=bs._die_with_parent)
        self.desktop.procs.append(reader)

    def status(self):
        try:
            with open(self.status_file) as f:
                return json.load(f)
        except (OSError, ValueError):
            return {"passes": 0, "tables": {}, "disagreements": [], "questions": 0}

    def alive(self, what):
        if not self.app.running():
            raise bs.StepFailed(f"brevane ended ({self.app.proc.returncode}) {what}; see its log")

    def until(self, what, predicate, timeout):
        """Waits for the predicate; the program ending fails at once."""
        value = bs.wait_for(what, lambda: "ended" if not self.app.running() else predicate(), timeout)
        self.alive(f"while waiting for {what}")
        return value

    def reader_passes(self, what, passes=2):
        """The reader finishes more passes over every table (the first may
        have begun before the change) with the program alive."""
        before = self.status()["passes"]
        self.until(f"the reader's pass after {what}", lambda: self.status()["passes"] >= before + passes, 90)

    def reader_asked(self, what, predicate):
        """A pass of the reader asked a table the predicate takes (its
        "role:name" and row count)."""
        self.until(f"the reader asking {what}",
                   lambda: any(predicate(label, rows) for label, rows in self.status()["tables"].items()), 90)

    # -- what the person does

    def plus_menu(self, entry):
        plus = self.app.wait_node("the documents list's + button", "push button", "+", within=self.project)
        self.app._listen_for_popups()
        self.app._popups.clear()
        self.app.click(plus)
        item = bs.wait_for("the entry " + entry, lambda: self.app.find(
            "menu item", entry, within=self.app._popup()) if self.app._popup() is not None else None, 10)
        self.app.click(item)

    def panel(self):
        return bs.wait_for("a file panel", lambda: next((w for w in self.app.frames() if w.roleName == "dialog"),
                                                        None), 10)

    def type_into(self, field, text):
        self.app.click(field)
        self.app.key("ctrl+a")
        self.app.type(text)
        bs.wait_for(f"the typed {text}", lambda: field.queryText().getText(0, -1) == text, 10)

    def choose_files(self, names):
        """The sounds' folder, then the names, typed into the panel's name
        field as a person types them: the completion list shows under it."""
        dialog = self.panel()
        field = self.app.wait_node("the file name field", "text", within=dialog)
        self.type_into(field, self.sounds)
        self.app.key("Return")
        bs.wait_for("the panel in the sounds' folder",
                    lambda: field.queryText().getText(0, -1) in ("", self.sounds), 5)
        # The first name alone first: its completions list every file.
        self.type_into(field, names[0][:2])
        self.reader_passes("the completion list", 1)
        self.app.screenshot(os.path.join(self.work, "completion.png"))
        self.type_into(field, " ".join(f'"{n}"' for n in names))
        self.app.key("Return")
        bs.wait_for("the panel to close", lambda: not any(w.roleName == "dialog" for w in self.app.frames()), 20)

    def documents_list(self):
        self.plus_menu("Add Audio Files to Project...")
        self.choose_files(FILES)
        self.app.wait_node("the last file's row in the documents list", "table cell", "f10", within=self.project,
                           timeout=30)
        self.reader_asked("the documents list with its ten rows", lambda label, rows: rows >= 10)

    def region_cells(self):
        table = self.app.find("table", "Regions", within=self.project)
        return [n.name for n in self.app.find_all("table cell", within=table)] if table else []

    def regions_table(self):
        self.app.click(self.app.wait_node("the Audio CD button", None, "Audio CD", within=self.project))
        self.app.wait_node("the Regions table", "table", "Regions", within=self.project, timeout=10)
        self.plus_menu("Add Audio Files to Audio CD Layout...")
        self.choose_files(FILES[:6])
        try:
            self.until("the regions of six files",
                       lambda: all(n[:-4] in self.region_cells() for n in FILES[1:6]), 30)
        except bs.StepFailed:
            self.app.screenshot(os.path.join(self.work, "regions.png"))
            raise bs.StepFailed(f"the Regions table holds {self.region_cells()}")
        self.reader_passes("the filled Regions table")
        for round_ in range(2):
            self.app.menu("Regions", "Remove All Regions", role="push button")
            alert = self.app.alert(10)
            self.app.click(self.app.wait_node("the Remove All button", "push button", "Remove All", within=alert))
            self.until("the Regions table emptied",
                       lambda: not any(n[:-4] in self.region_cells() for n in FILES[1:6]), 15)
            self.reader_passes(f"Remove All Regions ({round_ + 1})", 1)
            self.app.key("ctrl+z")
            self.until("the regions back after undo", lambda: "f02" in self.region_cells(), 15)
            self.reader_passes(f"the undo ({round_ + 1})", 1)
            self.app.key("ctrl+shift+z")
            self.until("the Regions table emptied by redo", lambda: "f02" not in self.region_cells(), 15)
            self.app.key("ctrl+z")
            self.until("the regions back", lambda: "f02" in self.region_cells(), 15)
        self.reader_passes("the Regions table's last undo")

    def export_panel(self):
        self.app.open_audio_file(os.path.join(self.sounds, FILES[0]), FILES[0][:-4])
        self.app.menu("Export", "Export Audio File...", role="push button")
        dialog = self.panel()
        menu = self.app.wait_node("the Format menu", "combo box", within=dialog, description="File format")
        for step in range(2):
            # The menu's list shows, the reader asks it, the next format is taken.
            self.app.click(menu)
            self.until("the Format menu's items", lambda: self.app.find("list item", None), 10)
            self.reader_passes(f"the Format menu's list ({step + 1})", 1)
            self.app.key("Down")
            self.app.key("Return")
        field = self.app.wait_node("the file name field", "text", within=dialog)
        # The sounds' folder's first letters: it shows in the completion list.
        self.type_into(field, os.path.join(self.work, "sou"))
        self.reader_passes("the export panel's completion list", 1)
        self.app.screenshot(os.path.join(self.out, "tablequestions-export.png"))
        # Cancel, clicked again while the completion list takes the first click.
        cancel = self.app.wait_node("the Cancel button", "push button", "Cancel", within=dialog)
        for attempt in range(3):
            self.app.click(cancel)
            try:
                self.until("the panel to close", lambda: not any(w.roleName == "dialog" for w in self.app.frames()),
                           5 * (attempt + 1))
                break
            except bs.StepFailed:
                if attempt == 2:
                    raise
        self.reader_passes("the export panel's Cancel")

    def answers_agree(self):
        status = self.status()
        if status["disagreements"]:
            raise bs.StepFailed("a cell's index leads elsewhere: " + "; ".join(status["disagreements"]))
        kinds = {label.split(":")[0] for label in self.kinds}
        print(f"the reader asked {status['questions']} questions in {status['passes']} passes of {sorted(kinds)}")
        if not {"tree", "table", "list"} <= kinds:
            raise bs.StepFailed(f"the reader asked only {sorted(kinds)}")
        self.app.no_sanitizer_report()

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        self.kinds = set()
        r = self.results
        if not r.step("start", lambda: setattr(self, "project", self.app.start_untitled((1600, 1000)))):
            return
        self.start_reader()
        if not r.step("the reader's first pass", lambda: self.reader_passes("the untitled window")):
            return
        steps = (("ten files into the documents list", self.documents_list),
                 ("the Regions table emptied and refilled", self.regions_table),
                 ("the export panel's Format menu and name", self.export_panel))
        for name, fn in steps:
            ok = r.step(name, fn)
            self.kinds |= set(self.status()["tables"])
            if not ok and not self.app.running():
                return
        r.step("every answer agreed and nothing was reported", self.answers_agree)


if __name__ == "__main__":
    bs.main(TableQuestions)
