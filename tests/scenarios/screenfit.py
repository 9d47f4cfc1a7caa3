"""Every window of a table on a 1280 x 600 screen (or the one named), as the
window manager frames it: the project window maximised on its first start
with each main view, then the windows and sheets a person opens from the
menus and buttons, each with a file open in the editor. Each window's frame,
title bar included, lies inside the screen, and so does each of its OK,
Save and Cancel buttons; a window the screen has room for shows no scroll
bar over its controls (lists and texts scroll as they will); a processing
sheet carries its command's title. A picture of each is kept beside the
results. Last, the batch page's plug-in step editor keeps its slot list
inside the window (its slots scroll there).

usage: screenfit.py BREVANE_BINARY OUTPUT_DIR [WIDTHxHEIGHT]
"""

import os
import sys
import time

import brevsession as bs

KNOWN_FAULTS = {}

SCREEN = tuple(int(v) for v in sys.argv[3].split("x")) if len(sys.argv) > 3 else (1280, 600)
BUTTONS = ("OK", "Save", "Cancel")
# Nodes that scroll their own rows or text: their scroll bars are theirs.
SCROLLING_ROLES = ("list", "table", "tree table", "tree", "text", "document text", "terminal", "page tab list")

# What a person opens, and how: a menu bar path, a button's menu path, a
# button; then the title the window must carry, if any. A window without
# Escape to close it is closed by the window manager.
WINDOWS = (
    ("preferences", ("menu", "Settings", "Preferences...")),
    ("audio-settings", ("menu", "Settings", "Audio Settings...")),
    ("export-audio-file", ("button-menu", "Export", "Export Audio File...")),
    ("export-mp3", ("button-menu", "Export", "Export As MP3...")),
    ("export-aac", ("button-menu", "Export", "Export As iTunes Plus AAC...")),
    ("export-l-and-r", ("button-menu", "Export", "Export As L And R Files...")),
    ("apply-gain", ("button-menu", "Processing", "Apply Gain..."), "Apply Gain"),
    ("time-stretching", ("button-menu", "Processing", "Time Stretching..."), "Time Stretching"),
    ("normalize-to", ("button-menu", "Processing", "Normalize To..."), "Normalize To"),
    ("peak-and-rms", ("button-menu", "Processing", "Find Peak And RMS..."), "Find Peak And RMS"),
    ("speed-and-pitch", ("button-menu", "Processing", "Speed And Pitch..."), "Speed And Pitch"),
    ("resample", ("button-menu", "Processing", "Resample..."), "Resample"),
    ("loop-by-bpm", ("button-menu", "Processing", "Loop By BPM..."), "Loop By BPM"),
    ("output-device", ("button", "Output Device")),
    ("input-recorder", ("button", "Input Recorder")),
)
VIEWS = ("Mixer", "Audio CD", "Batch Processor", "Editor")


def frame_of(wid):
    """The window's outer rectangle: its client area grown by the frame the
    window manager says it drew."""
    v = {}
    for line in bs.run("xwininfo", "-id", wid).splitlines():
        key, _, value = line.strip().partition(":")
        if key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            v[key] = int(value)
    left = right = top = bottom = 0
    extents = bs.run("xprop", "-id", wid, "_NET_FRAME_EXTENTS")
    if "=" in extents:
        left, right, top, bottom = (int(x) for x in extents.split("=")[1].split(","))
    return (v["Absolute upper-left X"] - left, v["Absolute upper-left Y"] - top, v["Width"] + left + right,
            v["Height"] + top + bottom)


def inside(rect):
    x, y, w, h = rect
    return x >= 0 and y >= 0 and x + w <= SCREEN[0] and y + h <= SCREEN[1]


