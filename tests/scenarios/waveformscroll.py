"""The waveform scrolled to the file's end, then made wider and narrower as a
person does it: a one-minute WAV opened, zoomed in with H+, its scroll bar
taken to the end, the documents pane closed and opened again, the window
left as it is. After each change the scroll bar shows and stands inside its
range, and the waveform is drawn across the pane (nothing blank past the
file's end); a drag selects from the time under the mouse, and the scroll
bar taken to its start brings back the file's start. Screenshots of each
state are kept.
Before the origin was kept inside the document, closing the pane left the
view past the end: blank at the right, and a drag landing later than the
time shown under the mouse.

usage: waveformscroll.py BREVANE_BINARY OUTPUT_DIR
"""

import os
import time

import brevsession as bs

KNOWN_FAULTS = {}

RATE = 44100
SECONDS = 60


def seconds_of(text):
    """A position text "hh:mm:ss:mmm" in seconds."""
    h, m, s, ms = (int(v) for v in text.split(":"))
    return h * 3600 + m * 60 + s + ms / 1000


class WaveformScroll(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "waveformscroll", KNOWN_FAULTS)
        self.tone = os.path.join(self.work, "tone.wav")
        self.wave = self.scroll = None
        bs.run("sox", "-n", "-r", str(RATE), "-c", "2", "-b", "16", self.tone, "synth", str(SECONDS), "sine", "440",
               "vol", "0.5")

    # -- what the person sees

    def waveform(self):
        """Found once: the pane stays while the file is open."""
        if self.wave is None:
            self.wave = self.app.wait_node("the waveform", None, "Waveform")
        return self.wave

    def bar(self):
        """The waveform's scroll bar: the one whose area holds the waveform."""
        if self.scroll is None:
            self.scroll = self.find_bar()
        return self.scroll

    def find_bar(self):
        def look():
            for b in self.app.find_all("scroll bar"):
                try:
                    if b.parent.parent.description == "Waveform scroll" and b.size[0] > b.size[1]:
                        return b
                except Exception:  # a node that went away
                    continue
            return None
        return bs.wait_for("the waveform's scroll bar", look, 10)

    def fpp(self):
        label = self.app.find("label", contains="1:")
        return int(label.name.split(":")[1])

    def position(self):
        return self.app.find("push button", description="Playback position").name

    def drawn_share(self):
        """The share of the pane's columns where the signal is drawn in its
        upper lane (the sine's one saturated colour)."""
        wave = self.waveform()
        (x, y), (w, h) = wave.position, wave.size
        shot = bs.pixels(self.app.screenshot(os.path.join(self.work, "pane.png")))
        lane = shot[y + 10:y + h // 2 - 2, x:x + w].astype(int)
        coloured = abs(lane[:, :, 1] - lane[:, :, 0]) > 40
        return float((coloured.sum(axis=0) > 3).mean())

    def check_inside(self, when):
        bar = self.bar()
        value = bar.queryValue()
        if not bar.getState().contains(self.app.atspi.STATE_SHOWING):
            raise bs.StepFailed(f"{when}: the scroll bar is not shown")
        if value.currentValue > value.maximumValue:
            raise bs.StepFailed(f"{when}: the scroll bar stands at {value.currentValue} past its end "
                                f"{value.maximumValue}")
        # The pane may show a little past the end where the zoom's step
        # leaves less than a pane's width.
        share = bs.wait_for(f"{when}: the waveform drawn across the pane",
                            lambda: (lambda s: s if s > 0.95 else None)(self.drawn_share()), 5)
        print(f"{when}: bar at {value.currentValue:.0f} of {value.maximumValue:.0f}, {share:.0%} of the pane drawn")

    def settle(self):
        """The pane's width stands still (the side pane's slide is over)."""
        last = None
        for _ in range(40):
            now = self.waveform().size
            if now == last:
                return
            last = now
            time.sleep(bs.POLL * 4)

    # -- the steps

    def open_and_zoom(self):
        self.app.open_audio_file(self.tone, "tone")
        whole = bs.wait_for("the zoom ratio", self.fpp, 10)
        zoom_in = self.app.wait_node("the H+ button", "push button", "H+")
        self.app.click(zoom_in)
        # Further clicks where the pointer stands (a move to the same place never ends).
        bs.run("xdotool", "click", "--repeat", "7", "--delay", "150", "1")
        bs.wait_for("the pane zoomed in", lambda: self.fpp() < whole / 2, 5)

    def scroll_to_end(self):
        bar = self.bar()
        value = bar.queryValue()
        value.currentValue = value.maximumValue
        bs.wait_for("the bar at its end", lambda: bar.queryValue().currentValue >= value.maximumValue - 1, 5)
        self.app.screenshot(os.path.join(self.out, "waveformscroll-at-the-end.png"))

    def toggle_documents_pane(self, state):
        before = self.waveform().size[0]
        self.app.click(self.app.wait_node("the Documents button", None, "Documents"))
        bs.wait_for("the pane's width to change", lambda: self.waveform().size[0] != before, 5)
        self.settle()
        self.app.screenshot(os.path.join(self.out, f"waveformscroll-documents-{state}.png"))
        self.check_inside(f"documents pane {state}")

    def drag_at_the_time_under_the_mouse(self):
        bar, wave = self.bar(), self.waveform()
        origin = bar.queryValue().currentValue
        (x, y), (w, h) = wave.position, wave.size
        fpp = self.fpp()
        x0, x1, yy = x + w // 4, x + w // 2, y + h // 2
        expected = (origin + w // 4) * fpp / RATE
        self.app.drag(x0, yy, x1, yy)
        shown = bs.wait_for("the playback position at the drag's start",
                            lambda: (lambda t: t if abs(t - expected) < 3 * fpp / RATE + 0.01 else None)(
                                seconds_of(self.position())), 5)
        if shown > SECONDS:
            raise bs.StepFailed(f"the drag landed at {shown} s, past the file's end")
        print(f"drag at {expected:.3f} s landed at {shown:.3f} s")
        # The selection is drawn inverted: away again for the drawn columns' count.
        self.app.menu("Edit", "Unselect", role="push button")

    def back_to_start(self):
        bar = self.bar()
        value = bar.queryValue()
        value.currentValue = 0
        bs.wait_for("the bar at its start", lambda: bar.queryValue().currentValue == 0, 5)
        self.check_inside("back at the start")
        self.app.screenshot(os.path.join(self.out, "waveformscroll-at-the-start.png"))

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: self.app.start_untitled()):
            return
        if not r.step("open-and-zoom-in", self.open_and_zoom):
            return
        r.step("scroll-to-the-end", self.scroll_to_end)
        r.step("close-the-documents-pane", self.toggle_documents_pane, "closed")
        r.step("drag-at-the-time-under-the-mouse", self.drag_at_the_time_under_the_mouse)
        r.step("scroll-to-the-end-again", self.scroll_to_end)
        r.step("open-the-documents-pane", self.toggle_documents_pane, "open")
        r.step("back-to-the-start", self.back_to_start)


if __name__ == "__main__":
    bs.main(WaveformScroll)
