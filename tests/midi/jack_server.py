"""A JACK server of a test run's own (the dummy driver, no sound card) and the MIDI keyboard that
plays into it (midi_sender.cpp)."""

import os
import shutil
import subprocess
import tempfile
import time

import harness

SENDER = os.environ.get("VRANDOLK_MIDI_SENDER", "")
# JACK keeps a machine's servers in a table of eight, and the row of a server that did not end
# cleanly stays taken until a server of the same name starts: the tests' servers take their
# names from these few, each the first that no other run has at the moment.
NAMES = [f"vrandolk-test-{n}" for n in range(4)]


def missing():
    """Why the tests cannot run here, or None."""
    if shutil.which("jackd") is None:
        return "jackd is not installed (Debian package jackd2)"
    return None


def running(name):
    """Whether a JACK server of that name runs."""
    return subprocess.run(["jack_wait", "-c", "-s", name], capture_output=True,
                          timeout=10).stdout.startswith(b"running")


class Server:
    def __init__(self, timeout=10):
        for name in NAMES:
            if running(name):
                continue  # another run's
            self.name, self.log = name, tempfile.TemporaryFile()
            self.process = subprocess.Popen(
                ["jackd", "-n", name, "-r", "-d", "dummy", "-r", "48000", "-p", "256"],
                stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
            deadline = time.monotonic() + timeout
            while self.process.poll() is None and time.monotonic() < deadline:
                if running(name):
                    return
                time.sleep(0.05)
            self.close()
        raise harness.HarnessError("no JACK server would start")

    def env(self):
        """What a client of this server, and the program, need."""
        return {"JACK_DEFAULT_SERVER": self.name, "VRANDOLK_MIDI_API": "jack"}

    def close(self):
        """SIGTERM, which ends it cleanly (its clients gone first)."""
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


class Sender:
    """midi_sender on `server`; `port` is its port's full name."""

    def __init__(self, server, client="keyboard"):
        self.process = subprocess.Popen([SENDER, client], env=dict(os.environ, **server.env()),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        line = self.process.stdout.readline().decode().split()
        if not line or line[0] != "ready":
            self.close()
            raise harness.HarnessError("midi_sender did not start")
        self.port = line[1]

    def command(self, line):
        """One command, and its answer's words."""
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()
        answer = self.process.stdout.readline().decode().split()
        if not answer:
            raise harness.HarnessError(f"midi_sender ended at {line!r}")
        return answer

    def send(self, line):
        """A command that plays: the steady-clock moment its first message went."""
        return int(self.command(line)[1])

    def quit(self):
        """Its client closed, and its port gone with it."""
        if self.process.poll() is None:
            self.process.stdin.write(b"quit\n")
            self.process.stdin.flush()
            self.process.wait(timeout=10)

    def close(self):
        try:
            self.quit()
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        self.process.stdin.close()
        self.process.stdout.close()
