"""Playback rhythm: a 100-tone song, loaded with F3 and played with Space by the real program at
delays of 100 ms and 20 ms. Each step's length in the rendered audio (from its tone's start or
change of pitch to the next one's, measured from the samples) is set against the program's own
clock for that step: the steady-clock times at which it called StartTone, at the nominal rate."""

import os
import statistics
import time

import audio
import backend_trace
from session import Row, end

TONES = 100
DELAYS_MS = (100, 20)
SONG_FILE = "output.raw"  # the file name field starts as "output"


def song_tones():
    """High and low tones by turns: every step changes the pitch about fivefold, so the two
    half-period lines meet at a clear angle; the last, low, has flat stretches for its stop."""
    return [1500 + (53 * i) % 500 if i % 2 == 0 else 300 + (37 * i) % 60 for i in range(TONES)]


def write_song(path, delay_ms, tones):
    lines = ["Bench", "Rhythm", "2002", "-", "Test", "-", str(delay_ms)] + [str(t) for t in tones]
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode())


def playback_events(trace, tones):
    """The song's StartTone events, in order, and the StopTone after them."""
    for at in range(len(trace.tones) - TONES):
        window = trace.tones[at:at + TONES + 1]
        if [e.hz for e in window[:TONES]] == tones and window[TONES].hz == 0:
            return window
    raise audio.NotFound("the song's tones are not in the trace")


def step_positions(trace, events):
    """Where each step begins in the audio, and where the last one ends."""
    samples, rate = trace.samples, trace.rate_hz
    marks = [e.sample for e in events]
    halves = [audio.half_period_samples(e.hz, rate) for e in events[:TONES]]
    margin = 2 * rate // 100  # 20 ms around a start or a stop

    def middle(i):
        return (marks[i - 1] + marks[i]) // 2

    positions = [audio.onset(samples, marks[0] - margin, marks[0] + margin)]
    for i in range(1, TONES):
        positions.append(audio.change(samples, middle(i), middle(i + 1), halves[i - 1], halves[i]))
    positions.append(audio.stop_after_edges(samples, middle(TONES), marks[TONES] + margin,
                                            halves[TONES - 1]))
    return positions


def play(session, delay_ms):
    tones = song_tones()
    directory = session.workdir("rhythm")
    write_song(os.path.join(directory, SONG_FILE), delay_ms, tones)
    program = session.start(directory)
    try:
        program.key("F3", "space")
        time.sleep(TONES * delay_ms / 1000 + 1.5)
        end(program)
        trace = backend_trace.read(os.path.join(directory, "trace"))
    finally:
        program.close()
    events = playback_events(trace, tones)
    positions = step_positions(trace, events)
    errors, overheads = [], []
    for i in range(TONES):
        clock_ns = events[i + 1].ns - events[i].ns
        errors.append(positions[i + 1] - positions[i] - trace.ns_to_samples(clock_ns))
        overheads.append(clock_ns / 1e6 - delay_ms)
    return errors, overheads


def measure(session):
    rows = []
    for delay_ms in DELAYS_MS:
        errors, overheads = play(session, delay_ms)
        worst = max(abs(e) for e in errors)
        rows.append(Row(
            f"playback rhythm, {TONES} tones at {delay_ms} ms",
            f"audio vs clock worst {worst:.2f} samples; step = delay + "
            f"{statistics.mean(overheads):.3f} ms (sd {statistics.pstdev(overheads):.3f}, "
            f"max {max(overheads):.3f})",
            "every step within ±1 sample",
            worst <= 1.0))
    return rows
