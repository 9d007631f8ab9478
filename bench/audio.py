"""Where tones begin, change and end in the rendered speaker stream, measured from the samples
alone, to a fraction of a sample.

The synthesizer's square wave is band-limited: each step (a tone starting from silence, each
edge of the wave, a stop) is a smooth odd-symmetric ramp centred on its exact moment. A start
from silence or a stop therefore crosses half the amplitude at its moment, and the edges of a
sounding tone cross zero at theirs. A change of pitch keeps the phase (the half period under way
is stretched to the new length), so the count of half periods is a continuous function of time,
a line of slope 1 / half-period per tone: the change is where the two lines meet."""

TIMER_CLOCK_HZ = 1193181
AMPLITUDE = 8192  # the synthesizer's peak, -12 dBFS
HALF_AMPLITUDE = AMPLITUDE // 2
STEP_HALF_WIDTH = 32  # samples a band-limited step reaches either side of its moment
QUIET = 256  # below this a stretch of samples counts as silence
SPACING_TOLERANCE = 0.25  # samples: a measured half period this close is the tone's own
MIN_RUN = 3  # half periods on each side of a change
ROUGH_STOP = 2.0  # samples: how far an edge just before a stop moves its half-height crossing


class NotFound(Exception):
    pass


def half_period_samples(hz, rate_hz):
    """The speaker's half period: it sounds TIMER_CLOCK_HZ / (TIMER_CLOCK_HZ div hz) Hz."""
    divisor = TIMER_CLOCK_HZ // hz
    return rate_hz * divisor / (2 * TIMER_CLOCK_HZ)


def _cross(samples, i, level):
    """Where the stream crosses `level` between samples i and i + 1, by linear interpolation."""
    a, b = samples[i] - level, samples[i + 1] - level
    return i + a / (a - b)


def onset(samples, lo, hi):
    """A tone starting from silence in [lo, hi): where it first reaches half its amplitude."""
    lo, hi = max(lo, 1), min(hi, len(samples) - 1)
    for i in range(lo, hi):
        x = samples[i]
        if abs(x) >= HALF_AMPLITUDE:
            if any(abs(samples[j]) >= QUIET for j in range(lo, max(lo, i - 40))):
                raise NotFound(f"no silence before the tone at {i}")
            level = HALF_AMPLITUDE if x > 0 else -HALF_AMPLITUDE
            return _cross(samples, i - 1, level)
    raise NotFound(f"no tone starts in [{lo}, {hi})")


def _last_loud(samples, lo, hi):
    """The last sample of a tone that ends in silence in [lo, hi)."""
    lo, hi = max(lo, 0), min(hi, len(samples) - 1)
    for i in range(hi - 1, lo - 1, -1):
        if abs(samples[i]) >= HALF_AMPLITUDE:
            if any(abs(samples[j]) >= QUIET for j in range(min(hi, i + 40), hi)):
                raise NotFound(f"no silence after the tone at {i}")
            return i
    raise NotFound(f"no tone ends in [{lo}, {hi})")


# A stop's ramp overlaps the ramp of a wave edge shortly before it, which moves its half-height
# crossing. The samples' sum does not move: a band-limited wave sums to the integral of the
# square wave it smooths, and that integral tells where the wave went silent. Near an edge it
# leaves two places, mirrored about the edge; the synthesizer puts every event on a whole
# sample, so the one on a whole sample is taken.

