#!/usr/bin/python3
"""How late a SCHED_FIFO thread wakes on this machine, without JACK: a timer
loop at the 64-frame period of 48 kHz, re-anchored after a late wake-up as a
timed driver does. Wake-ups later than a whole period are what a JACK dummy
server counts as xruns whatever its clients do.
`bench/rt-wake-lateness.py [seconds]` (60 by default; root or an rtprio limit)."""

import os
import sys
import time

PERIOD = 64 / 48000.0


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 60.0
    os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(10))
    late = []
    end = time.monotonic() + seconds
    due = time.monotonic() + PERIOD
    while time.monotonic() < end:
        wait = due - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        woke = time.monotonic()
        late.append(woke - due)
        due += PERIOD
        if woke > due:
            due = woke + PERIOD
    late.sort()
    n = len(late)
    over = sum(1 for x in late if x > PERIOD)
    print("cycles %d; lateness us: p50 %.0f  p99.9 %.0f  max %.0f; later than a period %d (%.1f a minute)"
          % (n, late[n // 2] * 1e6, late[int(n * 0.999)] * 1e6, late[-1] * 1e6, over, over * 60 / seconds))


if __name__ == "__main__":
    main()
