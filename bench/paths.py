"""The three sound paths side by side: SDL's ALSA driver on the steady card, PipeWire and
PulseAudio (servers.py), each server on a steady card of its own. For each path the key-to-sound
latency of the program and of the reference in one interleaved run (latency.py), and, with
BENCH_PATH_LOAD=1, the underruns of a song in a loop under a CPU hog on every core (load.py).
Under PipeWire both SDL drivers are tried: its own, and PulseAudio's through pipewire-pulse.
BENCH_PATHS picks some of the paths by name."""

import os

import latency
import load
import servers
from session import Row

PATH_KEYS = int(os.environ.get("BENCH_PATH_KEYS", 220))


class Alsa:
    name = "bare ALSA (SDL's alsa driver)"

    def __init__(self, session):
        self.session = session

    def env(self, capture):
        return self.session.audio_env(capture)

    def close(self):
        pass


class ThroughServer:
    """A server of its own for every program that plays through it."""

    def __init__(self, session, server, driver):
        self.session, self.server, self.driver = session, server, driver
        self.name = f"{server.name} (SDL's {driver} driver)"
        self.running = []

    def env(self, capture):
        card = {"ALSA_CONFIG_PATH": self.session.audio_env()["ALSA_CONFIG_PATH"],
                "STEADY_CARD_LOG": self.session.card_log, "STEADY_CARD_CAPTURE": capture}
        server = self.server(self.session, card)
        self.running.append(server)
        return server.client_env(self.driver)

    def close(self):
        # The cards write what they played as the servers close them.
        for server in self.running:
            server.stop()
        self.running = []


def all_paths(session):
    found = [Alsa(session)]
    for server in servers.available():
        drivers = ["pipewire", "pulseaudio"] if server is servers.PipeWire else ["pulseaudio"]
        found += [ThroughServer(session, server, driver) for driver in drivers]
    return found


def measure(session):
    rows = []
    # BENCH_PATHS=pipewire,alsa: only the paths whose names contain one of these.
    wanted = [w for w in os.environ.get("BENCH_PATHS", "").split(",") if w]
    for path in all_paths(session):
        if wanted and not any(w in path.name for w in wanted):
            continue
        try:
            result = latency.run(session, audio=path.env, keys=PATH_KEYS, label="path",
                                 reference_frames=64,
                                 after=path.close)
            rows.append(latency.measure_run(result, path.name))
        except Exception as error:  # a server that cannot start here is a finding too
            rows.append(Row(f"key-to-sound latency, {path.name}", f"not measured: {error}",
                            "ratio ≤ 1.0", False))
        finally:
            path.close()
        if os.environ.get("BENCH_PATH_LOAD"):
            try:
                rows.append(load.measure_one(session, refused=False, audio_env=path.env,
                                             name=path.name, after=path.close))
            finally:
                path.close()
    return rows