def _stop_from_sum(total, head, first_edge, level, h, rough):
    """The stop of a wave whose samples sum to `total` from a flat point on: `head` of that
    before `first_edge`, after which it is at `level`, then at -level, ... every h samples.
    `rough` tells in which half period it stopped, give or take ROUGH_STOP samples."""
    fits = []
    for edges in range(int((rough - ROUGH_STOP - first_edge) // h),
                       int((rough + ROUGH_STOP - first_edge) // h) + 1):
        # Pairs of half periods cancel; an odd one is left over.
        odd = edges % 2
        last_edge = first_edge + edges * h
        stopped = last_edge + (total - head - level * h * odd) / (-level if odd else level)
        if edges >= 0 and abs(stopped - rough) <= ROUGH_STOP:
            fits.append(stopped)
    if not fits:
        raise NotFound(f"the samples before {rough:.0f} do not sum to a square wave")
    return min(fits, key=lambda stopped: (round(abs(stopped - round(stopped)), 2),
                                          abs(stopped - rough)))


def _rough_stop(samples, last):
    return _cross(samples, last, HALF_AMPLITUDE if samples[last] > 0 else -HALF_AMPLITUDE)


def stop_of_tone(samples, start, hi, h):
    """The stop of a tone of half period h that began from silence at `start` (its onset) and
    ends in silence before hi: from the sum of all its samples."""
    last = _last_loud(samples, int(start), hi)
    total = sum(samples[int(start) - STEP_HALF_WIDTH:last + STEP_HALF_WIDTH + 8])
    level = AMPLITUDE if samples[int(start) + 1] > 0 else -AMPLITUDE
    return _stop_from_sum(total, 0, start, level, h, _rough_stop(samples, last))


def stop_after_edges(samples, lo, hi, h):
    """The stop of a tone of half period h >= 2 * STEP_HALF_WIDTH sounding over [lo, hi) and
    ending in silence there: from the sum from half a period before one of its last edges."""
    if h < 2 * STEP_HALF_WIDTH:
        raise NotFound(f"a half period of {h:.1f} samples leaves no flat part of the wave")
    last = _last_loud(samples, lo, hi)
    rough = _rough_stop(samples, last)
    crossings = zero_crossings(samples, lo, int(rough) - STEP_HALF_WIDTH)
    if len(crossings) < MIN_RUN + 1:
        raise NotFound(f"too few edges before the stop in [{lo}, {hi})")
    base, _ = _line(crossings, range(1, len(crossings)), h)
    edge = base + (len(crossings) - 1) * h
    flat = round(edge - h / 2)
    before = AMPLITUDE if samples[flat] > 0 else -AMPLITUDE
    total = sum(samples[flat:last + STEP_HALF_WIDTH + 8])
    # The samples from n on sum to the integral from n - 1/2.
    head = before * (edge - (flat - 0.5))
    return _stop_from_sum(total, head, edge, -before, h, rough)


def zero_crossings(samples, lo, hi):
    lo, hi = max(lo, 0), min(hi, len(samples) - 1)
    found = []
    previous = samples[lo]
    for i in range(lo, hi):
        following = samples[i + 1]
        if (previous < 0) != (following < 0):
            found.append(_cross(samples, i, 0))
        previous = following
    return found


def _runs(crossings, h_before, h_after):
    """The indices of the crossings that are plainly the old tone's and the new tone's."""
    def fits(j, h):
        return abs(crossings[j + 1] - crossings[j] - h) < SPACING_TOLERANCE

    before = 0
    while before + 1 < len(crossings) and fits(before, h_before):
        before += 1
    after = len(crossings) - 1
    while after > 0 and fits(after - 1, h_after):
        after -= 1
    # The crossing at the change itself lies on both lines; it is left out of both fits.
    return list(range(0, before)), list(range(after + 1, len(crossings)))


def _line(crossings, indices, h):
    """Where the half-period count (the crossing's index) would be 0, and the worst misfit."""
    offsets = [crossings[j] - j * h for j in indices]
    mean = sum(offsets) / len(offsets)
    worst = max(abs(o - mean) for o in offsets)
    return mean, worst


def change(samples, lo, hi, h_before, h_after):
    """A change of pitch in [lo, hi) from half period h_before to h_after (in samples)."""
    crossings = zero_crossings(samples, lo, hi)
    before, after = _runs(crossings, h_before, h_after)
    if len(before) < MIN_RUN or len(after) < MIN_RUN:
        raise NotFound(f"no change from {h_before:.2f} to {h_after:.2f} in [{lo}, {hi})")
    a, worst_a = _line(crossings, before, h_before)
    b, worst_b = _line(crossings, after, h_after)
    if max(worst_a, worst_b) > SPACING_TOLERANCE:
        raise NotFound(f"the edges around {lo}..{hi} do not keep their tone's period")
    return (a * h_after - b * h_before) / (h_after - h_before)
