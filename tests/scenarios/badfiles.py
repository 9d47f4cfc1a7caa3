"""Bad files opened from File > Open... and Help without an address: each
bad file gets an alert of its own and leaves no row in the documents pane; a
truncated WAV says that it is truncated, an M4A whose header is cut short
that it is damaged and what is missing; Help says it has no address.

usage: badfiles.py BREVANE_BINARY OUTPUT_DIR
"""

import os

import brevsession as bs

KNOWN_FAULTS = {}


class BadFiles(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "badfiles", KNOWN_FAULTS)
        d = self.work
        self.files = {"empty": os.path.join(d, "empty.wav"), "text": os.path.join(d, "notes.wav")}
        open(self.files["empty"], "wb").close()
        with open(self.files["text"], "w") as f:
            f.write("not a sound, only words\n" * 40)
        # Permissions keep nothing from root: there the unreadable case
        # cannot be made and is left out.
        if os.geteuid() != 0:
            self.files["unreadable"] = os.path.join(d, "locked.wav")
            bs.run("sox", "-n", "-r", "44100", "-c", "1", self.files["unreadable"], "synth", "0.5", "sine", "440")
            os.chmod(self.files["unreadable"], 0)
        else:
            print("note: running as root, so no file is unreadable; that case is left out")
        whole = os.path.join(d, "whole.wav")
        bs.run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", whole, "synth", "1", "sine", "440")
        self.truncated = os.path.join(d, "cut.wav")
        with open(whole, "rb") as f:
            data = f.read()
        with open(self.truncated, "wb") as f:
            f.write(data[:len(data) // 3])
        # ffmpeg writes the header (the moov box) after the samples: the last bytes cut, it is damaged.
        self.damaged = os.path.join(d, "damaged.m4a")
        bs.run("ffmpeg", "-v", "error", "-y", "-i", whole, "-c:a", "aac", self.damaged)
        with open(self.damaged, "r+b") as f:
            f.truncate(os.path.getsize(self.damaged) - 300)

    def open_file(self, path, shot=None):
        """File > Open... on the path; the alert's text, after OK (and a screenshot of it before)."""
        self.app.menu("File", "Open...")
        self.app.window(title="Open")
        self.app.choose_file(path)
        alert = self.app.alert(10)
        text = " / ".join(self.app.texts(alert))
        if shot:
            self.app.screenshot(os.path.join(self.out, shot))
        ok = self.app.find("push button", "OK", within=alert) or self.app.find("push button", within=alert)
        self.app.click(ok)
        bs.wait_for("the alert to close", lambda: not any(w.roleName == "alert" for w in self.app.frames()), 5)
        return text

    def no_row(self, path):
        name = os.path.splitext(os.path.basename(path))[0]
        if self.app.find("table cell", name) is not None:
            raise bs.StepFailed(f"the documents pane lists {name}")

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: self.app.start_untitled()):
            return
        texts, rows = {}, []
        for kind, path in self.files.items():
            def opened(kind=kind, path=path):
                texts[kind] = self.open_file(path)
                print(f"  {kind}: {texts[kind]!r}")
            if not r.step(f"{kind}-file-alert", opened):
                return
            try:
                self.no_row(path)
            except bs.StepFailed as e:
                rows.append(str(e))
        r.check("bad-files-leave-no-row", not rows, "; ".join(rows))
        r.check("bad-files-have-their-own-alerts", len(set(texts.values())) == len(texts),
                f"the alerts repeat each other: {texts}")
        def truncated():
            text = self.open_file(self.truncated)
            if "truncat" not in text.lower():
                raise bs.StepFailed(f"the alert says {text!r}")
        r.step("truncated-wav-says-so", truncated)

        def damaged():
            text = self.open_file(self.damaged, "damaged-m4a-alert.png")
            said = "\u201cdamaged.m4a\u201d is damaged: its header (the sample table of its 'moov' box) is missing"
            if said not in text:
                raise bs.StepFailed(f"the alert says {text!r}")
            self.no_row(self.damaged)
        r.step("damaged-m4a-says-what-is-missing", damaged)

        def help_alert():
            self.app.menu("Help", "Brevane Help")
            alert = self.app.alert(5)
            text = " / ".join(self.app.texts(alert))
            self.app.click(self.app.find("push button", within=alert))
            if "help" not in text.lower():
                raise bs.StepFailed(f"the alert says {text!r}")
        r.step("help-without-address-says-so", help_alert)
        r.step("still-running", lambda: None if self.app.running() else (_ for _ in ()).throw(
            bs.StepFailed(f"brevane ended with status {self.app.proc.returncode}")))


if __name__ == "__main__":
    bs.main(BadFiles)
