"""Export speed: the real program's `vrandolk export` of a 556-tone song at 100 ms (55.6 s of
sound) to WAV, timed from the launch to the exit, against the length of the sound; its peak
memory, which must not grow with the length (the samples stream to the file); and each audio
export beside the format's own encoder given the same sound as WAV."""

import os
import shutil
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


# Each audio format's dedicated encoder, given the same sound as WAV, and for WAV itself sox
# making a square wave as long as the song; sox writes each format too, for its memory.
ENCODERS = {
    "wav": ["sox", "-n", "-r", "48000", "-b", "16", "-c", "1", "tool.wav", "synth",
            str(TONES * DELAY_MS / 1000), "square", "440"],
    "flac": ["flac", "-s", "-f", "-o", "tool.flac", "song.wav"],
    "mp3": ["lame", "--quiet", "-V4", "song.wav", "tool.mp3"],
    "ogg": ["oggenc", "-Q", "-o", "tool.ogg", "song.wav"],
}


def tool_run(directory, command):
    """Wall time of one run of another program."""
    started = time.monotonic()
    subprocess.run(command, cwd=directory, check=True, capture_output=True)
    return time.monotonic() - started


def tool_peak_kb(directory, command):
    report = os.path.join(directory, "time.txt")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, *command], cwd=directory,
                   check=True, capture_output=True)
    with open(report) as f:
        return int(f.read().split()[-1])


def beside_encoders(binary, directory):
    """Each audio export beside its format's encoder on the same sound, launch to exit, and its
    peak memory beside sox's writing the same format."""
    cells, met = [], True
    for kind, command in ENCODERS.items():
        if shutil.which(command[0]) is None:
            cells.append(f"{kind}: {command[0]} is not installed")
            continue
        ours = statistics.median(one_export(binary, directory, "song.raw", f"ours.{kind}")[0]
                                 for _ in range(RUNS))
        tool = statistics.median(tool_run(directory, command) for _ in range(RUNS))
        memory = peak_kb(binary, directory, "song.raw", f"ours.{kind}")
        try:
            sox = tool_peak_kb(directory, ["sox", "song.wav", f"sox.{kind}"])
        except subprocess.CalledProcessError:
            sox = None
        met = met and ours <= tool and (sox is None or memory <= sox)
        sox_text = f"sox {sox / 1024:.1f} MB" if sox else "sox cannot write it"
        cells.append(f"{kind} {ours * 1000:.0f} ms against {command[0]} {tool * 1000:.0f} ms "
                     f"({ours / tool:.2f}x), {memory / 1024:.1f} MB against {sox_text}")
    return Row(f"audio exports of the {TONES}-tone song beside each format's encoder given the "
               "WAV (for WAV, sox making a square wave as long), launch to exit (medians), and "
               "peak memory beside sox's",
               "; ".join(cells), "≤ 1.0x each; memory ≤ sox's", met)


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
    one_export(binary, directory, "song.raw", "song.wav")
    encoders = beside_encoders(binary, directory)
    return [
        Row(f"WAV export of {TONES} tones at {DELAY_MS} ms ({sound_s:.1f} s of sound), launch to exit",
            f"{factor:.0f} x real time ({wall * 1000:.0f} ms, {cpu * 1000:.0f} ms of CPU; "
            f"median of {RUNS})", f"≥ {TARGET_FACTOR} x", factor >= TARGET_FACTOR),
        Row("peak memory of an export of 93 minutes of sound to FLAC", f"{peak / 1024:.1f} MB",
            "report", None),
        encoders,
    ]
