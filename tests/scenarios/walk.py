"""The main road as a person walks it: start; open a WAV from File > Open...;
select with a drag, play, stop; cut, undo, redo; marker, fade, undo; copy,
paste; export from the editor's menu, as WAVE, as MP3 and in the AAC form; save, quit; start again and find the
project, its marker and a waveform that matches the saved audio.

usage: walk.py BREVANE_BINARY OUTPUT_DIR
"""

import os
import subprocess
import time

import numpy

import brevsession as bs

KNOWN_FAULTS = {}

RATE = 44100
SECONDS = 3


class Walk(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "walk", KNOWN_FAULTS)
        self.views = {}
        self.tone = os.path.join(self.work, "tone.wav")
        self.project = os.path.join(self.work, "walk.brevproject")
        self.exported = os.path.join(self.work, "exported.wav")
        self.exported_mp3 = os.path.join(self.work, "exported.mp3")
        self.aac_folder = os.path.join(self.work, "aac")
        bs.run("sox", "-n", "-r", str(RATE), "-c", "2", "-b", "16", self.tone, "synth", str(SECONDS), "sine", "440",
               "vol", "0.5")

    # -- what the person sees

    def waveform(self, name="Waveform"):
        """The pane, found once per start of the program (a search of the
        whole tree takes a second; the pane stays while the file is open)."""
        node = self.views.get((self.app.proc.pid, name))
        try:
            if node is not None and node.getState().contains(self.app.atspi.STATE_SHOWING):
                return node
        except Exception:
            pass
        node = self.app.wait_node(f"the {name.lower()}", None, name)
        self.views[(self.app.proc.pid, name)] = node
        return node

    def position_text(self):
        field = self.app.find("push button", description="Playback position")
        return field.name if field is not None else None

    def lane_extents(self, name="Waveform"):
        """Per column of the waveform, the height of the drawn signal in the
        upper lane, from a screenshot (the signal is the one saturated
        colour there; a selection inverts it to grey)."""
        wave = self.waveform(name)
        (x, y), (w, h) = wave.position, wave.size
        shot = bs.pixels(self.app.screenshot(os.path.join(self.work, "lane.png")))
        lane = shot[y + 10:y + h // 2 - 2, x:x + w].astype(int)
        coloured = abs(lane[:, :, 1] - lane[:, :, 0]) > 40
        # Selected columns are inverted: a grey ground and a dark signal.
        grey = lane.min(axis=2) > 120
        selected = grey.sum(axis=0) > 4
        dark = lane.max(axis=2) < 60
        return numpy.where(selected, dark.sum(axis=0), coloured.sum(axis=0)), x

    def drawn_width(self):
        extents, _ = self.lane_extents()
        return int((extents > 3).sum())

    def select(self, start, end, lane=None):
        """Drags across the waveform from start to end (fractions of its
        width) until the selection shows: across the middle for both
        channels, or within the upper lane for its channel alone."""
        wave = self.waveform()
        (x, y), (w, h) = wave.position, wave.size
        x0, x1, yy = x + int(w * start), x + int(w * end), y + (h // 8 if lane == "upper" else h // 2)
        for attempt in range(3):
            bs.run("xdotool", "mousemove", "--sync", str(x0), str(yy))
            time.sleep(bs.POLL)
            self.app.drag(x0, yy, x1, yy)
            try:
                return bs.wait_for("the selection shown", lambda: self.selected(start, end), 2)
            except bs.StepFailed:
                if attempt == 2:
                    raise

    def selected(self, start, end):
        """The selection is drawn inverted: grey where the signal is not."""
        wave = self.waveform()
        (x, y), (w, h) = wave.position, wave.size
        shot = bs.pixels(self.app.screenshot(os.path.join(self.work, "selection.png")))
        col = shot[y + 2:y + h // 2, x + int(w * (start + end) / 2)].astype(int)
        return int((col.min(axis=1) > 120).sum()) > 4

    def editor_menu(self, item):
        """The editor's own Edit button, not the menu bar's Edit menu."""
        self.app.menu("Edit", item, role="push button")

    def unselect(self):
        self.editor_menu("Unselect")

    # -- the steps

    def start(self):
        self.app.start_untitled()

    def open_wav(self):
        self.app.menu("File", "Open...")
        self.app.window(title="Open")
        self.app.choose_file(self.tone)
        bs.wait_for("the Open dialog to close", lambda: not any(w.name == "Open" for w in self.app.frames()))
        self.app.wait_node("the file's tab", "check box", "tone")
        self.app.wait_node("the file's row in the documents pane", "table cell", "tone")
        bs.wait_for("the waveform drawn", lambda: self.drawn_width() > 0.9 * self.waveform().size[0])

    def select_with_drag(self):
        before = self.position_text()
        self.select(0.3, 0.6)
        bs.wait_for("the playback position to move to the selection", lambda: self.position_text() != before, 5)
        # select() waits for the inverted range; outside it nothing is inverted.
        if self.selected(0.75, 0.95):
            raise bs.StepFailed("the selection is drawn past the dragged range")

    def play_and_stop(self):
        capture = os.path.join(self.work, "capture.wav")
        rec = subprocess.Popen(["jack_capture", "--no-stdin", "-d", "1.5", "-p", "brevane:out_0", "-p",
                                "brevane:out_1", capture], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.desktop.procs.append(rec)
        self.app.click(self.app.wait_node("the Play button", "check box", "Play"))
        rec.wait(10)
        rms, freq = bs.sound(capture)
        # The file's sine at half scale has an RMS of 0.35.
        if abs(rms - 0.354) > 0.05:
            raise bs.StepFailed(f"the output's RMS is {rms:.3f} while playing, not the file's 0.354")
        if abs(freq - 440) > 5:
            raise bs.StepFailed(f"the output's frequency is {freq} Hz, not the file's 440 Hz")
        self.app.click(self.app.wait_node("the Stop button", "push button", "Stop"))
        play = self.app.find("check box", "Play")
        bs.wait_for("Play to show stopped", lambda: not play.getState().contains(self.app.atspi.STATE_CHECKED), 5)
        first = self.position_text()
        time.sleep(bs.POLL * 2)
        if self.position_text() != first:
            raise bs.StepFailed("the playback position still moves after Stop")

    def fpp(self):
        """Frames per pixel, as the zoom label shows them: the view fits the
        whole file, so this follows the file's length."""
        label = self.app.find("label", contains="1:")
        return int(label.name.split(":")[1]) if label is not None else None

    def overview_selection(self):
        """Where the overview, which always shows the whole file, draws the
        selection (inverted grey columns), as fractions of its width."""
        view = self.waveform("Overview")
        (x, y), (w, h) = view.position, view.size
        shot = bs.pixels(self.app.screenshot(os.path.join(self.work, "overview.png")))
        area = shot[y + 2:y + h // 2, x:x + w].astype(int)
        grey = ((area.min(axis=2) > 120).sum(axis=0) > 2).nonzero()[0]
        return (grey[0] / w, grey[-1] / w) if len(grey) > 3 else None

    def cut_undo_redo(self):
        full = self.fpp()
        self.select(0.3, 0.6)
        self.app.key("BackSpace")
        cut = lambda: self.overview_selection() is None
        # Only at the file's first length does the selection come back at
        # the same place in the whole file's overview.
        restored = lambda: (lambda s: s is not None and abs(s[0] - 0.3) < 0.03 and abs(s[1] - 0.6) < 0.03)(
            self.overview_selection())
        bs.wait_for(f"the cut to shorten the file (1:{full} shown before)",
                    lambda: abs(self.fpp() - full * 0.7) <= 2 and cut(), 5)
        self.app.key("ctrl+z")
        bs.wait_for("undo to bring the cut range back", restored, 5)
        self.app.key("ctrl+shift+z")
        bs.wait_for("redo to cut again", cut, 5)
        self.app.key("ctrl+z")
        bs.wait_for("undo to bring the cut range back again", restored, 5)

    def marker_fade_undo(self):
        self.unselect()
        self.select(0.2, 0.5, lane="upper")
        self.app.menu("Commands", "New Generic Marker At Selection Bounds")
        bs.wait_for("the new marker at the selection's end", lambda: self.marker_at(0.5), 5)
        self.app.menu("Processing", "Fade In")
        seconds = self.waveform().size[0] * self.fpp() / RATE
        self.fade_range = (0.2 * seconds, 0.5 * seconds)
        sel = self.overview_selection()
        if sel is None:
            raise bs.StepFailed("the overview does not show the selection")

        def faded():
            # The overview shows the whole file: the selection's first tenth
            # is drawn at under half the height of the untouched end.
            e = self.lane_extents("Overview")[0]
            return e[int(len(e) * (sel[0] + 0.1 * (sel[1] - sel[0])))] < e[int(len(e) * 0.95)] * 0.5
        bs.wait_for("the fade drawn", faded, 5)
        self.app.key("ctrl+z")
        bs.wait_for("undo to remove the fade", lambda: not faded(), 5)
        self.results.check("undo-takes-one-step", self.marker_at(0.5),
                           "one undo after the fade also removed the marker made before it")
        self.app.key("ctrl+shift+z")
        bs.wait_for("redo to fade again", faded, 5)
        main = self.lane_extents()[0]
        w = len(main)
        self.results.check("waveform-follows-fade", main[int(w * 0.21)] < main[int(w * 0.95)] * 0.5,
                           f"the waveform draws the fade's start at {main[int(w * 0.21)]} px of {main[int(w * 0.95)]}"
                           " while the overview draws it faded")

    def marker_at(self, frac):
        """A marker's blue flag at that place of the waveform's top edge."""
        wave = self.waveform()
        (x, y), (w, _) = wave.position, wave.size
        shot = bs.pixels(self.app.screenshot(os.path.join(self.work, "markers.png")))
        c = x + int(w * frac)
        row = shot[y + 3, c - 4:c + 5].astype(int)
        return bool(((row[:, 2] > 200) & (row[:, 0] < 100)).any())

    def fade_start(self):
        """Where the fade starts in the overview (which shows the whole
        file), as a fraction of its width."""
        e = self.lane_extents("Overview")[0]
        return next(i for i, v in enumerate(e) if v < e[int(len(e) * 0.98)] * 0.5) / len(e)

    def copy_paste(self):
        view_seconds = self.waveform().size[0] * self.fpp() / RATE
        before = self.fade_start()
        self.select(0.7, 0.9)
        self.app.key("ctrl+c")
        self.unselect()
        self.editor_menu("Paste")
        # A fifth of the view pasted after the fade: the whole file grows by
        # it, so the fade starts proportionally further left in the overview.
        expected = before * SECONDS / (SECONDS + 0.2 * view_seconds)
        seen = []
        try:
            bs.wait_for(f"the paste to lengthen the file (the fade moving left from {before:.3f})",
                        lambda: seen.append(self.fade_start()) or seen[-1] < before - 1.5 / self.waveform("Overview").size[0], 5)
        except bs.StepFailed as e:
            raise bs.StepFailed(f"{e}; it starts at {seen[-1]:.3f}")
        bs.wait_for(f"the fade to move to {expected:.3f}, as a fifth of the view pasted moves it",
                    lambda: seen.append(self.fade_start()) or abs(seen[-1] - expected) <= 0.006, 5)

    def export_wav(self):
        self.app.menu("Export", "Export As WAVE...")
        self.app.choose_file(self.exported)
        bs.wait_for("the exported file", lambda: os.path.exists(self.exported), 15)

    def export_read_back(self):
        channels, rate, _ = bs.sox_info(self.exported)
        if (channels, rate) != (2, RATE):
            raise bs.StepFailed(f"the export is {channels} channels at {rate} Hz")

    def export_mp3(self):
        self.app.menu("Export", "Export As MP3...")
        self.app.choose_file(self.exported_mp3)
        bs.wait_for("the exported MP3 file", lambda: os.path.exists(self.exported_mp3), 15)
        bs.wait_for("the MP3 encoding to end", lambda: not any(w.roleName == "dialog" for w in self.app.frames()), 15)

    def export_mp3_read_back(self):
        """ffprobe sees an MP3 of the file's rate and channels, and mpg123
        decodes the audio the WAVE export holds, at its length."""
        probe = bs.run("ffprobe", "-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels",
                       "-of", "default=nw=1:nk=1", self.exported_mp3).split()
        if probe != ["mp3", str(RATE), "2"]:
            raise bs.StepFailed(f"ffprobe sees {probe}")
        decoded = os.path.join(self.work, "exported-mp3.wav")
        bs.run("mpg123", "-q", "-w", decoded, self.exported_mp3)
        want, got = bs.sox_info(self.exported)[2], bs.sox_info(decoded)[2]
        if abs(want - got) > 1:
            raise bs.StepFailed(f"the MP3 decodes to {got} frames, the WAVE export holds {want}")
        a = numpy.frombuffer(subprocess.run(["sox", self.exported, "-t", "f32", "-"], check=True,
                                            capture_output=True).stdout, dtype=numpy.float32)
        b = numpy.frombuffer(subprocess.run(["sox", decoded, "-t", "f32", "-"], check=True,
                                            capture_output=True).stdout, dtype=numpy.float32)
        n = min(a.size, b.size)
        corr = float(numpy.dot(a[:n], b[:n]) / numpy.sqrt(numpy.dot(a[:n], a[:n]) * numpy.dot(b[:n], b[:n])))
        if corr < 0.99:
            raise bs.StepFailed(f"the MP3's audio correlates {corr:.3f} with the WAVE export's")

    def export_aac(self):
        """Into a folder: the file's name with .m4a, then the alert."""
        os.makedirs(self.aac_folder, exist_ok=True)
        self.app.menu("Export", "Export As iTunes Plus AAC...")
        self.app.choose_file(self.aac_folder)
        alert = self.app.alert(20)
        text = " / ".join(self.app.texts(alert))
        self.app.click(self.app.find("push button", "OK", within=alert) or self.app.find("push button", within=alert))
        bs.wait_for("the alert to close", lambda: not any(w.roleName == "alert" for w in self.app.frames()), 5)
        if "exported successfully" not in text:
            raise bs.StepFailed(f"the alert says {text!r}")

    def export_aac_read_back(self):
        made = os.listdir(self.aac_folder)
        if made != ["tone.m4a"]:
            raise bs.StepFailed(f"the folder holds {made}")
        probe = bs.run("ffprobe", "-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels,bit_rate",
                       "-of", "default=nw=1:nk=1", os.path.join(self.aac_folder, "tone.m4a")).split()
        if probe[:3] != ["aac", str(RATE), "2"] or not 200000 <= int(probe[3]) <= 300000:
            raise bs.StepFailed(f"ffprobe sees {probe}")

    def save(self):
        self.app.key("ctrl+s")
        self.app.choose_file(self.project)
        bs.wait_for("the project package", lambda: os.path.isdir(self.project), 15)
        bs.wait_for("the save panel to close", lambda: not any(w.roleName == "dialog" for w in self.app.frames()), 10)

    def quit(self):
        self.app.menu("File", "Quit")
        try:
            rc = self.app.wait_exit(20)
        except bs.StepFailed:
            alerts = [" / ".join(self.app.texts(w)) for w in self.app.frames() if w.roleName == "alert"]
            raise bs.StepFailed(f"brevane did not quit; it shows {alerts or 'no alert'}")
        if rc != 0:
            raise bs.StepFailed(f"brevane exited with status {rc}")

    def start_again(self):
        self.app.start()
        self.app.window(title="walk", timeout=30)
        self.app.wait_node("the file's tab", "check box", "tone")
        bs.wait_for("the marker", lambda: self.marker_at(0.5), 10)

    def reopened_fade(self):
        """The saved audio holds the fade made before saving: its start is
        quiet, its end at full level."""
        audio = self.saved_audio()
        start = self.fade_range[0] + 0.02 * (self.fade_range[1] - self.fade_range[0])
        # The drag selected the upper lane only: the first channel is faded.
        quiet = bs.sox_stat(audio, "remix", "1", "trim", f"{start:.4f}", "0.01").get("Maximum amplitude", 1)
        if quiet > 0.1:
            raise bs.StepFailed(f"{os.path.basename(audio)} peaks at {quiet:.2f} where the fade starts ({start:.2f} s)")

    def reopened_waveform(self):
        """Columns of the upper lane across the faded range against the
        saved audio's first channel."""
        audio = self.saved_audio()
        extents, left = self.lane_extents()
        w = len(extents)
        fpp = self.fpp()
        # The sine beats with the columns at some zooms, notching single
        # columns: the untouched end's median height, and each checked
        # column's tallest of five against the audio under the five.
        full = float(numpy.median(extents[int(w * 0.75):int(w * 0.95)]))
        faults = []
        for frac in (0.21, 0.3, 0.38, 0.46):
            col = int(w * frac)
            start = (col - 2) * fpp / RATE
            peak = bs.sox_stat(audio, "remix", "1", "trim", f"{start:.5f}", f"{5 * fpp / RATE:.5f}").get(
                "Maximum amplitude", 0)
            drawn = extents[col - 2:col + 3].max() / full * 0.5 if full else 0
            if abs(drawn - peak) > 0.06:
                faults.append(f"column {col}: drawn {drawn:.2f}, audio {peak:.2f}")
        if faults:
            raise bs.StepFailed("; ".join(faults))

    def saved_audio(self):
        for base, _, files in os.walk(self.project):
            for f in files:
                if f.lower().endswith(".caf") and f.lower().startswith("tone"):
                    return os.path.join(base, f)
        raise bs.StepFailed(f"no audio file for tone in {self.project}")

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", self.start):
            return
        steps = [
            ("open-wav-from-file-menu", self.open_wav),
            ("select-with-drag", self.select_with_drag),
            ("play-and-stop", self.play_and_stop),
            ("cut-undo-redo", self.cut_undo_redo),
            ("marker-fade-undo", self.marker_fade_undo),
        ]
        for name, fn in steps:
            if not r.step(name, fn):
                return
        r.step("copy-paste", self.copy_paste)
        if r.step("export-from-editor-menu", self.export_wav):
            r.step("export-read-back", self.export_read_back)
        else:
            r.check("export-read-back", False, "nothing exported")
            self.app.key("Escape")
        if r.step("export-mp3-from-editor-menu", self.export_mp3):
            r.step("export-mp3-read-back", self.export_mp3_read_back)
        else:
            r.check("export-mp3-read-back", False, "nothing exported")
            self.app.key("Escape")
        if r.step("export-aac-from-editor-menu", self.export_aac):
            r.step("export-aac-read-back", self.export_aac_read_back)
        else:
            r.check("export-aac-read-back", False, "nothing exported")
            self.app.key("Escape")
        if not r.step("save", self.save):
            return
        r.step("quit-after-the-walk", self.quit)
        if self.app.running():
            return
        if not r.step("start-again", self.start_again):
            return
        r.step("reopened-audio-holds-the-fade", self.reopened_fade)
        r.step("reopened-waveform-matches-audio", self.reopened_waveform)
        self.app.screenshot(os.path.join(self.out, "editor-after-walk.png"))
        r.step("quit", self.quit)


if __name__ == "__main__":
    bs.main(Walk)
