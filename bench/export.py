"""Export speed: the real program's `vrandolk export` of a 556-tone song at 100 ms (55.6 s of
sound) to WAV, timed from the launch to the exit, against the length of the sound; and its peak
memory, which must not grow with the length (the samples stream to the file)."""

import os
import statistics
import subprocess
import time

from session import Row

TONES = 556
DELAY_MS = 100
RUNS = 7
TARGET_FACTOR = 1000


def write_song(path, delay_ms):
    lines = ["-"] * 6 + [str(delay_ms)] + [str(100 * (1 + i % 50)) for i in range(TONES)]
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode())


def one_export(binary, directory, song, output):
    """Wall time and CPU time of one export to a new file."""
    if os.path.exists(os.path.join(directory, output)):
        os.remove(os.path.join(directory, output))
    started = time.monotonic()
    process = subprocess.Popen([binary, "export", song, output], cwd=directory)
    _, status, usage = os.wait4(process.pid, 0)
    took = time.monotonic() - started
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise RuntimeError(f"the export ended with {process.returncode}")
    return took, usage.ru_utime + usage.ru_stime


def peak_kb(binary, directory, song, output):
    """The peak resident memory of one export, in KB. GNU time starts it: a child forked from
    this Python inherits Python's own peak, which its rusage then reports as the export's."""
    report = os.path.join(directory, "time.txt")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, binary, "export", song, output],
                   cwd=directory, check=True)
    with open(report) as f:
        return int(f.read().split()[-1])


def measure(session):
    directory = session.workdir("export")
    binary = session.binary("vrandolk")
    write_song(os.path.join(directory, "song.raw"), DELAY_MS)
    runs = [one_export(binary, directory, "song.raw", "song.wav") for _ in range(RUNS)]
    wall = statistics.median(r[0] for r in runs)
    cpu = statistics.median(r[1] for r in runs)
    sound_s = TONES * DELAY_MS / 1000
    factor = sound_s / wall
    # A song a hundred times as long: the same memory.
    write_song(os.path.join(directory, "long.raw"), DELAY_MS * 100)
    peak = peak_kb(binary, directory, "long.raw", "long.flac")
    return [
        Row(f"WAV export of {TONES} tones at {DELAY_MS} ms ({sound_s:.1f} s of sound), launch to exit",
            f"{factor:.0f} x real time ({wall * 1000:.0f} ms, {cpu * 1000:.0f} ms of CPU; "
            f"median of {RUNS})", f"≥ {TARGET_FACTOR} x", factor >= TARGET_FACTOR),
        Row("peak memory of an export of 93 minutes of sound to FLAC", f"{peak / 1024:.1f} MB",
            "report", None),
    ]
