"""Start-up: from the exec of the real program to the first present of its whole start screen,
less the 800 ms the program waits on purpose (300 ms after the banner, 500 ms after the second
line), beside the plain SDL2 reference's (reference.cpp) from its exec to its first picture,
runs taken by turns. The exec moment is taken just before the launch, on the clock the backend
traces with."""

import os
import statistics
import time

import backend_trace
from session import Row, end

RUNS = 5
PROGRAM_WAITS_MS = 800
TARGET_MS = 150
TARGET_RATIO = 1.1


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


def reference_run(session):
    directory = session.workdir("startup-reference")
    launched_ns = time.monotonic_ns()
    reference = session.start_reference(directory, session.audio_env(), frames=64)
    reference.close()
    return (int(reference.opened[2]) - launched_ns) / 1e6


def measure(session):
    runs, reference = [], []
    for _ in range(RUNS):
        runs.append(one_run(session))
        reference.append(reference_run(session))
    first = statistics.median(r[0] for r in runs)
    full = statistics.median(r[1] for r in runs)
    floor = statistics.median(reference)
    ratio = full / floor
    return [Row("start-up to the first frame, less 800 ms of waits",
                f"{full:.1f} ms (median of {RUNS}; first present {first:.1f} ms); the reference "
                f"{floor:.1f} ms: ratio {ratio:.2f}",
                f"≤ {TARGET_MS} ms; ratio ≤ {TARGET_RATIO}",
                full <= TARGET_MS and ratio <= TARGET_RATIO)]
