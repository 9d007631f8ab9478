"""Idle cost: the CPU time of the real program, untraced, idling with its window open and its
sound device running, over 10 s: utime + stime of /proc/PID/stat (all its threads, in clock
ticks), and the same from the threads' schedstat in nanoseconds for the finer figure."""

import os
import time

from session import Row, end

SECONDS = 10
SETTLE_S = 2
TARGET_PERCENT = 1.0


def ticks(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def thread_ns(pid):
    """Nanoseconds on the CPU, by thread name."""
    by_name = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            name = open(f"/proc/{pid}/task/{tid}/comm").read().strip()
            ns = int(open(f"/proc/{pid}/task/{tid}/schedstat").read().split()[0])
        except OSError:
            continue
        by_name[name] = by_name.get(name, 0) + ns
    return by_name


def measure(session):
    program = session.start(session.workdir("idle"), traced=False)
    try:
        time.sleep(SETTLE_S)
        ticks_before, ns_before, started = ticks(program.pid), thread_ns(program.pid), time.monotonic()
        time.sleep(SECONDS)
        ticks_after, ns_after, ended = ticks(program.pid), thread_ns(program.pid), time.monotonic()
        end(program)
    finally:
        program.close()
    wall = ended - started
    percent = (ticks_after - ticks_before) / os.sysconf("SC_CLK_TCK") / wall * 100
    threads = {name: (ns_after[name] - ns_before.get(name, 0)) / 1e9 / wall * 100
               for name in ns_after}
    split = ", ".join(f"{name} {share:.2f} %" for name, share in
                      sorted(threads.items(), key=lambda item: -item[1]) if share >= 0.01)
    return [Row(f"idle cost over {SECONDS} s", f"{percent:.2f} % of one core "
                f"(schedstat {sum(threads.values()):.3f} %: {split})",
                f"≤ {TARGET_PERCENT:g} %", percent <= TARGET_PERCENT)]
