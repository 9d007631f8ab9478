"""Reads what the window backend recorded under VRANDOLK_TRACE=FILE: the audio device, key
arrivals, tone events, rendered buffers and presents (FILE), and the rendered samples
(FILE.s16). Times are nanoseconds of the steady clock; samples count from the device's first."""

import array
import bisect
from dataclasses import dataclass, field


@dataclass
class Tone:
    ns: int
    sample: int
    hz: int  # 0 for a stop


@dataclass
class Render:
    ns: int  # when the callback handed the buffer over
    first: int
    count: int


@dataclass
class Trace:
    rate_hz: int = 0
    buffer_frames: int = 0
    latency_samples: int = 0
    truncated: bool = False
    keys: list = field(default_factory=list)
    tones: list = field(default_factory=list)
    renders: list = field(default_factory=list)
    presents: list = field(default_factory=list)  # (ns, draw count)
    devices: list = field(default_factory=list)  # (ns, buffer frames, latency samples) per open
    threads: list = field(default_factory=list)  # (ns, 0 normal / 1 raised / 2 real-time already)
    clocks: list = field(default_factory=list)  # (ns, latency samples, moves, underruns)
    parks: list = field(default_factory=list)  # (ns, next sample): the card stopped in silence
    resumes: list = field(default_factory=list)  # ns: a tone started it again
    samples: array.array = field(default_factory=lambda: array.array("h"))

    def render_holding(self, sample):
        """The buffer that holds `sample`, or None."""
        firsts = self._firsts()
        at = bisect.bisect_right(firsts, sample) - 1
        if at < 0:
            return None
        render = self.renders[at]
        return render if sample < render.first + render.count else None

    def _firsts(self):
        if getattr(self, "_first_cache", None) is None:
            self._first_cache = [r.first for r in self.renders]
        return self._first_cache

    def frames_at(self, ns):
        """The buffer size of the device open at `ns` (the first one's before it opened)."""
        opened = [at for at, _, _ in self.devices]
        return self.devices[max(0, bisect.bisect_right(opened, ns) - 1)][1]

    def ns_to_samples(self, ns):
        return ns * self.rate_hz / 1e9


def read(path):
    trace = Trace()
    with open(path) as f:
        for line in f:
            kind, *numbers = line.split()
            values = [int(n) for n in numbers]
            if kind == "audio":
                trace.rate_hz, trace.buffer_frames, trace.latency_samples = values[:3]
                trace.truncated = bool(values[3])
            elif kind == "key":
                trace.keys.append(values[0])
            elif kind == "tone":
                trace.tones.append(Tone(*values[:3]))
            elif kind == "render":
                trace.renders.append(Render(*values[:3]))
            elif kind == "present":
                trace.presents.append((values[0], values[1]))
            elif kind == "device":
                trace.devices.append(tuple(values[:3]))
            elif kind == "thread":
                trace.threads.append(tuple(values[:2]))
            elif kind == "clock":
                trace.clocks.append(tuple(values[:4]))
            elif kind == "park":
                trace.parks.append(tuple(values[:2]))
            elif kind == "resume":
                trace.resumes.append(values[0])
    trace.renders.sort(key=lambda r: r.first)
    with open(path + ".s16", "rb") as f:
        data = f.read()
    trace.samples.frombytes(data[:len(data) // 2 * 2])  # written in this machine's order
    return trace
