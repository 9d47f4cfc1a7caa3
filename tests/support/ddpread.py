#!/usr/bin/python3
"""A DDP 2.00 image set read from its byte tables alone (DDPID 128 bytes,
DDPMS records of 128 bytes, PQ descriptors of 64 bytes, the image as
headerless 16-bit little-endian stereo, 588 frames a sector).

As a program: ddpread.py FOLDER [SONG.wav ...] prints the set as JSON and,
given the songs (16-bit stereo WAVs in disc order), checks that each song's
samples lie in the image from the sector its track's index 1 names, that
every pause is digital silence, that the first PRE2 sectors of the image are
the first pause before track 1 index 1, and that the lead-out stands at the
image's end; it exits 1 naming each problem.
"""
import json
import os
import sys
import wave

import numpy

SECTOR_FRAMES = 588
SECTOR_BYTES = 2352

DDPID = [('DDPID', 8), ('UPC', 13), ('MSS', 8), ('MSL', 8), ('MED', 1), ('MID', 48), ('BK', 1), ('TYPE', 2),
         ('NSIDE', 1), ('SIDE', 1), ('NLAYER', 1), ('LAYER', 1), ('SIZ', 2), ('TXT', 33)]
DDPMS = [('MPV', 4), ('DST', 2), ('DSP', 8), ('DSL', 8), ('DSS', 8), ('SUB', 8), ('CDM', 2), ('SSM', 1),
         ('SCR', 1), ('PRE1', 4), ('PRE2', 4), ('PST', 4), ('MED', 1), ('TRK', 2), ('IDX', 2), ('ISRC', 12),
         ('SIZ', 3), ('DSI', 17), ('NEW', 1), ('PRE1NXT', 4), ('PAUSEADD', 8), ('OFS', 9), ('PAD', 15)]
PQ = [('SPV', 4), ('TRK', 2), ('IDX', 2), ('HRS', 2), ('MIN', 2), ('SEC', 2), ('FRM', 2), ('CB1', 2),
      ('CB2', 2), ('ISRC', 12), ('UPC', 13), ('TXT', 19)]


def records(data, fields):
    size = sum(w for _, w in fields)
    if len(data) % size:
        raise SystemExit('partial record')
    for i in range(len(data) // size):
        rec, at, out = data[i * size:(i + 1) * size], 0, {}
        for name, width in fields:
            out[name] = rec[at:at + width].decode('latin-1')
            at += width
        yield out


def number(text):
    text = text.strip()
    return int(text) if text else 0


def read_set(folder):
    """The set's records, the PQ times as sectors, and the image's path."""
    with open(os.path.join(folder, 'DDPID'), 'rb') as f:
        ident = next(records(f.read(), DDPID))
    with open(os.path.join(folder, 'DDPMS'), 'rb') as f:
        maps = list(records(f.read(), DDPMS))
    main = next(m for m in maps if m['DST'] == 'D0')
    pq_map = next(m for m in maps if m['DST'] == 'S0' and m['SUB'] == 'PQ DESCR')
    with open(os.path.join(folder, pq_map['DSI'].split(' ')[0]), 'rb') as f:
        descriptors = []
        for d in records(f.read(), PQ):
            sector = (number(d['HRS']) * 60 + number(d['MIN'])) * 4500 + number(d['SEC']) * 75 + number(d['FRM'])
            descriptors.append({'track': d['TRK'], 'index': number(d['IDX']), 'sector': sector,
                                'isrc': d['ISRC'].strip(), 'upc': d['UPC'].strip()})
    return {
        'upc': ident['UPC'].strip(),
        'image': os.path.join(folder, main['DSI'].split(' ')[0]),
        'dsl': number(main['DSL']),
        'dss': number(main['DSS']),
        'pre2': number(main['PRE2']),
        'pq': descriptors,
    }


def tracks_of(ddp):
    """Per track number: its index 0 and index 1 sectors (index 0 = index 1 without a pause) and ISRC."""
    out = {}
    for d in ddp['pq']:
        if d['track'] in ('AA', '00'):
            continue
        t = out.setdefault(int(d['track']), {})
        t['index%d' % d['index']] = d['sector']
        if d['index'] == 1:
            t['isrc'] = d['isrc']
    for t in out.values():
        t.setdefault('index0', t['index1'])
    return [out[n] for n in sorted(out)]


def image_frames(path):
    return numpy.fromfile(path, dtype='<i2').reshape(-1, 2)


def song_frames(path):
    with wave.open(path, 'rb') as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 2:
            raise SystemExit('%s: not 16-bit stereo' % path)
        return numpy.frombuffer(w.readframes(w.getnframes()), dtype='<i2').reshape(-1, 2)


def check(folder, songs):
    """The problems of the set against the songs, in words; empty when none."""
    ddp = read_set(folder)
    problems = []
    size = os.path.getsize(ddp['image'])
    if size % SECTOR_BYTES:
        problems.append('the image is %d bytes, no whole number of sectors' % size)
    image = image_frames(ddp['image'])
    sectors = len(image) // SECTOR_FRAMES
    if ddp['dsl'] != sectors:
        problems.append('DSL says %d sectors, the image holds %d' % (ddp['dsl'], sectors))
    tracks = tracks_of(ddp)
    # The stream starts at the disc's start (DSS 0): a PQ time is a place in
    # the image, and the first pause, PRE2 sectors, is the image's beginning.
    if ddp['dss'] != 0:
        problems.append('DSS is %d, the stream does not start at the disc start' % ddp['dss'])
    if tracks and tracks[0]['index1'] != ddp['pre2']:
        problems.append('track 1 index 1 at sector %d, PRE2 counts %d' % (tracks[0]['index1'], ddp['pre2']))
    leadouts = [d['sector'] for d in ddp['pq'] if d['track'] == 'AA']
    if not leadouts or any(s != sectors for s in leadouts):
        problems.append('lead-out at %s, the image ends at sector %d' % (leadouts, sectors))
    if len(songs) != len(tracks):
        problems.append('%d songs, %d tracks' % (len(songs), len(tracks)))
        return problems
    covered = numpy.zeros(len(image), dtype=bool)
    for n, (song, track) in enumerate(zip(songs, tracks), 1):
        frames = song_frames(song)
        at = track['index1'] * SECTOR_FRAMES
        part = image[at:at + len(frames)]
        if len(part) != len(frames):
            problems.append('track %d: the image ends inside the song' % n)
            continue
        differ = int(numpy.count_nonzero(part != frames))
        if differ:
            problems.append('track %d: %d samples differ from the song from sector %d' % (n, differ, track['index1']))
        covered[at:at + len(frames)] = True
        pause = image[track['index0'] * SECTOR_FRAMES:at]
        if numpy.count_nonzero(pause):
            problems.append('track %d: its pause holds %d non-zero samples' % (n, numpy.count_nonzero(pause)))
    rest = image[~covered]
    if numpy.count_nonzero(rest):
        problems.append('%d non-zero samples outside the songs' % numpy.count_nonzero(rest))
    return problems


def main(argv):
    folder, songs = argv[1], argv[2:]
    ddp = read_set(folder)
    print(json.dumps({'upc': ddp['upc'], 'pre2': ddp['pre2'], 'dsl': ddp['dsl'], 'tracks': tracks_of(ddp),
                      'leadout': [d['sector'] for d in ddp['pq'] if d['track'] == 'AA']}))
    problems = check(folder, songs) if songs else []
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
