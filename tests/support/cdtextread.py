#!/usr/bin/python3
"""CD-Text packs read from the pack format alone: 18-byte packs (type,
track, sequence, block and character position, 12 data bytes, CRC-16 of
the first 16 bytes with polynomial 0x1021 from 0, inverted, high byte
first).

As a program: cdtextread.py FILE prints, as JSON, the number of packs, the
packs of each type, the strings of each text type in order (disc first,
then the tracks), the first and last track, the SIZE_INFO counts and
languages of block 0; it exits 1 naming each problem (a CRC that fails,
sequence numbers that do not run 0, 1, 2, ..., a block past 256 packs, a
type outside 0x80-0x8F, SIZE_INFO counts that do not match the packs).
"""
import json
import sys

TEXT_TYPES = {0x80: 'TITLE', 0x81: 'PERFORMER', 0x82: 'SONGWRITER', 0x83: 'COMPOSER', 0x84: 'ARRANGER',
              0x85: 'MESSAGE', 0x86: 'DISC_ID', 0x8E: 'UPC_ISRC'}
NAMES = dict(TEXT_TYPES)
NAMES.update({0x87: 'GENRE', 0x88: 'TOC_INFO1', 0x89: 'TOC_INFO2', 0x8F: 'SIZE_INFO'})


def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) & 0xFFFF if crc & 0x8000 else (crc << 1) & 0xFFFF
    return crc ^ 0xFFFF


def read(data):
    problems = []
    if len(data) % 18:
        problems.append(f'{len(data)} bytes is not a whole number of packs')
    packs = [data[i:i + 18] for i in range(0, len(data) - len(data) % 18, 18)]
    counts, texts, pending, size_info = {}, {}, {}, b''
    sequence = {}
    for n, p in enumerate(packs):
        kind, block = p[0], (p[3] >> 4) & 7
        if crc16(p[:16]) != (p[16] << 8 | p[17]):
            problems.append(f'pack {n}: CRC fails')
        if not 0x80 <= kind <= 0x8F:
            problems.append(f'pack {n}: type {kind:02x}')
            continue
        want = sequence.get(block, 0)
        if p[2] != want % 256:
            problems.append(f'pack {n}: sequence {p[2]}, not {want % 256}')
        sequence[block] = want + 1
        if block != 0:
            continue
        name = NAMES.get(kind, f'{kind:02x}')
        counts[name] = counts.get(name, 0) + 1
        if kind in TEXT_TYPES:
            strings = texts.setdefault(name, [])
            buf = pending.get(name, b'') + bytes(p[4:16])
            while b'\0' in buf:
                text, buf = buf.split(b'\0', 1)
                strings.append(text.decode('latin-1'))
            pending[name] = buf
        elif kind == 0x8F:
            size_info += bytes(p[4:16])
    for block, n in sequence.items():
        if n > 256:
            problems.append(f'block {block}: {n} packs, more than 256')
    out = {'packs': len(packs), 'counts': counts, 'texts': texts}
    if len(size_info) >= 36:
        out['first_track'], out['last_track'] = size_info[1], size_info[2]
        told = {NAMES.get(0x80 + i, f'{0x80 + i:02x}'): c for i, c in enumerate(size_info[4:20]) if c}
        out['languages'] = list(size_info[28:36])
        if told != counts:
            problems.append(f'SIZE_INFO counts {told}, the packs {counts}')
    elif packs:
        problems.append('no SIZE_INFO')
    return out, problems


def main(argv):
    with open(argv[1], 'rb') as f:
        out, problems = read(f.read())
    print(json.dumps(out, indent=1))
    for p in problems:
        print('PROBLEM: ' + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
