"""Tone length: each letter's tone of the latency session, from its start to its stop as found
in the rendered audio (see audio.py), against the time from the program's StartTone to its
StopTone at the nominal rate. Each end is placed on its nearest sample, so a length exact to the
sample differs from the clock by less than one sample.

The same tones are also timed as the card played them (playout.py): the card was given exactly
the rendered samples, so each tone's ends are the same samples there, and the card's clock says
when they left it. Where the card ran dry in the middle of a tone, the tone as heard has the gap
in it, and the program shortens what follows by what the card lost: heard, it keeps its length."""

import statistics

import audio
import latency
import playout
from session import Row


def _heard_ns(capture, found, onset, length):
    """When the tone whose rendered onset is `onset` and that lasts `length` samples began and
    ended at the card; `found` are the capture's onsets not yet matched, in order."""
    while found and not playout.same_samples(found[0], onset):
        found.pop(0)
    if not found:
        raise audio.NotFound(f"the tone at {onset:.1f} is not among what the card played")
    at = found.pop(0)
    return capture.played_ns(at), capture.played_ns(at + length)


def measure(trace, presses, capture=None):
    margin = trace.rate_hz // 50
    errors, heard_errors = [], []
    found = playout.onsets(capture.samples) if capture else []
    for _, _, start, end in latency.letter_tones(trace, presses):
        onset = audio.onset(trace.samples, start.sample - margin, start.sample + margin)
        h = audio.half_period_samples(start.hz, trace.rate_hz)
        stop = audio.stop_of_tone(trace.samples, onset, end.sample + margin, h)
        clock = trace.ns_to_samples(end.ns - start.ns)
        errors.append(stop - onset - clock)
        if capture:
            began, ended = _heard_ns(capture, found, onset, stop - onset)
            heard_errors.append(trace.ns_to_samples(ended - began) - clock)
    # A tone the card ran dry in is shorter as rendered by what the card lost.
    gaps = [i for i, heard in enumerate(heard_errors) if abs(errors[i] - heard) > 1]
    clean = [e for i, e in enumerate(errors) if i not in gaps]
    worst = max(abs(e) for e in clean)
    rows = [Row(
        f"tone length, {len(clean)} letters",
        f"audio vs clock worst {worst:.2f} samples, mean {statistics.mean(clean):+.3f}",
        "exact to the sample (< 1)", worst < 1.0,
        f"{len(gaps)} more had the card run dry in them: see at play-out" if gaps else "")]
    if heard_errors:
        worst_heard = max(abs(e) for e in heard_errors)
        rows.append(Row(
            f"tone length at play-out, {len(heard_errors)} letters",
            f"as the card played them vs clock worst {worst_heard:.2f} samples, mean "
            f"{statistics.mean(heard_errors):+.3f}",
            "exact to the sample (< 1)", worst_heard < 1.0,
            f"{len(gaps)} with the card run dry in them, gap included" if gaps else ""))
    return rows
