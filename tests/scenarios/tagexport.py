"""The tags of an opened file in the files it is exported to, as a person
exports it: an Ogg Vorbis file with a title, an artist, an album, a comment,
a genre and a year opened with File > Open, then Export As iTunes Plus AAC...
(into a folder chosen), and Export Audio File... with the formats "MPEG-4 Audio" and "FLAC" chosen in
the save panel's Format menu (a screenshot of the panel): ffprobe reads the
six fields back from each file. Then an MP3 with a cover picture, opened and
exported with Export As MP3...: the new file holds the same picture.

usage: tagexport.py BREVANE_BINARY OUTPUT_DIR
"""

import os
import re

import brevsession as bs

KNOWN_FAULTS = {}

TAGS = {"title": "River Theme", "artist": "Studio Band", "album": "Night Drives", "comment": "Take two",
        "genre": "Ambient", "date": "2024"}


class TagExport(bs.Scenario):
    def __init__(self, binary, out):
        super().__init__(binary, out, "tagexport", KNOWN_FAULTS)
        self.river = os.path.join(self.work, "river.ogg")
        tone = os.path.join(self.work, "tone.wav")
        bs.run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", tone, "synth", "2", "sine", "440", "vol", "0.5")
        args = ["ffmpeg", "-v", "error", "-y", "-i", tone, "-c:a", "libvorbis"]
        for key, value in TAGS.items():
            args += ["-metadata", f"{key}={value}"]
        bs.run(*args, self.river)
        self.cover = os.path.join(self.work, "cover.png")
        self.covered = os.path.join(self.work, "covered.mp3")
        bs.run("ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=64x64", "-frames:v", "1", self.cover)
        bs.run("ffmpeg", "-v", "error", "-y", "-i", tone, "-i", self.cover, "-map", "0:a", "-map", "1:v", "-c:a",
               "libmp3lame", "-c:v", "copy", "-id3v2_version", "3", "-metadata", "title=Covered", self.covered)

    def open_file(self, path, tab):
        self.app.menu("File", "Open...")
        self.app.window(title="Open")
        self.app.choose_file(path)
        bs.wait_for("the Open dialog to close", lambda: not any(w.name == "Open" for w in self.app.frames()))
        self.app.wait_node("the file's tab", "check box", tab)

    def open_ogg(self):
        self.open_file(self.river, "river")

    def panel(self, command):
        self.app.menu("Export", command, role="push button")
        return bs.wait_for("the save panel", lambda: next((w for w in self.app.frames() if w.roleName == "dialog"),
                                                            None), 10)

    def choose_format(self, dialog, name, suffix, screenshot=None):
        menu = self.app.wait_node("the Format menu", "combo box", within=dialog, description="File format")
        self.app.click(menu)
        self.app.click(self.app.wait_node(f"the {name} item", "list item", name=name))
        field = self.app.wait_node("the file name field", "text", within=dialog)
        bs.wait_for(f"the {suffix} suffix", lambda: field.queryText().getText(0, -1).endswith(suffix), 5)
        if screenshot:
            self.app.screenshot(os.path.join(self.out, screenshot))

    def save_and_check(self, name, chosen=None):
        path = os.path.join(self.work, name)
        self.app.choose_file(chosen or path)
        bs.wait_for(f"the exported {name}", lambda: os.path.exists(path) and os.path.getsize(path) > 1000, 20)
        out = bs.run("ffprobe", "-v", "error", "-show_entries", "format_tags:stream_tags", "-of", "default=nw=1",
                     path)
        found = {m.group(1).lower(): m.group(2) for m in re.finditer(r"TAG:([^=\n]+)=([^\n]*)", out)}
        wrong = {k: found.get(k) for k, v in TAGS.items() if not (found.get(k) or "").startswith(v)}
        if wrong:
            raise bs.StepFailed(f"{name} holds {wrong} of the tags {TAGS}")

    def itunes_plus(self):
        folder = os.path.join(self.work, "plus")
        os.makedirs(folder)
        self.panel("Export As iTunes Plus AAC...")
        self.save_and_check(os.path.join("plus", "river.m4a"), folder)
        # The export is told done in an alert of its own.
        alert = self.app.alert(10)
        self.app.click(self.app.wait_node("the alert's OK", "push button", "OK", within=alert))
        bs.wait_for("the alert to close", lambda: not self.app.find("alert"), 5)

    def mpeg4(self):
        self.choose_format(self.panel("Export Audio File..."), "MPEG-4 Audio", ".m4a")
        self.save_and_check("river.m4a")

    def flac(self):
        self.choose_format(self.panel("Export Audio File..."), "FLAC", ".flac", "export-panel-flac.png")
        self.save_and_check("river.flac")

    def picture(self, path):
        """The MD5 of the file's attached picture, as ffmpeg extracts it."""
        png = path + ".png"
        bs.run("ffmpeg", "-v", "error", "-y", "-i", path, "-map", "0:v", "-c", "copy", "-f", "image2", png)
        return bs.run("md5sum", png).split()[0]

    def mp3_cover(self):
        self.open_file(self.covered, "covered")
        self.panel("Export As MP3...")
        again = os.path.join(self.work, "again.mp3")
        self.app.choose_file(again)
        bs.wait_for("the exported MP3", lambda: os.path.exists(again) and os.path.getsize(again) > 1000, 20)
        bs.wait_for("the MP3's picture", lambda: "attached_pic=1" in bs.run(
            "ffprobe", "-v", "error", "-show_entries", "stream_disposition=attached_pic", "-of", "default=nw=1",
            again), 10)
        if self.picture(again) != self.picture(self.covered):
            raise bs.StepFailed("the exported MP3's picture differs from the source's")

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: self.app.start_untitled()):
            return
        if not r.step("open-ogg", self.open_ogg):
            return
        r.step("itunes-plus-aac-carries-the-tags", self.itunes_plus)
        r.step("mpeg4-audio-carries-the-tags", self.mpeg4)
        r.step("flac-carries-the-tags", self.flac)
        r.step("an-mp3-keeps-its-cover", self.mp3_cover)


if __name__ == "__main__":
    bs.main(TagExport)
