"""The song formats in and out: `vrandolk import` of a MIDI file, an ABC tune and a MusicXML
score of 10,000 notes each, beside midicsv reading the MIDI file and abc2midi and MuseScore
making MIDI of the same input, and `vrandolk export` of the 556-tone song to each format of
notes and text, each timed from the launch to the exit (median of seven, of three for
MuseScore), with the imports' peak memory."""

import os
import shutil
import statistics
import struct
import subprocess
import time

from export import write_song
from session import Row

RUNS = 7
NOTES = 10000
TICKS_PER_QUARTER = 96


def varlen(value):
    out = [value & 0x7F]
    while value > 0x7F:
        value >>= 7
        out.insert(0, 0x80 | (value & 0x7F))
    return bytes(out)


def write_midi(path):
    """Two tracks of 5,000 notes each, a melody of sixteenths over a bass of eighths, made
    here byte by byte."""
    def track(notes, ticks, channel, low):
        events = bytearray()
        for i in range(notes):
            key = low + (i * 7) % 24
            events += varlen(0) + bytes([0x90 | channel, key, 100])
            events += varlen(ticks) + bytes([0x80 | channel, key, 0])
        events += varlen(0) + b"\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(events)) + bytes(events)
    header = b"MThd" + struct.pack(">IHHH", 6, 1, 2, TICKS_PER_QUARTER)
    with open(path, "wb") as f:
        f.write(header + track(NOTES // 2, TICKS_PER_QUARTER // 4, 0, 72) +
                track(NOTES // 2, TICKS_PER_QUARTER // 2, 1, 48))


SCALE = "cdefgab"


def scale_note(i):
    """The i-th note of a walk over two octaves from middle C: its letter and octave."""
    step = (i * 3) % 14
    return SCALE[step % 7], 4 + step // 7


def write_abc(path):
    """One tune of sixteenths, sixteen a bar."""
    notes = []
    for i in range(NOTES):
        letter, octave = scale_note(i)
        notes.append(letter.upper() if octave == 4 else letter)
        if i % 16 == 15 and i + 1 < NOTES:
            notes.append("|\n" if i % 64 == 63 else "|")
    with open(path, "w") as f:
        f.write("X:1\nT:Bench\nM:4/4\nL:1/16\nQ:1/4=120\nK:C\n" + "".join(notes) + "|]\n")


def write_musicxml(path):
    """One part of sixteenths, sixteen a measure, four divisions a quarter."""
    measures = []
    for first in range(0, NOTES, 16):
        notes = "".join(
            "<note><pitch><step>{}</step><octave>{}</octave></pitch><duration>1</duration>"
            "<type>16th</type></note>".format(*(lambda n: (n[0].upper(), n[1]))(scale_note(i)))
            for i in range(first, min(first + 16, NOTES)))
        attributes = ("<attributes><divisions>4</divisions><time><beats>4</beats>"
                      "<beat-type>4</beat-type></time></attributes>"
                      "<sound tempo=\"120\"/>") if first == 0 else ""
        measures.append(f"<measure number=\"{first // 16 + 1}\">{attributes}{notes}</measure>")
    with open(path, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<score-partwise version="3.1">'
                "<work><work-title>Bench</work-title></work><part-list><score-part id=\"P1\">"
                "<part-name>Lead</part-name></score-part></part-list><part id=\"P1\">" +
                "".join(measures) + "</part></score-partwise>\n")


def launch_to_exit(binary, directory, args, env=None):
    started = time.monotonic()
    subprocess.run([binary, *args], cwd=directory, check=True, capture_output=True, env=env)
    return time.monotonic() - started


def median_ms(binary, directory, args, runs=RUNS, env=None):
    return 1000 * statistics.median(
        launch_to_exit(binary, directory, args, env) for _ in range(runs))


def import_row(binary, directory, what, name):
    args = ["import", name, "notes.raw", "-q"]
    return Row(f"import of {what} of {NOTES} notes, launch to exit",
               f"{median_ms(binary, directory, args):.1f} ms (median of {RUNS}); "
               f"peak memory {peak_kb(binary, directory, args) / 1024:.1f} MB", "report", None)


def beside_row(what, tool, directory, args, runs, env=None):
    """The same input made into MIDI by another program, where it is installed."""
    path = shutil.which(tool)
    if path is None:
        return Row(f"{what} by {tool}", f"{tool} is not installed", "report", None)
    ms = median_ms(path, directory, args, runs, env)
    return Row(f"{what} by {tool}, launch to exit", f"{ms:.1f} ms (median of {runs})", "report",
               None)


def peak_kb(binary, directory, args):
    report = os.path.join(directory, "time.txt")
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, binary, *args], cwd=directory,
                   check=True, capture_output=True)
    with open(report) as f:
        return int(f.read().split()[-1])


def measure(session):
    directory = session.workdir("formats")
    binary = session.binary("vrandolk")
    write_midi(os.path.join(directory, "notes.mid"))
    write_abc(os.path.join(directory, "notes.abc"))
    write_musicxml(os.path.join(directory, "notes.musicxml"))
    offscreen = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    rows = [import_row(binary, directory, "a MIDI file", "notes.mid"),
            beside_row("the MIDI file as text", "midicsv", directory,
                       ["notes.mid", "notes.csv"], RUNS),
            import_row(binary, directory, "an ABC tune", "notes.abc"),
            beside_row("the ABC tune as MIDI", "abc2midi", directory,
                       ["notes.abc", "-o", "abc.mid"], RUNS),
            import_row(binary, directory, "a MusicXML score", "notes.musicxml"),
            beside_row("the score as MIDI", "mscore3", directory,
                       ["-o", "score.mid", "notes.musicxml"], 3, offscreen)]
    write_song(os.path.join(directory, "song.raw"), 100)
    times = []
    for kind in ("mid", "rtttl", "play", "beep", "grub", "ino", "h"):
        ms = median_ms(binary, directory, ["export", "song.raw", f"song.{kind}", "-q"])
        times.append(f"{kind} {ms:.1f} ms")
    rows.append(Row("export of the 556-tone song to each format of notes and text, launch to "
                    "exit", ", ".join(times) + f" (medians of {RUNS})", "report", None))
    return rows
