"""The CD layout's information pane in the real program: a saved project
whose layout holds three sox-made files is opened; "Audio CD" is clicked,
then the header's "Info" button, which brings the pane out beside the
waveforms on its disc tab, then the "CD-Track Info" tab; the tab is checked
alone, the pane lies right of the waveforms within its limits, and a second
press of "Info" folds it away. Screenshots are kept.

usage: cdlayoutinfo.py BREVANE_BINARY OUTPUT_DIR PROJECT_MAKER
"""

import os
import time

import brevsession as bs
import cdlayoutdisc

KNOWN_FAULTS = {}
TABS = ("AudioCD Info", "Region Info", "CD-Track Info")


class CDLayoutInfo(cdlayoutdisc.CDLayoutDisc):
    def __init__(self, binary, out, maker):
        super().__init__(binary, out, "cdlayoutinfo", KNOWN_FAULTS, maker)

    def tab(self, title):
        return self.app.find(None, title)

    def checked(self, node):
        return node.getState().contains(self.app.atspi.STATE_CHECKED)

    def waveform_right_edge(self):
        backs = self.app.find_all(name="Audio CD Waveform")
        if not backs:
            raise bs.StepFailed("no waveform pane")
        return max(n.position[0] + n.size[0] for n in backs)

    def show_info(self):
        if self.tab("CD-Track Info") is not None:
            raise bs.StepFailed("the information pane shows before Info is pressed")
        self.app.click(self.app.wait_node("the Info button", None, "Info", timeout=10))
        disc = self.app.wait_node("the disc tab", None, "AudioCD Info", timeout=10)
        bs.wait_for("the disc tab checked", lambda: self.checked(disc), 5)
        self.app.screenshot(os.path.join(self.out, "cdlayoutinfo-disc.png"))

    def strip_right_edge(self):
        """Where the tabs' scroll view ends: at the strip's side buttons (the
        arrows show only when the tabs do not fit)."""
        side = self.app.find(None, "Scroll Tabs Left") or \
            self.app.wait_node("the strip's menu button", None, "Tabs Menu", timeout=10)
        return side.position[0]

    def track_tab(self):
        track = self.app.wait_node("the CD-Track Info tab", None, "CD-Track Info", timeout=10)
        # The strip scrolls when its tabs do not fit: its arrow, as a person.
        for _ in range(6):
            if track.position[0] + track.size[0] <= self.strip_right_edge():
                break
            self.app.click(self.app.wait_node("the scroll-right button", None, "Scroll Tabs Right"))
            time.sleep(0.4)
        self.app.click(track)
        bs.wait_for("the track tab checked", lambda: self.checked(track), 5)
        others = [t for t in TABS[:2] if self.tab(t) is not None and self.checked(self.tab(t))]
        if others:
            raise bs.StepFailed(f"other tabs still checked: {others}")
        # The strip sits in the pane right of the waveforms.
        edge = self.waveform_right_edge()
        if track.position[0] < edge - 2:
            raise bs.StepFailed(f"the tab at x={track.position[0]} lies over the waveforms (edge {edge})")
        self.app.screenshot(os.path.join(self.out, "cdlayoutinfo.png"))

    def hide_info(self):
        before = self.waveform_right_edge()
        self.app.click(self.app.wait_node("the Info button", None, "Info", timeout=10))
        bs.wait_for("the tabs to go", lambda: self.tab("CD-Track Info") is None, 10)
        bs.wait_for("the waveforms to take the room", lambda: self.waveform_right_edge() >= before + 140, 10)

    def run(self):
        r = self.results
        if not self.opening_steps():
            return
        r.step("info-shown", self.show_info) and r.step("track-tab", self.track_tab) and \
            r.step("info-hidden", self.hide_info)
        r.step("still-running", self.still_running)


if __name__ == "__main__":
    cdlayoutdisc.main(CDLayoutInfo)
