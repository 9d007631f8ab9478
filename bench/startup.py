"""Start-up: from the exec of the real program to the first present of its whole start screen,
less the 800 ms the program waits on purpose (300 ms after the banner, 500 ms after the second
line). The exec moment is taken just before the launch, on the clock the backend traces with."""

import os
import statistics
import time

import backend_trace
from session import Row, end

RUNS = 5
PROGRAM_WAITS_MS = 800
TARGET_MS = 150


def first_full_frame_ns(trace):
    """The first present that showed the start screen whole: the idle program draws nothing
    after it, so its draw count is that of the last present."""
    final_count = trace.presents[-1][1]
    return next(ns for ns, count in trace.presents if count == final_count)


def one_run(session):
    directory = session.workdir("startup")
    launched_ns = time.monotonic_ns()  # CLOCK_MONOTONIC, as std::chrono::steady_clock
    program = session.start(directory)
    try:
        time.sleep(0.5)
        end(program)
        trace = backend_trace.read(os.path.join(directory, "trace"))
    finally:
        program.close()
    first_ns = trace.presents[0][0]
    full_ns = first_full_frame_ns(trace)
    return (first_ns - launched_ns) / 1e6 - PROGRAM_WAITS_MS, (full_ns - launched_ns) / 1e6 - PROGRAM_WAITS_MS


def measure(session):
    runs = [one_run(session) for _ in range(RUNS)]
    first = statistics.median(r[0] for r in runs)
    full = statistics.median(r[1] for r in runs)
    return [Row("start-up to the first frame, less 800 ms of waits",
                f"{full:.1f} ms (median of {RUNS}; first present {first:.1f} ms)",
                f"≤ {TARGET_MS} ms", full <= TARGET_MS)]
