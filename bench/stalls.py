"""The machine's own stalls: how late a real-time thread (bench_wake_probe, SCHED_FIFO at the
audio thread's priority) wakes from sleeps of one 64-frame buffer, 1.33 ms, for a minute with
the machine as it is and a minute with a CPU hog on every core. A wake more than a buffer late
lets the card run dry whatever the program does; on a virtual machine the host's scheduling of
its CPUs makes those."""

import subprocess

from load import Hog
from session import Row

SECONDS = 60
PERIOD_US = 1333


def probe(session):
    out = subprocess.run([session.binary("bench_wake_probe"), str(SECONDS), str(PERIOD_US)],
                         capture_output=True, text=True, check=True, timeout=SECONDS + 30).stdout
    wakes, median, p99, worst, over_1, over_2, over_5 = (int(x) for x in out.split())
    return (f"median {median} µs, p99 {p99} µs, worst {worst / 1000:.1f} ms; late by more than "
            f"1 / 2.5 / 5 ms: {over_1} / {over_2} / {over_5} of {wakes}")


def measure(session):
    idle = probe(session)
    hog = Hog()
    try:
        busy = probe(session)
    finally:
        hog.stop()
    return [Row(f"a real-time thread's wake-ups, every {PERIOD_US / 1000:.2f} ms for {SECONDS} s",
                f"as the machine is: {idle}; under a CPU hog on every core: {busy}", "report",
                None)]
