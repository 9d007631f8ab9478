"""Underruns under load: the real program plays a 556-tone song at 100 ms a step in a loop for
ten minutes while every core runs a CPU hog at normal priority (stress-ng, started and stopped
here by its process id), its sound card a steady card that records what it played and when
(playout.py). Counted: the times the card ran dry amid sound (each a click on a real card) and
after silence (inaudible); the buffer sizes the program settled at; and, for every underrun, the
latency of the program's tone events (StartTone's stamp to the moment its sample left the card)
in the seconds before it against one to five seconds after it. Run once with the audio thread
at real-time priority and once with it refused (CAP_SYS_NICE dropped, RLIMIT_RTPRIO 0)."""

import os
import signal
import statistics
import subprocess
import time

import audio
import backend_trace
import playout
from session import Row, end

TONES = 556
DELAY_MS = 100
MINUTES = float(os.environ.get("BENCH_LOAD_MINUTES", 10))
SONG_FILE = "output.raw"  # the file name field starts as "output"
REFUSED = ("setpriv", "--inh-caps=-sys_nice", "--bounding-set=-sys_nice")
RECOVERY_TARGET_MS = 0.1


def song_tones():
    return [1500 + (53 * i) % 500 if i % 2 == 0 else 300 + (37 * i) % 60 for i in range(TONES)]


def write_song(path):
    lines = ["Bench", "Load", "2002", "-", "Test", "-", str(DELAY_MS)]
    lines += [str(t) for t in song_tones()]
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode())


