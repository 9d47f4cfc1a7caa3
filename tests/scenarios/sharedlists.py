"""A list of a few kilobytes whose shared references expand to gigabytes
(arrays, each holding the next one twice, over one 30,000-byte text),
met through File > Open...: as the application chunk ('BReV') of a WAV, the
file opens with its tab and the chunk is left unread; as the archive of a
project package, an alert says why the package could not be read. Either
way the program keeps running and its memory stays well under a gigabyte.

usage: sharedlists.py BREVANE_BINARY OUTPUT_DIR
"""

import os
import struct

import brevsession as bs
from projects import CLOSE_QUESTION, Projects

KNOWN_FAULTS = {
    "running-after-the-alert": "now and then the program aborts (malloc_consolidate: unaligned fastbin chunk) "
    "while the project closed for a package that then fails to open is freed; a package whose MetaData.plist is "
    "plain garbage does the same",
}

MOST_MEMORY = 1 << 30


def shared_reference_list(levels=20, text_bytes=30000):
    """A binary property list written by hand: object 0 the text, object k
    an array holding object k - 1 twice."""
    objects = [b"\x5f\x11" + struct.pack(">H", text_bytes) + b"t" * text_bytes]
    objects += [bytes([0xA2, k - 1, k - 1]) for k in range(1, levels + 1)]
    body, offsets = b"bplist00", []
    for o in objects:
        offsets.append(len(body))
        body += o
    table = len(body)
    body += b"".join(struct.pack(">H", o) for o in offsets)
    return body + bytes(6) + bytes([2, 1]) + struct.pack(">QQQ", len(objects), levels, table)


def with_riff_chunk(wav, chunk_id, payload):
    """The WAV with a chunk appended and its RIFF size set again."""
    with open(wav, "rb") as f:
        data = f.read()
    chunk = chunk_id + struct.pack("<I", len(payload)) + payload + (b"\0" if len(payload) % 2 else b"")
    data += chunk
    with open(wav, "wb") as f:
        f.write(data[:4] + struct.pack("<I", len(data) - 8) + data[8:])


def peak_memory(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    return 0


class SharedLists(Projects):
    """The projects scenario's packages, questions and File > Open..."""

    def __init__(self, binary, out):
        bs.Scenario.__init__(self, binary, out, "sharedlists", KNOWN_FAULTS)
        self.list = shared_reference_list()
        self.wav = os.path.join(self.work, "shared.wav")
        bs.run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", self.wav, "synth", "0.1", "sine", "440")
        # Eighteen levels in the chunk: half a million nodes, which its
        # reader's node bound lets through, and 7.9 GB of text.
        with_riff_chunk(self.wav, b"BReV", b"BReV" + shared_reference_list(18))

    def still_small(self):
        if not self.app.running():
            raise bs.StepFailed(f"brevane ended with status {self.app.proc.returncode}")
        peak = peak_memory(self.app.proc.pid)
        print(f"  peak memory {peak / (1 << 20):.0f} MB")
        if peak > MOST_MEMORY:
            raise bs.StepFailed(f"brevane's memory rose to {peak / (1 << 20):.0f} MB")

    def run(self):
        self.desktop.start()
        self.app = bs.App(self.binary, self.desktop)
        r = self.results
        if not r.step("start", lambda: self.app.start_untitled()):
            return

        def wav_opens():
            self.open_path(self.wav)
            self.app.wait_node("the shared tab", "check box", "shared", timeout=20)
            if self.alerts():
                raise bs.StepFailed(f"an alert: {[' / '.join(self.app.texts(a)) for a in self.alerts()]}")
            self.still_small()
        if not r.step("wav-with-shared-chunk-opens", wav_opens):
            return

        def saved_twice():
            self.app.key("ctrl+s")
            self.app.choose_file(self.package("shared"))
            bs.wait_for("the project package", lambda: os.path.isdir(self.package("shared")), 15)
            self.app.window(title="shared", timeout=15)
            self.app.menu("File", "Save As...")
            self.app.choose_file(self.package("other"))
            self.app.window(title="other", timeout=15)
        if not r.step("saved-projects", saved_twice):
            return

        def package_refused():
            with open(os.path.join(self.package("shared"), "MetaData.plist"), "wb") as f:
                f.write(self.list)
            self.open_path(self.package("shared"))
            asked = self.answer("OK")
            if CLOSE_QUESTION not in asked:
                raise bs.StepFailed(f"the first question is {asked!r}")
            alert = self.app.alert(20)
            self.app.screenshot(os.path.join(self.out, "sharedlists-package-alert.png"))
            text = " / ".join(self.app.texts(alert))
            print(f"  alert: {text!r}")
            for said in ("\"MetaData.plist\" could not be read", "property list expands to 31457280000 bytes"):
                if said not in text:
                    raise bs.StepFailed(f"the alert says {text!r}")
            self.still_small()
        if not r.step("package-with-shared-archive-refused", package_refused):
            return

        def running_after_the_alert():
            alert = self.app.alert(5)
            self.app.click(self.app.find("push button", "OK", within=alert) or self.app.find("push button", within=alert))
            bs.wait_for("the alert to close", lambda: alert not in self.alerts(), 5)
            self.app.window(contains="Brevane", timeout=10)
            self.still_small()
        r.step("running-after-the-alert", running_after_the_alert)


if __name__ == "__main__":
    bs.main(SharedLists)
