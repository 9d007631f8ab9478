"""Key-to-sound latency at play-out: the real program and the plain SDL2 reference (reference.cpp)
run side by side on one display, each on a steady card of its own that records when it played
every sample (playout.py). bench_key_latency presses letters into the two windows by turns,
through the X server, stamping each press on the steady clock; a key's latency runs from that
stamp to the moment the first sample of its tone (where it first reaches half its height) left
the card. Both programs see the same machine at the same time, so the ratio is fair under any
load."""

import os
import statistics
import subprocess

import audio
import backend_trace
import playout
from session import Row

KEYS = int(os.environ.get("BENCH_KEYS", 220))  # for each program
MEDIAN_TARGET_MS = 10
P99_TARGET_MS = 15


class Run:
    """One interleaved run: the program's trace, both programs' presses and cards' captures,
    and the reference's driver and buffer."""

    def __init__(self, trace, presses, reference_presses, captures, opened):
        self.trace, self.presses, self.reference_presses = trace, presses, reference_presses
        self.captures, self.opened = captures, opened


def run(session, audio=None, keys=KEYS, label="latency", after=None, reference_frames=128,
        gap_ms=None):
    """`audio(capture_path)` gives the environment of a sound path; the steady card's by
    default. `after()` runs once both programs have ended, before the cards' captures are
    read (a sound server closes its card then). `reference_frames`: the reference's buffer;
    `gap_ms`: (least, most) between a press and the next, into either window."""
    audio = audio or session.audio_env
    directory = session.workdir(label)
    captures = [os.path.join(directory, name) for name in ("program.card", "reference.card")]
    presses_path = os.path.join(directory, "presses")
    program = session.start(directory, audio=audio(captures[0]))
    reference = None
    try:
        reference = session.start_reference(directory, audio(captures[1]),
                                            frames=reference_frames)
        env = dict(os.environ, DISPLAY=session.display.name)
        gap = ["--gap", *map(str, gap_ms)] if gap_ms else []
        subprocess.run([session.binary("bench_key_latency"), presses_path, str(keys), *gap,
                        program.window.id, reference.window_id], env=env, check=True,
                       timeout=keys * 1.2 + 30)
        # Esc would go to whichever window has the focus; SIGTERM is a closed window.
        program.terminate()
        program.wait(30)
        reference.close()
        trace = backend_trace.read(os.path.join(directory, "trace"))
    finally:
        program.close()
        if reference is not None:
            reference.close()
        if after:
            after()
    presses = read_presses(presses_path)
    return Run(trace, presses[0], presses[1], [playout.read(path) for path in captures],
               reference.opened)


def read_presses(path):
    """bench_key_latency's stamps: the presses into the first window and into the second."""
    presses = ([], [])
    with open(path) as f:
        for line in f:
            window, ns = line.split()
            presses[int(window)].append(int(ns))
    return presses


def letter_tones(trace, presses):
    """For each press: its key's arrival, its StartTone and the StopTone that ended it."""
    found = []
    for pressed in presses:
        arrival = next(ns for ns in trace.keys if ns >= pressed)
        at = next(i for i, e in enumerate(trace.tones) if e.ns >= pressed and e.hz > 0)
        start, end_ = trace.tones[at], trace.tones[at + 1]
        if end_.hz != 0:
            raise audio.NotFound(f"the tone of the key pressed at {pressed} was not stopped")
        found.append((pressed, arrival, start, end_))
    return found


def figures(latencies):
    found = [ms for ms in latencies if ms is not None]
    return statistics.median(found), playout.percentile(found, 0.99), len(latencies) - len(found)


def recoveries(capture, presses, latencies):
    """For each underrun of the program's card amid sound: the keys' median latency in the 5 s
    before it against the key 1 to 5 s after it furthest from that, in ms."""
    changes = []
    for dry_ns, _ in capture.dry:
        before = [ms for ns, ms in zip(presses, latencies) if ms and dry_ns - 5e9 <= ns < dry_ns]
        after = [ms for ns, ms in zip(presses, latencies)
                 if ms and dry_ns + 1e9 <= ns < dry_ns + 5e9]
        if before and after:
            median = statistics.median(before)
            changes.append(max((ms - median for ms in after), key=abs))
    return changes