class Hog:
    """stress-ng with a CPU worker on every core, at normal priority, for as long as held."""

    def __init__(self):
        self.process = subprocess.Popen(
            ["stress-ng", "--cpu", str(os.cpu_count()), "--quiet"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)  # stress-ng stops its workers itself
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def wrapper(directory, binary, prefix):
    """An executable that runs the program through `prefix` (same process id: exec)."""
    path = os.path.join(directory, "vrandolk-refused")
    with open(path, "w") as f:
        f.write("#!/bin/sh\nexec " + " ".join(prefix) + f" {binary} \"$@\"\n")
    os.chmod(path, 0o755)
    return path


def play(session, refused, audio_env=None, label="load", after=None):
    """Ten minutes of the song in a loop under the hog, beside the reference sounding all the
    while at 64 frames on a card of its own; the trace, the card's capture and the
    reference's."""
    directory = session.workdir(label)
    capture = os.path.join(directory, "card")
    reference_capture = os.path.join(directory, "reference.card")
    write_song(os.path.join(directory, SONG_FILE))
    audio_env = audio_env or session.audio_env
    binary = session.binary("vrandolk")
    if refused:
        binary = wrapper(directory, binary, REFUSED)
    hog = Hog()
    reference = None
    try:
        reference = session.start_reference(directory, audio_env(reference_capture), frames=64,
                                            prefix=REFUSED if refused else (), drone=True)
        program = session.start(directory, audio=audio_env(capture), binary=binary)
        try:
            program.display.run("xdotool", "windowfocus", "--sync", program.window.id)
            program.key("F3")
            ends = time.monotonic() + MINUTES * 60
            while time.monotonic() < ends:
                program.key("space")
                time.sleep(TONES * DELAY_MS / 1000 * 1.01 + 1.0)
            end(program, timeout=60)
        finally:
            program.close()
    finally:
        # The cards write what they played as the programs close them, before a server stops.
        if reference is not None:
            reference.close()
        if after:
            after()
        hog.stop()
    return (backend_trace.read(os.path.join(directory, "trace")), playout.read(capture),
            playout.read(reference_capture))


def event_latencies(trace, capture):
    """(stamp, ms to the card's output) of every tone event, through the offset between the
    rendered samples and the frames the card was given, found at each tone that starts from
    silence (the card's opens add silence of their own)."""
    heard = playout.onsets(capture.samples)
    found = []
    offset = None
    margin = trace.rate_hz // 50
    for i, event in enumerate(trace.tones):
        if event.hz > 0 and (i == 0 or trace.tones[i - 1].hz == 0):
            onset = audio.onset(trace.samples, event.sample - margin, event.sample + margin)
            after = [at for at in heard if at >= onset + (offset or 0) - 1 and
                     playout.same_samples(at, onset)]
            if after:
                offset = round(after[0] - onset)
        if offset is not None and event.hz > 0:
            found.append((event.ns, (capture.played_ns(event.sample + offset) - event.ns) / 1e6))
    return found


def recoveries(latencies, capture, trace):
    """For each underrun amid sound: the events' median latency in the 5 s before it, and the
    one of those 1 to 5 s after it that is furthest from that. Underruns near a change of the
    buffers' size are left out: there the latency changes with the size, on purpose."""
    changes = []
    for dry_ns, _ in capture.dry:
        if any(dry_ns - 5e9 <= ns < dry_ns + 5e9 for ns, _, _ in trace.devices):
            continue
        before = [ms for ns, ms in latencies if dry_ns - 5e9 <= ns < dry_ns]
        after = [ms for ns, ms in latencies if dry_ns + 1e9 <= ns < dry_ns + 5e9]
        if before and after:
            median = statistics.median(before)
            changes.append(max((ms - median for ms in after), key=abs))
    return changes


def settled(trace):
    """The buffer sizes over the session: (frames, seconds at that size)."""
    devices = trace.devices
    last_ns = trace.renders[-1].ns if trace.renders else devices[-1][0]
    spans = {}
    for k, (ns, frames, _) in enumerate(devices):
        until = devices[k + 1][0] if k + 1 < len(devices) else last_ns
        spans[frames] = spans.get(frames, 0) + (until - ns) / 1e9
    return spans


def underruns_by_size(trace, capture):
    """The underruns amid sound at each buffer size: {frames: count}."""
    counts = {}
    for dry_ns, _ in capture.dry:
        frames = trace.frames_at(dry_ns)
        counts[frames] = counts.get(frames, 0) + 1
    return counts


def measure_one(session, refused, audio_env=None, name="the steady card", after=None):
    trace, capture, reference = play(session, refused, audio_env, after=after)
    # Behind a server a late client leaves a gap of silence in the sound instead.
    gaps = playout.dropouts(capture.samples)
    latencies = event_latencies(trace, capture)
    changes = recoveries(latencies, capture, trace)
    spans = settled(trace)
    priority = {0: "normal", 1: "real-time", 2: "real-time already"}.get(
        trace.threads[-1][1] if trace.threads else 0)
    clicks = underruns_by_size(trace, capture)
    sizes = ", ".join(f"{frames} frames {seconds:.0f} s ({clicks.get(frames, 0)} underruns)"
                      for frames, seconds in sorted(spans.items()))
    worst = max((abs(c) for c in changes), default=0.0)
    ms = [ms for _, ms in latencies]
    return Row(
        f"underruns in {MINUTES:g} min of a song in a loop, a CPU hog on every core, {name}, "
        f"audio thread {'refused' if refused else 'asking for'} real time",
        f"{len(capture.dry)} amid sound, {len(capture.stops)} in silence, {gaps} gaps in the "
        f"sound (the reference beside it, sounding all the while at 64 frames: "
        f"{len(reference.dry)} amid sound); audio thread {priority}; "
        f"buffers {sizes}, last {trace.devices[-1][1]}; event latency median "
        f"{statistics.median(ms):.2f} ms, p99 {playout.percentile(ms, 0.99):.2f} ms; after an "
        f"underrun back within {worst:.3f} ms ({len(changes)} underruns away from a resize)",
        f"0 amid sound; back within {RECOVERY_TARGET_MS} ms a second after",
        len(capture.dry) == 0 and gaps == 0 and worst <= RECOVERY_TARGET_MS,
        f"{len(latencies)} tone events")


def measure(session):
    return [measure_one(session, refused=False), measure_one(session, refused=True)]