class ScreenFit(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, f"screenfit-{SCREEN[0]}x{SCREEN[1]}", KNOWN_FAULTS)
        self.desktop.size = SCREEN
        self.tone = os.path.join(self.work, "tone.wav")
        bs.run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", self.tone, "synth", "3", "sine", "440", "vol", "0.5")

    def picture(self, what):
        return os.path.join(self.out, f"screenfit-{SCREEN[0]}x{SCREEN[1]}-{what}.png")

    def windows(self):
        try:
            return set(bs.run("xdotool", "search", "--onlyvisible", "--pid", str(self.app.proc.pid), "--name",
                              ".").split())
        except Exception:  # none yet
            return set()

    def check_frame(self, name, wid):
        rect = frame_of(wid)
        if not inside(rect):
            raise bs.StepFailed(f"{name}: the frame {rect[2]} x {rect[3]} at {rect[0]},{rect[1]} reaches past the "
                                f"{SCREEN[0]} x {SCREEN[1]} screen")

    def check_buttons(self, name):
        for b in self.app.find_all("push button"):
            try:
                if b.name not in BUTTONS or not b.getState().contains(self.app.atspi.STATE_SHOWING):
                    continue
                (x, y), (w, h) = b.position, b.size
            except Exception:  # a node that went away
                continue
            if not inside((x, y, w, h)):
                raise bs.StepFailed(f"{name}: the {b.name} button at {x},{y} {w} x {h} is off the screen")

    def check_scroll_bars(self, name, wid):
        """A scroll bar over a window's controls only where the screen has no
        room for what it hides: the window grown by the bar's range would not
        fit."""
        x, y, w, h = frame_of(wid)
        title = bs.run("xdotool", "getwindowname", wid).strip()
        atspi = self.app.atspi
        for frame in self.app.frames():
            if frame.name != title:
                continue
            queue = [frame]
            while queue:
                node = queue.pop(0)
                for i in range(node.childCount):
                    c = node.getChildAtIndex(i)
                    if c is None or not c.getState().contains(atspi.STATE_SHOWING) or \
                            c.getRoleName() in SCROLLING_ROLES:
                        continue
                    queue.append(c)
                    if c.getRoleName() != "scroll bar":
                        continue
                    value = c.queryValue()
                    hidden = value.maximumValue - value.minimumValue
                    vertical = c.size[1] > c.size[0]
                    if (h if vertical else w) + hidden <= SCREEN[1 if vertical else 0] and not self.over_waveform(c):
                        raise bs.StepFailed(f"{name}: a {'vertical' if vertical else 'horizontal'} scroll bar hides "
                                            f"{hidden:.0f} px of the {w} x {h} window's controls, which the "
                                            f"{SCREEN[0]} x {SCREEN[1]} screen has room for")

    @staticmethod
    def over_waveform(bar):
        """The bar scrolls a waveform, a document wider than its view at the
        zoom's steps."""
        try:
            return bar.parent.parent.description == "Waveform scroll"
        except Exception:  # a node that went away
            return False

    def check_title(self, name, wid, title):
        shown = bs.run("xdotool", "getwindowname", wid).strip()
        if shown != title:
            raise bs.StepFailed(f"{name}: the window is titled {shown!r}, not {title!r}")

    def project_window(self):
        self.main = bs.wait_for("the project window", lambda: bs.run(
            "xdotool", "search", "--onlyvisible", "--name", "Untitled").split()[0], 15)
        # The first start maximises it; the frame settles once the window manager has drawn it.
        bs.wait_for("the window maximised", lambda: "_NET_WM_STATE_MAXIMIZED_VERT" in bs.run(
            "xprop", "-id", self.main, "_NET_WM_STATE"), 10)

    def project_window_inside(self):
        bs.wait_for("the project window inside the screen", lambda: inside(frame_of(self.main)), 5)

    def show(self, title):
        self.app.click(self.app.wait_node(f"the {title} button", "check box", title))
        time.sleep(bs.POLL * 10)

    def views(self):
        try:
            for title in VIEWS:
                self.show(title)
                self.app.screenshot(self.picture("view-" + title.lower().replace(" ", "-")))
                self.check_frame(title, self.main)
        finally:
            # The editor's buttons open the windows that follow.
            self.show(VIEWS[-1])

    def open_(self, how):
        kind, *path = how
        if kind == "menu":
            self.app.menu(*path)
        elif kind == "button-menu":
            self.app.menu(*path, role="push button")
        else:
            self.app.click(self.app.wait_node(f"the {path[0]} button", None, path[0]))

    def window(self, name, how, title=None):
        before = self.windows()
        self.open_(how)
        new = bs.wait_for(f"the {name} window", lambda: self.windows() - before, 10)
        # Placed and framed: the same frame twice in a row.
        last = None
        for _ in range(40):
            now = [frame_of(w) for w in sorted(new)]
            if now == last:
                break
            last = now
            time.sleep(bs.POLL * 2)
        self.app.screenshot(self.picture(name))
        try:
            for wid in new:
                self.check_frame(name, wid)
                self.check_scroll_bars(name, wid)
                if title is not None:
                    self.check_title(name, wid, title)
            self.check_buttons(name)
        finally:
            self.app.key("Escape")
            try:
                bs.wait_for(f"the {name} window to close", lambda: not (self.windows() - before), 3)
            except bs.StepFailed:
                for wid in self.windows() - before:
                    bs.run("xdotool", "windowactivate", "--sync", wid, "key", "alt+F4")
                bs.wait_for(f"the {name} window to close", lambda: not (self.windows() - before), 5)

    def batch_plugins_editor(self):
        self.show("Batch Processor")
        chain = self.app.wait_node("the function chain", "list", "Function Chain", timeout=15)
        rows = bs.wait_for("the chain's rows", lambda: self.app.find_all("list item", within=chain))
        self.app.click(self.app.wait_node("slot 1's function pop-up", "combo box", within=rows[0]))
        time.sleep(bs.POLL * 10)
        # The pop-up's fifth function: Plug-ins.
        self.app.key("Home")
        for _ in range(4):
            self.app.key("Down")
        self.app.key("Return")
        bs.wait_for("slot 1 to read Plug-ins", lambda: self.app.find("list item", "Slot 1: Plug-ins", within=chain))
        self.app.click(self.app.wait_node("slot 1's Edit button", name="Edit", within=rows[0]))
        slots = bs.wait_for("the editor's slot list", lambda: next(
            (t for t in self.app.find_all("table") if self.app.find("table cell", "Fx-1: No Effect", within=t)), None))
        time.sleep(bs.POLL * 10)
        self.app.screenshot(self.picture("batch-plugins"))
        (x, y), (w, h) = slots.position, slots.size
        _, wy, _, wh = frame_of(self.main)
        if y + h > wy + wh or not inside((x, y, w, h)):
            raise bs.StepFailed(f"the slot list at {x},{y} {w} x {h} reaches past the window's foot at {wy + wh}")

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: self.app.start()):
            return
        if not r.step("project-window", self.project_window):
            return
        r.step("project-window-inside", self.project_window_inside)
        if not r.step("open-wav", lambda: self.app.open_audio_file(self.tone, "tone")):
            return
        r.step("main-views", self.views)
        for name, how, *title in WINDOWS:
            r.step(name, self.window, name, how, *title)
        r.step("batch-plugins-editor", self.batch_plugins_editor)
        # Every window was closed, and the project window is still inside the screen.
        r.check("project-window-at-the-end", inside(frame_of(self.main)), "the project window left the screen")


if __name__ == "__main__":
    bs.main(ScreenFit)
