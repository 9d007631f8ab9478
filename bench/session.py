"""What the benchmarks share: one Xvfb display, the steady sound card, the built binaries, and runs
of the real program traced (VRANDOLK_TRACE) in directories of their own. The display, typing
and screenshots are the window tests' own harness."""

import os
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import harness  # noqa: E402  (the window tests' harness)
import backend_trace  # noqa: E402

# A pixel of the stop indicator's glyph: LightGreen once the start screen is drawn.
STOP_INDICATOR = (412, 70)


@dataclass
class Row:
    figure: str
    measured: str
    target: str
    met: object  # True, False, or None where there is no target
    note: str = ""


class Session:
    def __init__(self, build_dir):
        self.build_dir = build_dir
        self.display = harness.Display()
        self.workdirs = []
        self.card_log = os.path.join(self.workdir("card"), "underruns")

    def binary(self, name):
        """A bench binary, or the program itself, built by the project's own build."""
        if name == "vrandolk":
            return os.path.join(self.build_dir, "program", name)
        return os.path.join(self.build_dir, name)

    def audio_env(self):
        """SDL's ALSA driver on the steady card (steady_card.cpp)."""
        return {"SDL_AUDIODRIVER": "alsa",
                "ALSA_CONFIG_PATH": os.path.join(self.build_dir, "steady_card.conf"),
                "STEADY_CARD_LOG": self.card_log}

    def underruns(self):
        """How often the card has run dry so far: the audio callback came too late."""
        if not os.path.exists(self.card_log):
            return 0
        with open(self.card_log) as f:
            return sum(int(line.split()[1]) for line in f if line.startswith("underruns"))

    def start(self, workdir, traced=True, env=None):
        """The real vrandolk in `workdir`, its window found and drawn."""
        environment = dict(self.audio_env())
        if traced:
            environment["VRANDOLK_TRACE"] = os.path.join(workdir, "trace")
        environment.update(env or {})
        program = harness.Program(self.display, binary=self.binary("vrandolk"),
                                  env=environment, workdir=workdir)
        program.wait_for_colour(*STOP_INDICATOR, "LightGreen")
        return program

    def run_in_process(self, name, args, workdir, timeout):
        """A bench binary that runs the program itself, traced, on this display."""
        environment = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"}
        environment.update(self.audio_env(), DISPLAY=self.display.name, SDL_VIDEODRIVER="x11",
                           VRANDOLK_TRACE=os.path.join(workdir, "trace"))
        with open(os.path.join(workdir, "console.txt"), "wb") as console:
            subprocess.run([self.binary(name), *args], cwd=workdir, env=environment,
                           stdin=subprocess.DEVNULL, stdout=console, stderr=console,
                           timeout=timeout, check=True)
        return backend_trace.read(os.path.join(workdir, "trace"))

    def workdir(self, prefix):
        """A directory of its own for one run, removed with the session."""
        directory = tempfile.mkdtemp(prefix=f"vrandolk-bench-{prefix}-")
        self.workdirs.append(directory)
        return directory

    def close(self):
        self.display.close()
        for directory in self.workdirs:
            shutil.rmtree(directory, ignore_errors=True)


def end(program, timeout=30):
    """Esc, and the program's end."""
    program.key("Escape")
    code = program.wait(timeout)
    if code != 0:
        raise harness.HarnessError(f"vrandolk ended with {code}: {program.stderr()}")

