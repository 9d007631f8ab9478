"""Tone length: each letter's tone of the latency session, from its start to its stop as found
in the rendered audio (see audio.py), against the time from the program's StartTone to its
StopTone at the nominal rate. Each end is placed on its nearest sample, so a
length exact to the sample differs from the clock by less than one sample."""

import statistics

import audio
import latency
from session import Row


def measure(trace, presses):
    margin = trace.rate_hz // 50
    errors = []
    for _, _, start, end in latency.letter_tones(trace, presses):
        onset = audio.onset(trace.samples, start.sample - margin, start.sample + margin)
        h = audio.half_period_samples(start.hz, trace.rate_hz)
        stop = audio.stop_of_tone(trace.samples, onset, end.sample + margin, h)
        errors.append(stop - onset - trace.ns_to_samples(end.ns - start.ns))
    worst = max(abs(e) for e in errors)
    return [Row(
        f"tone length, {len(errors)} letters",
        f"audio vs clock worst {worst:.2f} samples, mean {statistics.mean(errors):+.3f}",
        "exact to the sample (< 1)",
        worst < 1.0)]