def at_least_buffers(trace, presses, latencies):
    """The latencies of the keys pressed while the program's device had its least buffers."""
    least = min(frames for _, frames, _ in trace.devices)
    return [ms for ns, ms in zip(presses, latencies) if trace.frames_at(ns) == least]


def measure_run(result, name="the steady card"):
    keys = playout.key_latencies(result.captures[0], result.presses)
    program = figures(keys)
    changes = recoveries(result.captures[0], result.presses, keys)
    reference = figures(playout.key_latencies(result.captures[1], result.reference_presses))
    ratio_median, ratio_p99 = program[0] / reference[0], program[1] / reference[1]
    missed = f"; keys without a tone: {program[2]} and {reference[2]}" if program[2] or \
        reference[2] else ""
    clicks = len(result.captures[0].dry), len(result.captures[1].dry)
    if any(clicks):
        missed += f"; underruns amid sound: program {clicks[0]}, reference {clicks[1]}"
    if changes:
        missed += (f"; the latency 1 to 5 s after each of the program's within "
                   f"{max(abs(c) for c in changes):.3f} ms of the 5 s before")
    sizes = {frames for _, frames, _ in result.trace.devices}
    least = [ms for ms in at_least_buffers(result.trace, result.presses, keys) if ms]
    if len(sizes) > 1 and least:
        missed += (f"; its buffers took {len(sizes)} sizes, and at the least of them its "
                   f"median was {statistics.median(least):.2f} ms, p99 "
                   f"{playout.percentile(least, 0.99):.2f} ms ({len(least)} keys)")
    return Row(
        f"key-to-sound latency at play-out, {len(result.presses)} keys each, {name}",
        f"program median {program[0]:.2f} ms, p99 {program[1]:.2f} ms; reference "
        f"{reference[0]:.2f} / {reference[1]:.2f} ms; ratio {ratio_median:.2f} / {ratio_p99:.2f}",
        f"ratio ≤ 1.0 (median and p99); median ≤ {MEDIAN_TARGET_MS} ms, p99 ≤ {P99_TARGET_MS} ms",
        ratio_median <= 1.0 and ratio_p99 <= 1.0 and program[0] <= MEDIAN_TARGET_MS and
        program[1] <= P99_TARGET_MS,
        f"{result.trace.buffer_frames}-frame buffers for the program (its latency line "
        f"{result.trace.latency_samples} samples), {result.opened[1]} for the reference "
        f"({result.opened[0]}){missed}")


# A letter sounds for its pass's 100 ms wait; 200 ms of silence after it the program lets the
# card stop. Each program's gaps, two presses of the turns, span that moment by 20 ms each way.
PARK_GAP_MS = (140, 160)


def measure_parking(session):
    """Keys whose gap from the one before lands around the moment the program lets the card
    stop, against the reference typed by the same turns."""
    result = run(session, label="latency-park", reference_frames=64, gap_ms=PARK_GAP_MS)
    keys = playout.key_latencies(result.captures[0], result.presses)
    reference = playout.key_latencies(result.captures[1], result.reference_presses)
    found = [ms for ms in keys if ms is not None]
    found_reference = [ms for ms in reference if ms is not None]
    worst, worst_reference = max(found), max(found_reference)
    p99 = playout.percentile(found, 0.99) / playout.percentile(found_reference, 0.99)
    parks = len(result.trace.parks)
    return [Row(
        f"key-to-sound latency around the card's stop (gaps {2 * PARK_GAP_MS[0]} to "
        f"{2 * PARK_GAP_MS[1]} ms), {len(result.presses)} keys each",
        f"program worst {worst:.2f} ms, reference {worst_reference:.2f} ms; p99 ratio "
        f"{p99:.2f}",
        "worst ≤ the reference's; p99 ratio ≤ 1.0",
        worst <= worst_reference and p99 <= 1.0,
        f"the program let its card stop {parks} times; underruns amid sound: program "
        f"{len(result.captures[0].dry)}, reference {len(result.captures[1].dry)}")]
