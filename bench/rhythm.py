"""Playback rhythm: a 100-tone song, loaded with F3 and played with Space by the real program at
delays of 100 ms and 20 ms. Each step's length in the rendered audio (from its tone's start or
change of pitch to the next one's, measured from the samples) is set against the program's own
clock for that step: the steady-clock times at which it called StartTone, at the nominal rate.

The same steps are also timed as the card played them (playout.py), as the tone lengths are: where
the card ran dry in a step, the step as rendered is shorter by what the card lost, and as heard it
keeps its length."""

import os
import statistics
import time

import audio
import backend_trace
import playout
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


def played_positions(capture, positions):
    """When each of the rendered positions left the card, in samples of the nominal rate. The
    card was given the same samples, so the song's first onset there lies a whole number of
    frames from its rendered one."""
    found = [at for at in playout.onsets(capture.samples)
             if playout.same_samples(at, positions[0])]
    if not found:
        raise audio.NotFound("the song's first tone is not among what the card played")
    offset = round(found[0] - positions[0])
    return [capture.played_ns(p + offset) * capture.rate_hz / 1e9 for p in positions]


def play(session, delay_ms):
    """For each step: its rendered length and its length at play-out, each less its length on
    the program's clock, in samples; and the clock's step less the delay, in ms."""
    tones = song_tones()
    directory = session.workdir("rhythm")
    write_song(os.path.join(directory, SONG_FILE), delay_ms, tones)
    capture_path = os.path.join(directory, "card")
    program = session.start(directory, audio=session.audio_env(capture_path))
    try:
        program.key("F3", "space")
        time.sleep(TONES * delay_ms / 1000 + 1.5)
        end(program)
        trace = backend_trace.read(os.path.join(directory, "trace"))
    finally:
        program.close()
    events = playback_events(trace, tones)
    positions = step_positions(trace, events)
    played = played_positions(playout.read(capture_path), positions)
    rendered, heard, overheads = [], [], []
    for i in range(TONES):
        clock = trace.ns_to_samples(events[i + 1].ns - events[i].ns)
        rendered.append(positions[i + 1] - positions[i] - clock)
        heard.append(played[i + 1] - played[i] - clock)
        overheads.append((events[i + 1].ns - events[i].ns) / 1e6 - delay_ms)
    return rendered, heard, overheads


def measure(session):
    rows = []
    for delay_ms in DELAYS_MS:
        rendered, heard, overheads = play(session, delay_ms)
        # A step the card ran dry in is shorter as rendered by what the card lost.
        gaps = [i for i in range(TONES) if abs(rendered[i] - heard[i]) > 1]
        worst = max(abs(e) for i, e in enumerate(rendered) if i not in gaps)
        worst_heard = max(abs(e) for e in heard)
        rows.append(Row(
            f"playback rhythm, {TONES} tones at {delay_ms} ms",
            f"audio vs clock worst {worst:.2f} samples, at play-out {worst_heard:.2f}; step = "
            f"delay + {statistics.mean(overheads):.3f} ms (sd {statistics.pstdev(overheads):.3f}, "
            f"max {max(overheads):.3f})",
            "every step within ±1 sample", worst <= 1.0 and worst_heard <= 1.0,
            f"{len(gaps)} steps had the card run dry in them: those at play-out only, gap "
            f"included" if gaps else ""))
    return rows
