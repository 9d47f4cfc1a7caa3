"""The CD layout's waveform pane in the real program: three sox files (a
silence, a full-scale square, a silence) added to the layout from the
documents pane, the project saved and opened again by a new run of the
program, the "Audio CD" button clicked, and the
square's region dragged by its body to the right; the region moves with the
pointer and the pane is photographed. Then the square's gain handle is
dragged down: its waveform drawn smaller.

usage: cdlayoutpane.py BREVANE_BINARY OUTPUT_DIR
"""

import os

import brevsession as bs

KNOWN_FAULTS = {}


class CDLayoutPane(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "cdlayoutpane", KNOWN_FAULTS)
        self.files = []
        for name, synth in (("quiet1", ["trim", "0", "1"]), ("square", ["synth", "1", "square", "100"]),
                            ("quiet2", ["trim", "0", "1"])):
            path = os.path.join(self.work, name + ".wav")
            bs.run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path, *synth)
            self.files.append((name, path))
        self.package = os.path.join(self.work, "cdpane.brevproject")

    def add_to_layout(self, name):
        """The file's row in the documents pane, its menu's "Add to Audio CD Layout"."""
        app = self.app
        app._listen_for_popups()
        app._popups.clear()
        cell = app.wait_node(f"the {name} row", "table cell", name)
        app.click(cell, button=3)
        popup = bs.wait_for("the row's menu", app._popup, 10)
        item = app.wait_node("Add to Audio CD Layout", "menu item", "Add to Audio CD Layout", within=popup)
        app.click(item)
        bs.wait_for("the menu to close", lambda: app._popup() is None, 5)

    def pane(self):
        """The lower waveform: the taller of the two backgrounds."""
        backs = self.app.find_all(name="Audio CD Waveform")
        return max(backs, key=lambda n: n.size[1]) if backs else None

    def lower_lane_columns(self, png):
        """The screen columns where a region lies in the lower lane (odd
        regions: the square), told from the pane's near-black plane."""
        import numpy
        p = bs.pixels(png).astype(int)
        (x0, y0), (w, h) = self.pane().position, self.pane().size
        row = p[y0 + h * 3 // 4 - 3:y0 + h * 3 // 4 + 3, x0:x0 + w].max(axis=0)
        lit = (row.max(axis=1) > 28) & (numpy.abs(row[:, 1] - row[:, 0]) < 60)
        cols = numpy.nonzero(lit)[0]
        # The widest run: the region, not a marker line.
        runs, start = [], None
        for i in range(len(cols)):
            if start is None:
                start = cols[i]
            # A line drawn over the region (the playback cursor) splits no run.
            if i + 1 == len(cols) or cols[i + 1] > cols[i] + 4:
                runs.append((start, cols[i]))
                start = None
        if not runs:
            return []
        a, b = max(runs, key=lambda r: r[1] - r[0])
        return list(range(int(a) + x0, int(b) + x0 + 1)) if b - a > 20 else []

    def square_columns(self, png):
        """The screen columns of the lower pane where the square's waveform
        colour fills most of a lane."""
        import numpy
        p = bs.pixels(png).astype(int)
        (x0, y0), (w, h) = self.pane().position, self.pane().size
        part = p[y0:y0 + h, x0:x0 + w]
        # The waveform colour, plain or emphasised (the region made current).
        teal = (part[:, :, 1] > 110) & (part[:, :, 1] - part[:, :, 0] > 20) & (part[:, :, 2] - part[:, :, 0] > 20)
        cols = numpy.nonzero(teal.sum(axis=0) > h // 4)[0]
        return [int(c) + x0 for c in cols]

    def clear_of_cursor(self, png, hx, hw, y):
        """A column of the handle away from the playback cursor's red line:
        the cursor's view (11 pixels about its line) lies over what is
        under it and takes the press, as a person sees and avoids."""
        p = bs.pixels(png).astype(int)
        row = p[y, hx:hx + hw]
        red = [i for i in range(hw) if row[i, 0] > 180 and row[i, 1] < 90 and row[i, 2] < 90]
        if not red:
            return hx + hw // 2
        line = sum(red) / len(red)
        free = [i for i in range(1, hw - 1) if abs(i - line) > 7]
        if not free:
            raise bs.StepFailed("the playback cursor covers the whole gain handle")
        return hx + max(free, key=lambda i: abs(i - line))

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: self.app.start_untitled()):
            return

        def load():
            for name, path in self.files:
                self.app.open_audio_file(path, name)
            for name, _ in self.files:
                self.add_to_layout(name)
        if not r.step("three files in the layout", load):
            return

        def save():
            self.app.key("ctrl+s")
            self.app.choose_file(self.package)
            bs.wait_for("the project package", lambda: os.path.isdir(self.package), 15)
            self.app.window(title="cdpane", timeout=15)
            bs.wait_for("the save panel to close", lambda: not any(w.roleName == "dialog" for w in self.app.frames()), 10)
        if not r.step("saved", save):
            return

        def quit():
            self.app.menu("File", "Quit")
            rc = self.app.wait_exit(20)
            if rc != 0:
                raise bs.StepFailed(f"brevane quit with status {rc}")
        r.step("quit with regions in the layout", quit)

        def reopen():
            if self.app.running():
                raise bs.StepFailed("the first run did not end")
            # The program opens the project it had open last.
            self.app.start()
            self.app.window(title="cdpane", timeout=30)
            # The whole screen, as a person gives the waveform pane and the tables room.
            bs.run("xdotool", "search", "--name", "cdpane", "windowmove", "0", "0", "windowsize", "1600", "1000")
        if not r.step("the saved project reopened", reopen):
            return

        def show():
            self.app.click(self.app.wait_node("the Audio CD button", None, "Audio CD"))
            self.app.wait_node("the waveform pane", None, "Audio CD Waveform", timeout=15)
            shot = os.path.join(self.out, "cdlayoutpane-before.png")
            self.before = bs.wait_for("the square's region in the lower lane",
                                      lambda: self.lower_lane_columns(self.app.screenshot(shot)), 10)
        if not r.step("the Audio CD view shows the square's region", show):
            return

        def peaks():
            shot = os.path.join(self.out, "cdlayoutpane-peaks.png")
            bs.wait_for("the square's peaks", lambda: self.square_columns(self.app.screenshot(shot)), 10)
        r.step("restored regions draw their peaks", peaks)

        def drag():
            cols = self.before
            x = (cols[0] + cols[-1]) // 2
            (_, y0), (_, h) = self.pane().position, self.pane().size
            # The body of the square's region, in the lower lane's upper part:
            # the gain handle sits on the lane's middle line.
            y = y0 + h * 5 // 8
            self.app.drag(x, y, x + 80, y)

            def moved():
                shot = self.app.screenshot(os.path.join(self.out, "cdlayoutpane-after.png"))
                now = self.lower_lane_columns(shot)
                return now if now and abs(now[0] - cols[0] - 80) <= 6 else None
            self.moved = bs.wait_for("the square 80 pixels further right", moved, 10)
        if not r.step("the square dragged by its body", drag):
            return

        def gain():
            (x0, y0), (w, h) = self.pane().position, self.pane().size
            # The square's handle: the one shown in the pane's lower lane.
            handles = [n for n in self.app.find_all(name="Gain")
                       if n.showing and x0 <= n.position[0] < x0 + w and y0 + h // 2 < n.position[1] < y0 + h]
            if len(handles) != 1:
                raise bs.StepFailed(f"{len(handles)} gain handles in the lower lane")
            (hx, hy), (hw, hh) = handles[0].position, handles[0].size
            shot = self.app.screenshot(os.path.join(self.out, "cdlayoutpane-gain0.png"))
            before = len(self.square_columns(shot))
            x, y = self.clear_of_cursor(shot, hx, hw, hy + hh // 2), hy + hh // 2
            self.app.drag(x, y, x, y + h // 8)

            def smaller():
                shot = self.app.screenshot(os.path.join(self.out, "cdlayoutpane-gain.png"))
                now = len(self.square_columns(shot))
                return True if now < before // 2 else None
            bs.wait_for("the square drawn smaller", smaller, 10)
            # The region table reads the lower gain.
            bs.wait_for("a negative gain in the region table", lambda: any(
                (n.name or "").startswith("-") and (n.name or "").endswith(" dB")
                for n in self.app.find_all(role="table cell")), 10)
        r.step("the square's gain handle dragged down", gain)


if __name__ == "__main__":
    bs.main(lambda binary, out: CDLayoutPane(binary, out))
