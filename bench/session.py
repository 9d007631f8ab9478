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
sys.path[0:0] = [os.path.join(ROOT, "tests", "e2e"), os.path.join(ROOT, "tests", "cli")]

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

    def audio_env(self, capture=None):
        """SDL's ALSA driver on the steady card (steady_card.cpp); with `capture` a path, the
        card keeps what it played there (see playout.py)."""
        env = {"SDL_AUDIODRIVER": "alsa",
               "ALSA_CONFIG_PATH": os.path.join(self.build_dir, "steady_card.conf"),
               "STEADY_CARD_LOG": self.card_log}
        if capture:
            env["STEADY_CARD_CAPTURE"] = capture
        return env

    def underruns(self):
        """How often the card has run dry so far amid sound (an audio callback too late: a
        click), and how often after silence (a card let stop, or too late with nothing to
        play: inaudible)."""
        if not os.path.exists(self.card_log):
            return 0, 0
        audible = silent = 0
        with open(self.card_log) as f:
            for line in f:
                words = line.split()
                if words and words[0] == "underruns":
                    audible += int(words[1])
                    silent += int(words[3]) if len(words) > 3 else 0
        return audible, silent

    def start(self, workdir, traced=True, env=None, audio=None, binary=None, args=()):
        """The real vrandolk in `workdir`, its window found and drawn; `audio` replaces the
        steady card's environment (another sound path), `binary` the program (a wrapper),
        `args` its command line."""
        environment = dict(self.audio_env() if audio is None else audio)
        if traced:
            environment["VRANDOLK_TRACE"] = os.path.join(workdir, "trace")
        environment.update(env or {})
        program = harness.Program(self.display, binary=binary or self.binary("vrandolk"),
                                  env=environment, workdir=workdir, args=args)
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

    def start_reference(self, workdir, audio, frames=128, prefix=(), drone=False):
        """The plain SDL2 reference (reference.cpp), its window shown and its sound open;
        `prefix` runs it through another command (setpriv, say); with `drone` it sounds all
        the while."""
        return Reference(self, workdir, audio, frames, prefix, drone)

    def workdir(self, prefix):
        """A directory of its own for one run, removed with the session."""
        directory = tempfile.mkdtemp(prefix=f"vrandolk-bench-{prefix}-")
        self.workdirs.append(directory)
        return directory

    def close(self):
        self.display.close()
        if os.environ.get("BENCH_KEEP"):
            print("kept:", " ".join(self.workdirs))
            return
        for directory in self.workdirs:
            shutil.rmtree(directory, ignore_errors=True)


class Reference:
    """bench_reference on the session's display, in `workdir`."""

    def __init__(self, session, workdir, audio, frames, prefix=(), drone=False):
        environment = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"}
        environment.update(audio, DISPLAY=session.display.name, SDL_VIDEODRIVER="x11")
        self.display = session.display
        self.log = open(os.path.join(workdir, "reference.txt"), "w+b")
        command = [*prefix, session.binary("bench_reference"), str(frames)]
        self.process = subprocess.Popen(command + (["drone"] if drone else []),
                                        cwd=workdir, env=environment, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=self.log)
        try:
            # The driver's name and the buffer it gave, once the sound is open.
            self.opened = self.process.stdout.readline().decode().split()
            if not self.opened:
                raise harness.HarnessError("bench_reference opened no sound device")
            self.window_id = harness.wait_for(self._window, 10, "the reference's window")
        except Exception:
            self.close()
            raise

    def _window(self):
        ids = self.display.run("xdotool", "search", "--onlyvisible", "--name", "^Reference$",
                               check=False).split()
        return ids[-1] if ids else None

    def close(self, timeout=10):
        """SIGTERM, which SDL takes as a quit: the card writes what it played."""
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        self.log.close()


def end(program, timeout=30):
    """Esc, and the program's end."""
    program.key("Escape")
    code = program.wait(timeout)
    if code != 0:
        raise harness.HarnessError(f"vrandolk ended with {code}: {program.stderr()}")

