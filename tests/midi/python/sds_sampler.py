"""A sampler on JACK MIDI that speaks the Sample Dump Standard (mido).

Commands, one per line on stdin, each answered by one line:
  receive JSON   take dumps: options nak_at, wait_at, cancel_at (packet
                 numbers, each acted on once), silent, paced (no answers)
  serve JSON     answer a dump request: bits, rate_period, values (signed
                 ints), loop_start, loop_end, loop_type, corrupt_at (one
                 packet sent once with a wrong checksum), cancel_at
  ping           sends a note-off (the connections' warm-up)
  report         "report JSON" with what was received
"""
import json
import queue
import sys
import threading
import time

import mido

import sds_standard as sds


def main(argv):
    out_client, out_name, in_client, in_name = argv[:4]
    mido.set_backend('mido.backends.rtmidi/UNIX_JACK')
    inbox = queue.Queue()
    out = mido.open_output(out_name, client_name=out_client)
    mido.open_input(in_name, client_name=in_client, callback=lambda m: inbox.put(list(m.bytes())))
    state = {"dumps": [], "requests": [], "others": [], "naks_received": 0, "cancels": 0, "waits_sent": 0,
             "warm": 0}
    lock = threading.Lock()
    mode = {"name": None, "opts": {}}
    done_once = set()

    def send(msg):
        out._rt.send_message(msg)

    def once(key):
        if key in done_once:
            return False
        done_once.add(key)
        return True

    def take_dump(msg, opts):
        k = sds.kind(msg)
        dumps = state["dumps"]
        if k == sds.HEADER:
            h = sds.parse_header(msg)
            dumps.append({"header": h, "words": [], "packets": [], "bad": 0})
            if not opts.get("silent") and not opts.get("paced"):
                send(sds.handshake(sds.ACK, h["channel"], 0))
        elif k == sds.PACKET and dumps:
            d = dumps[-1]
            p = sds.parse_packet(msg)
            n = p["number"]
            ch = p["channel"]
            if opts.get("silent"):
                return
            if opts.get("cancel_at") == n and once("cancel"):
                send(sds.handshake(sds.CANCEL, ch, n))
                return
            if opts.get("nak_at") == n and once("nak"):
                send(sds.handshake(sds.NAK, ch, n))
                return
            if not p["valid"]:
                d["bad"] += 1
            d["packets"].append(n)
            bits = d["header"]["bits"]
            left = d["header"]["length"] - len(d["words"])
            count = min(sds.words_per_packet(bits), left)
            d["words"] += sds.decode_words(p["data"], bits, count)
            if opts.get("paced"):
                return
            if opts.get("wait_at") == n and once("wait"):
                send(sds.handshake(sds.WAIT, ch, n))
                state["waits_sent"] += 1
                time.sleep(0.5)
            send(sds.handshake(sds.ACK, ch, n))
        elif k == sds.CANCEL:
            state["cancels"] += 1
        else:
            state["others"].append(msg[:6])

    def serve(msg, opts):
        k = sds.kind(msg)
        if k == sds.REQUEST:
            state["requests"].append(sds.join7(msg[4:6]))
            if opts.get("silent"):
                return
            bits = opts["bits"]
            values = opts["values"]
            ch = msg[2]
            send(sds.header(ch, sds.join7(msg[4:6]), bits, opts["rate_period"], len(values), opts.get("loop_start", 0),
                            opts.get("loop_end", 0), opts.get("loop_type", 0x7F)))
            serve_state.update(ch=ch, next=0, bits=bits, values=values, sent_header=True)
        elif k in (sds.ACK, sds.NAK) and serve_state.get("sent_header"):
            if k == sds.NAK:
                state["naks_received"] += 1
                n = max(serve_state["next"] - 1, 0)
            else:
                n = serve_state["next"]
                serve_state["next"] = n + 1
            bits = serve_state["bits"]
            per = sds.words_per_packet(bits)
            values = serve_state["values"]
            total = (len(values) + per - 1) // per
            if n >= max(total, 1) or (n >= total and total > 0):
                return
            if opts.get("cancel_at") == n and once("cancel"):
                send(sds.handshake(sds.CANCEL, serve_state["ch"], n))
                return
            msg = sds.packet(serve_state["ch"], n, values[n * per:(n + 1) * per], bits)
            if opts.get("corrupt_at") == n and once("corrupt"):
                msg[125] ^= 0x01
            send(msg)
        elif k == sds.CANCEL:
            state["cancels"] += 1

    serve_state = {}

    def worker():
        while True:
            msg = inbox.get()
            with lock:
                # A note-off is no dump message, in any mode: the warm-up,
                # and the mark a test sends after what it waits for.
                if msg[0] & 0xF0 == 0x80:
                    state["warm"] += 1
                elif mode["name"] == "receive":
                    take_dump(msg, mode["opts"])
                elif mode["name"] == "serve":
                    serve(msg, mode["opts"])

    threading.Thread(target=worker, daemon=True).start()
    print('ready', flush=True)
    for line in sys.stdin:
        words = line.split(None, 1)
        if not words:
            continue
        cmd = words[0]
        if cmd == 'quit':
            break
        with lock:
            if cmd in ('receive', 'serve'):
                # Each command starts a fresh record.
                state.update(dumps=[], requests=[], others=[], naks_received=0, cancels=0, waits_sent=0)
                done_once.clear()
                serve_state.clear()
                mode["name"] = cmd
                mode["opts"] = json.loads(words[1]) if len(words) > 1 else {}
                print('ok', flush=True)
            elif cmd == 'ping':
                send([0x80, 0, 0])
                print('ok', flush=True)
            elif cmd == 'report':
                print('report ' + json.dumps(state), flush=True)


if __name__ == '__main__':
    main(sys.argv[1:])
