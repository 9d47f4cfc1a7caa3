"""A 32-bit float file through the editor and the project's save, as a
person brings one from a mastering session: open a float WAV holding two
samples beyond full scale from File > Open..., cut a stretch, save the
project; the saved copy is 32-bit float still, shorter by the cut, and holds
the audio before and after the cut exactly, the samples at 1.5 and -2.0
among it.

usage: floatsave.py BREVANE_BINARY OUTPUT_DIR
"""

import os
import struct

import numpy
from scipy.io import wavfile

import brevsession as bs
import walk

KNOWN_FAULTS = {}


def caf_floats(path):
    """The frames of a 32-bit float CAF, read from its 'desc' and 'data'."""
    data = open(path, "rb").read()
    pos, desc, samples = 8, None, None
    while pos + 12 <= len(data):
        kind, size = data[pos:pos + 4], struct.unpack(">q", data[pos + 4:pos + 12])[0]
        body = data[pos + 12:] if size < 0 else data[pos + 12:pos + 12 + size]
        if kind == b"desc":
            desc = struct.unpack(">d4sIIIII", body[:32])
        elif kind == b"data":
            samples = body[4:]
        pos += 12 + len(body)
    _, fmt, flags, _, _, channels, bits = desc
    if fmt != b"lpcm" or not flags & 1 or bits != 32:
        raise bs.StepFailed(f"{os.path.basename(path)} holds {fmt} with flags {flags}, {bits} bits")
    order = "<" if flags & 2 else ">"
    return numpy.frombuffer(samples, order + "f4", len(samples) // 4 // channels * channels).reshape(-1, channels)


class FloatSave(walk.Walk):
    def __init__(self, binary, out):
        bs.Scenario.__init__(self, binary, out, "floatsave", KNOWN_FAULTS)
        self.views = {}
        self.tone = os.path.join(self.work, "tone.wav")
        self.project = os.path.join(self.work, "floats.brevproject")
        t = numpy.arange(walk.RATE * walk.SECONDS) / walk.RATE
        x = numpy.stack([0.5 * numpy.sin(2 * numpy.pi * 440 * t), 0.5 * numpy.sin(2 * numpy.pi * 660 * t)], axis=1)
        x[100, 0] = 1.5
        x[-100, 1] = -2.0
        self.original = x.astype(numpy.float32)
        wavfile.write(self.tone, walk.RATE, self.original)

    def cut(self):
        full = self.fpp()
        self.select(0.3, 0.6)
        self.app.key("BackSpace")
        bs.wait_for(f"the cut to shorten the file (1:{full} shown before)",
                    lambda: abs(self.fpp() - full * 0.7) <= 2 and self.overview_selection() is None, 5)
        self.app.screenshot(os.path.join(self.out, "floatsave-after-cut.png"))

    def saved_as_float(self):
        audio = self.saved_audio()
        described = (bs.run("soxi", "-V1", "-e", audio).strip(), bs.run("soxi", "-V1", "-b", audio).strip())
        if described != ("Floating Point PCM", "32"):
            raise bs.StepFailed(f"soxi reads {described} from {os.path.basename(audio)}")
        saved, n = caf_floats(audio), len(self.original)
        if not 0.65 * n < len(saved) < 0.75 * n:
            raise bs.StepFailed(f"{len(saved)} frames saved of {n}")
        # Before the cut's start (0.3) and after its end (0.6): as they were.
        head, tail = int(0.25 * n), int(0.35 * n)
        if not numpy.array_equal(saved[:head], self.original[:head]):
            first = numpy.argwhere(saved[:head] != self.original[:head])[0]
            raise bs.StepFailed(f"the frames before the cut differ, first at {first}")
        if not numpy.array_equal(saved[-tail:], self.original[-tail:]):
            raise bs.StepFailed("the frames after the cut differ")

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        for name, fn in [("start", self.start), ("open-float-wav", self.open_wav), ("cut", self.cut),
                         ("save", self.save)]:
            if not r.step(name, fn):
                return
        r.step("saved-copy-is-float", self.saved_as_float)
        r.step("quit", self.quit)


if __name__ == "__main__":
    bs.main(FloatSave)
