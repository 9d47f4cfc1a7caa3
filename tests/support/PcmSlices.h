#pragma once
// Whether a file holds given slices of another, both read by a small Python
// reader apart from our code: WAV by scipy, AIFF, AIFF-C and CAF (integer and
// float) by the readers here. Sox clips floats beyond full scale and reads
// float CAF scaled by its peak; sndfile-convert scales such floats down.

#include <cstdio>
#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace brevtest {

// Samples travel as 32-bit floats, so a 64-bit original is expected rounded
// to float32; `tol` is in full scale.
constexpr const char kPcmSlicesScript[] = R"(import sys, struct, numpy as np
from scipy.io import wavfile
def ints(data, width, count, big):
    a = np.frombuffer(data[:count * width], np.uint8).reshape(count, width).astype(np.int64)
    if not big: a = a[:, ::-1]
    v = sum(a[:, i] << (8 * (width - 1 - i)) for i in range(width))
    return (v - (v >= 1 << (8 * width - 1)) * (1 << (8 * width))) / float(1 << (8 * width - 1))
def chunks(b, pos, big64):
    while pos + (12 if big64 else 8) <= len(b):
        if big64:
            cid, n = b[pos:pos + 4], struct.unpack('>q', b[pos + 4:pos + 12])[0]
            pos += 12
            if n < 0: n = len(b) - pos
        else:
            cid, n = b[pos:pos + 4], struct.unpack('>I', b[pos + 4:pos + 8])[0]
            pos += 8
        yield cid, b[pos:pos + n]
        pos += n + (0 if big64 else n & 1)
def aiff(b):
    c = dict(chunks(b, 12, False))
    ch, frames, bits = struct.unpack('>hIh', c[b'COMM'][:8])
    kind = c[b'COMM'][18:22] if b[8:12] == b'AIFC' else b'NONE'
    off = struct.unpack('>I', c[b'SSND'][:4])[0]
    data, n = c[b'SSND'][8 + off:], ch * frames
    if kind.lower() == b'fl32': return np.frombuffer(data, '>f4', n), ch
    if kind.lower() == b'fl64': return np.frombuffer(data, '>f8', n), ch
    return ints(data, bits // 8, n, kind != b'sowt'), ch
def caf(b):
    c = dict(chunks(b, 8, True))
    rate, fmt, flags, bpp, fpp, ch, bits = struct.unpack('>d4sIIIII', c[b'desc'][:32])
    data = c[b'data'][4:]
    n = len(data) // (bits // 8) // ch * ch
    if flags & 1: return np.frombuffer(data, ('<' if flags & 2 else '>') + 'f%d' % (bits // 8), n), ch
    return ints(data, bits // 8, n, not flags & 2), ch
def load(p):
    if p.endswith('.wav'):
        x = wavfile.read(p)[1]
        if x.dtype == np.uint8: x = (x.astype(np.float64) - 128) / 128
        elif x.dtype == np.int16: x = x / 32768.0
        elif x.dtype == np.int32: x = x / 2147483648.0
        x = np.asarray(x, dtype=np.float64)
        return x.reshape(len(x), -1)
    b = open(p, 'rb').read()
    x, ch = caf(b) if b[:4] == b'caff' else aiff(b)
    return np.asarray(x, dtype=np.float64).reshape(-1, ch)
orig, saved, tol = load(sys.argv[1]), load(sys.argv[2]), float(sys.argv[3])
parts = [orig[int(a or 0):int(b) if b else None] for a, b in (r.split(':') for r in sys.argv[4:])]
want = np.concatenate(parts).astype(np.float32).astype(np.float64)
if saved.shape != want.shape: sys.exit('shape %s, want %s' % (saved.shape, want.shape))
d = np.abs(saved - want)
if d.max() > tol: sys.exit('largest difference %g at %s' % (d.max(), np.unravel_index(d.argmax(), d.shape)))
)";

// "" when `edited` holds the `slices` of `original` (Python's notation,
// "0:5000 9000:") within `tol` full scale; else what differs. The script is
// written into `scratch`.
inline std::string pcmSlicesDiffer(const std::string& original, const std::string& edited, double tol,
                                   const std::string& slices, const std::string& scratch) {
  const std::string script = scratch + "/pcm_slices.py";
  std::ofstream(script) << kPcmSlicesScript;
  char t[32];
  std::snprintf(t, sizeof t, "%.17g", tol);
  std::string out;
  const int rc =
      RunCommand("/usr/bin/python3 '" + script + "' '" + original + "' '" + edited + "' " + t + " " + slices, &out);
  return rc == 0 ? std::string() : out.empty() ? "the reader failed" : out;
}

}  // namespace brevtest
