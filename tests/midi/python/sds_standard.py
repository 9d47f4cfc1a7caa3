"""The MIDI Sample Dump Standard, written from its published byte layout.

Every message is universal non-real-time system exclusive:
    F0 7E <channel> <sub-ID> ... F7
Numbers of more than seven bits are sent seven bits per byte, the least
significant group first. Sample words are unsigned (all zeros is the most
negative value), left-justified in ceil(bits / 7) bytes, most significant
seven bits first. A data packet carries 120 data bytes and a checksum: the
XOR of every byte from 7E through the last data byte, masked to 7 bits.
"""

HEADER, PACKET, REQUEST = 0x01, 0x02, 0x03
WAIT, CANCEL, NAK, ACK = 0x7C, 0x7D, 0x7E, 0x7F


def split7(value, count):
    return [(value >> (7 * i)) & 0x7F for i in range(count)]


def join7(data):
    return sum((b & 0x7F) << (7 * i) for i, b in enumerate(data))


def kind(msg):
    if len(msg) < 5 or msg[0] != 0xF0 or msg[1] != 0x7E or msg[-1] != 0xF7:
        return None
    return msg[3]


def header(channel, sample, bits, period_ns, length, loop_start, loop_end, loop_type):
    return ([0xF0, 0x7E, channel, HEADER] + split7(sample, 2) + [bits] + split7(period_ns, 3) + split7(length, 3) +
            split7(loop_start, 3) + split7(loop_end, 3) + [loop_type, 0xF7])


def parse_header(msg):
    assert len(msg) == 21 and kind(msg) == HEADER
    return {"channel": msg[2], "sample": join7(msg[4:6]), "bits": msg[6], "period": join7(msg[7:10]),
            "length": join7(msg[10:13]), "loop_start": join7(msg[13:16]), "loop_end": join7(msg[16:19]),
            "loop_type": msg[19]}


def handshake(sub_id, channel, packet):
    return [0xF0, 0x7E, channel, sub_id, packet & 0x7F, 0xF7]


def request(channel, sample):
    return [0xF0, 0x7E, channel, REQUEST] + split7(sample, 2) + [0xF7]


def checksum(body):
    """body: 7E, channel, 02, packet number and the 120 data bytes."""
    s = 0
    for b in body:
        s ^= b
    return s & 0x7F


def bytes_per_word(bits):
    return (bits + 6) // 7


def words_per_packet(bits):
    return 120 // bytes_per_word(bits)


def encode_words(values, bits):
    """Signed integers in -2**(bits-1) .. 2**(bits-1)-1 to data bytes."""
    width = bytes_per_word(bits)
    shift = 7 * width - bits
    out = []
    for v in values:
        u = (v + (1 << (bits - 1))) << shift
        out += [(u >> (7 * (width - 1 - i))) & 0x7F for i in range(width)]
    return out


def decode_words(data, bits, count):
    width = bytes_per_word(bits)
    shift = 7 * width - bits
    out = []
    for i in range(count):
        u = 0
        for b in data[i * width:(i + 1) * width]:
            u = (u << 7) | (b & 0x7F)
        out.append((u >> shift) - (1 << (bits - 1)))
    return out


def packet(channel, number, values, bits):
    data = encode_words(values, bits)
    data += [0] * (120 - len(data))
    body = [0x7E, channel, PACKET, number & 0x7F] + data
    return [0xF0] + body + [checksum(body), 0xF7]


def parse_packet(msg):
    assert len(msg) == 127 and kind(msg) == PACKET
    return {"channel": msg[2], "number": msg[4], "data": msg[5:125], "checksum": msg[125],
            "valid": checksum(msg[1:125]) == msg[125]}
