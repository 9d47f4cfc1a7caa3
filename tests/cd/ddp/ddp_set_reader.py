#!/usr/bin/python3
"""Reads a DDP 2.00 image set folder from its byte tables alone and prints
one line per record, fields decoded, for the tests to compare:

  ID <DDPID> UPC=<upc> TYPE=<type>
  MAP <DST> SUB=<sub> DSL=<n> DSS=<n|-> PRE2=<n|-> TRK=<trk> SIZ=<siz> DSI=<name> OFS=<n>
  PQ <TRK> <IDX> <MM>:<SS>:<FF> CB1=<cb1> ISRC=<isrc> UPC=<upc>
  TXT <name>=<digest>
The PQ file and the image are found through the map; the PQ file must be
whole 64-byte records, the map whole 128-byte records.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
from ddpread import DDPID, DDPMS, PQ, records  # noqa: E402


def number(text):
    text = text.strip()
    return str(int(text)) if text else '-'


def main(folder):
    ident = next(records(open(os.path.join(folder, 'DDPID'), 'rb').read(), DDPID))
    print('ID %s UPC=%s TYPE=%s' % (ident['DDPID'], ident['UPC'].strip(), ident['TYPE']))
    pq_name = None
    for m in records(open(os.path.join(folder, 'DDPMS'), 'rb').read(), DDPMS):
        assert m['MPV'] == 'VVVM', m['MPV']
        dsi = m['DSI'].split(' ')[0]
        print('MAP %s SUB=%s DSL=%s DSS=%s PRE2=%s TRK=%s SIZ=%s DSI=%s OFS=%s' % (
            m['DST'], m['SUB'].strip(), number(m['DSL']), number(m['DSS']), number(m['PRE2']), m['TRK'].strip(),
            m['SIZ'], dsi, m['OFS']))
        if m['DST'] == 'S0' and m['SUB'] == 'PQ DESCR':
            pq_name = dsi
        if m['DST'] == 'D0':
            size = os.path.getsize(os.path.join(folder, dsi))
            assert int(m['DSL']) == size // 2352, (m['DSL'], size)
    for d in records(open(os.path.join(folder, pq_name), 'rb').read(), PQ):
        assert d['SPV'] == 'VVVS' and d['HRS'] == '00' and d['CB2'] == '  ' and d['TXT'] == ' ' * 19
        print('PQ %s %s %s:%s:%s CB1=%s ISRC=%s UPC=%s' % (d['TRK'], d['IDX'], d['MIN'], d['SEC'], d['FRM'],
                                                          d['CB1'], d['ISRC'].strip(), d['UPC'].strip()))
    for line in open(os.path.join(folder, 'MD5-Checksum.txt'), encoding='utf-8').read().splitlines():
        print('TXT ' + line)


main(sys.argv[1])
