"""Key-to-sound latency: bench_key_latency runs the program on the real backend and presses
letters at random moments of its idle loop. A key's latency runs from the moment its events
went into SDL's queue to the moment the first sample of its tone (where the tone's band-limited
start crosses half its height, found in the rendered audio) is handed to the device, plus the
device buffer: the callback's hand-over, the sample's place in that buffer, then one buffer."""

import os
import statistics

import audio
from session import Row

KEYS = 220
MEDIAN_TARGET_MS = 10
P99_TARGET_MS = 15


def run(session):
    """The traced session, and the moments the keys were pressed."""
    directory = session.workdir("latency")
    presses_path = os.path.join(directory, "presses")
    trace = session.run_in_process("bench_key_latency", [str(KEYS), presses_path], directory,
                                    timeout=KEYS * 0.4 + 30)
    with open(presses_path) as f:
        presses = [int(line) for line in f]
    return trace, presses


def letter_tones(trace, presses):
    """For each press: its key's arrival, its StartTone and the StopTone that ended it."""
    found = []
    for pressed in presses:
        arrival = next(ns for ns in trace.keys if ns >= pressed)
        at = next(i for i, e in enumerate(trace.tones) if e.ns >= pressed and e.hz > 0)
        start, end = trace.tones[at], trace.tones[at + 1]
        if end.hz != 0:
            raise audio.NotFound(f"the tone of the key pressed at {pressed} was not stopped")
        found.append((pressed, arrival, start, end))
    return found


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def measure(trace, presses):
    rate, buffer_ns = trace.rate_hz, trace.buffer_frames / trace.rate_hz * 1e9
    margin = rate // 50
    latencies, to_backend, to_tone = [], [], []
    for pressed, arrival, start, _ in letter_tones(trace, presses):
        onset = audio.onset(trace.samples, start.sample - margin, start.sample + margin)
        render = trace.render_holding(round(onset))
        if render is None:
            raise audio.NotFound(f"no rendered buffer holds the tone at sample {onset:.0f}")
        heard_ns = render.ns + (onset - render.first) / rate * 1e9 + buffer_ns
        latencies.append((heard_ns - pressed) / 1e6)
        to_backend.append((arrival - pressed) / 1e6)
        to_tone.append((start.ns - pressed) / 1e6)
    median, p99 = statistics.median(latencies), percentile(latencies, 0.99)
    fixed_ms = (trace.latency_samples + trace.buffer_frames) / rate * 1e3
    return [Row(
        f"key-to-sound latency, {len(latencies)} keys",
        f"median {median:.2f} ms, p99 {p99:.2f} ms (max {max(latencies):.2f})",
        f"median ≤ {MEDIAN_TARGET_MS} ms, p99 ≤ {P99_TARGET_MS} ms",
        median <= MEDIAN_TARGET_MS and p99 <= P99_TARGET_MS,
        f"{trace.buffer_frames}-frame device buffer; of the median: "
        f"{statistics.median(to_backend):.3f} ms to the backend, "
        f"{statistics.median(to_tone):.3f} ms to StartTone, then the speaker's fixed "
        f"{fixed_ms:.2f} ms (its latency line and one buffer) give or take the callbacks' timing")]
