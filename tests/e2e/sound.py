"""The speaker's sound as SDL's disk driver captured it: tones, their pitches and lengths."""

SAMPLE_RATE = 48000
TIMER_CLOCK_HZ = 1193181


def tone_hz(hz):
    """The frequency the PC speaker really sounds for `hz`."""
    return TIMER_CLOCK_HZ / (TIMER_CLOCK_HZ // hz)


class Tone:
    def __init__(self, start, end, hz):
        self.start, self.end, self.hz = start, end, hz

    @property
    def seconds(self):
        return (self.end - self.start) / SAMPLE_RATE

    def __repr__(self):
        return f"Tone({self.hz:.1f} Hz, {self.seconds * 1000:.1f} ms at {self.start})"


def tones(samples, threshold=2000, gap_seconds=0.005):
    """The tones in `samples`: runs of sound parted by at least `gap_seconds` of silence, each
    with its frequency from the zero crossings inside it."""
    gap = int(gap_seconds * SAMPLE_RATE)
    found, start, last = [], None, None
    for i, value in enumerate(samples):
        if abs(value) < threshold:
            continue
        if start is not None and i - last > gap:
            found.append((start, last + 1))
            start = None
        if start is None:
            start = i
        last = i
    if start is not None:
        found.append((start, last + 1))
    return [Tone(s, e, crossing_hz(samples, s, e)) for s, e in found]


def crossings(samples, start, end):
    """Where the wave crosses zero between start and end, in fractional samples."""
    found = []
    for i in range(start + 1, end):
        before, after = samples[i - 1], samples[i]
        if (before < 0) != (after < 0):
            found.append(i - 1 + before / (before - after))
    return found


def crossing_hz(samples, start, end):
    """A square wave crosses zero twice a period. The band-limited edge that starts or ends a
    tone rings about zero, so the first and last few crossings are left out where there are
    enough: counted, they would make a tone up to 1 % higher, by the phase it stopped at."""
    found = crossings(samples, start, end)
    if len(found) > 12:
        found = found[3:-3]
    if len(found) < 2:
        return 0.0
    return (len(found) - 1) / 2 / ((found[-1] - found[0]) / SAMPLE_RATE)


def parts(samples, tone, tolerance=0.03):
    """The pitches a tone went through without a gap, each with its frequency and length:
    runs of half periods of one length (a pitch change stretches one half period between)."""
    found = crossings(samples, tone.start, tone.end)
    groups = []  # [index of the first crossing, half periods, their total length]
    for i in range(1, len(found)):
        length = found[i] - found[i - 1]
        if groups and abs(length - groups[-1][2] / groups[-1][1]) <= tolerance * length:
            groups[-1][1] += 1
            groups[-1][2] += length
        else:
            groups.append([i - 1, 1, length])
    groups = [g for g in groups if g[1] >= 2]
    result = []
    for k, (first, count, total) in enumerate(groups):
        start = tone.start if k == 0 else found[first]
        end = tone.end if k == len(groups) - 1 else found[groups[k + 1][0]]
        result.append(Tone(int(start), int(end), SAMPLE_RATE * count / (2 * total)))
    return result
