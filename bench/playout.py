"""What the steady card played and when (steady_card.cpp with STEADY_CARD_CAPTURE=FILE): its
samples, and the moment each one left the card on the card's own clock, which is the machine's
steady clock. Tones are found in the played sound alone, so any program can be measured."""

import array
import bisect
from dataclasses import dataclass, field

HALF_AMPLITUDE = 4096  # half the programs' -12 dBFS peak
QUIET = 256  # below this a sample counts as silence
SILENCE_BEFORE = 40  # samples of silence before a tone's start (the band-limited pre-ringing
                     # reaches 32 samples ahead of it)


@dataclass
class Capture:
    rate_hz: int = 48000
    samples: array.array = field(default_factory=lambda: array.array("h"))
    # The runs of playing: (first frame, its moment); each run ends where the next begins or at
    # a dry mark.
    run_frames: list = field(default_factory=list)
    run_ns: list = field(default_factory=list)
    dry: list = field(default_factory=list)  # (moment, frame) of each underrun amid sound
    stops: list = field(default_factory=list)  # (moment, frame): ran dry after silence
    dropped: int = 0  # frames the card was given beyond what it could keep

    def played_ns(self, frame):
        """When frame (a fraction is fine) left the card."""
        at = bisect.bisect_right(self.run_frames, frame) - 1
        if at < 0:
            raise ValueError(f"frame {frame} was given before the card started")
        return self.run_ns[at] + (frame - self.run_frames[at]) * 1e9 / self.rate_hz

    def frame_at(self, ns):
        """The frame playing at moment ns (within the run that was playing then)."""
        at = max(0, bisect.bisect_right(self.run_ns, ns) - 1)
        return self.run_frames[at] + (ns - self.run_ns[at]) * self.rate_hz / 1e9


def read(path):
    capture = Capture()
    with open(path) as f:
        for line in f:
            kind, *values = line.split()
            if kind == "open":
                capture.rate_hz = int(values[0])
                capture.dropped += int(values[3])
            elif kind == "start":
                capture.run_ns.append(int(values[0]))
                capture.run_frames.append(int(values[1]))
            elif kind == "dry":
                capture.dry.append((int(values[0]), int(values[1])))
            elif kind == "stop":
                capture.stops.append((int(values[0]), int(values[1])))
    order = sorted(range(len(capture.run_frames)), key=lambda i: capture.run_frames[i])
    capture.run_frames = [capture.run_frames[i] for i in order]
    capture.run_ns = [capture.run_ns[i] for i in order]
    with open(path + ".s16", "rb") as f:
        data = f.read()
    capture.samples.frombytes(data[:len(data) // 2 * 2])
    return capture


def same_samples(played, rendered):
    """Whether a tone's onset as the card played it and as it was rendered are the same samples:
    the card was given exactly the rendered samples, a whole number of frames on."""
    return abs((played - rendered) - round(played - rendered)) <= 0.01


def _cross(samples, i, level):
    a, b = samples[i] - level, samples[i + 1] - level
    return i + a / (a - b)


def onsets(samples):
    """Every tone that starts from silence: where it first reaches half its amplitude."""
    found, last_loud, count = [], -SILENCE_BEFORE - 1, len(samples)
    for i, x in enumerate(samples):
        if -QUIET < x < QUIET:
            continue
        if i - last_loud > SILENCE_BEFORE:
            for j in range(max(i, 1), min(count, i + 4 * SILENCE_BEFORE)):
                if abs(samples[j]) >= HALF_AMPLITUDE:
                    level = HALF_AMPLITUDE if samples[j] > 0 else -HALF_AMPLITUDE
                    found.append(_cross(samples, j - 1, level))
                    break
        last_loud = i
    return found


def dropouts(samples, shortest=8, near=64):
    """Runs of at least `shortest` silent samples with a tone on both sides within `near`
    samples: sound the card was given with a hole in it (a server's answer to a late client)."""
    count, run_start, last_loud = 0, None, None
    for i, x in enumerate(samples):
        if -3 < x < 3:
            if run_start is None:
                run_start = i
            continue
        loud = x >= HALF_AMPLITUDE or x <= -HALF_AMPLITUDE
        if run_start is not None and loud and i - run_start >= shortest and \
                last_loud is not None and run_start - last_loud <= near:
            count += 1
        run_start = None
        if loud:
            last_loud = i
    return count


def key_latencies(capture, presses):
    """For each press (a steady-clock moment), the time until the first sample of the next tone
    to start left the card, in ms; None for a press no tone followed before the next press."""
    return latencies_after([capture.played_ns(at) for at in onsets(capture.samples)], presses)


def latencies_after(moments, presses):
    """For each press, the time to the first of the (ordered) moments at or after it, in ms;
    None where none comes before the next press."""
    latencies = []
    for k, pressed in enumerate(presses):
        following = presses[k + 1] if k + 1 < len(presses) else float("inf")
        at = bisect.bisect_left(moments, pressed)
        latencies.append((moments[at] - pressed) / 1e6
                         if at < len(moments) and moments[at] < following else None)
    return latencies


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]
