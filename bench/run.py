"""Runs every benchmark against a build of bench/ and prints one table: figure, measured,
target, met. Each figure is taken on the real SDL backend where it is about the real program:
an Xvfb display, and the steady card (steady_card.cpp) for a sound card.
    python3 bench/run.py BUILD_DIR [NAME ...]     (names: see BENCHMARKS)"""

import argparse
import os
import platform
import sys
import time

import editor
import export
import formats
import idle
import latency
import load
import memory
import midi
import passes
import paths
import pc_speaker
import rhythm
import stalls
import startup
import tone_length
import web
from session import Session


def keys_and_tones(session):
    result = latency.run(session)
    return [latency.measure_run(result)] + tone_length.measure(result.trace, result.presses,
                                                               result.captures[0])


def latency_at_64(session):
    """The same against a reference with the 64-frame buffers the program takes on the steady
    card: the floor at the program's own buffer size."""
    result = latency.run(session, label="latency64", reference_frames=64)
    return [latency.measure_run(result, "the steady card, the reference at 64 frames")]


def latency_at_64_under_load(session):
    """The same with a CPU hog on every core at normal priority (load.Hog), both programs'
    sound threads at real-time priority where the machine grants it."""
    hog = load.Hog()
    try:
        result = latency.run(session, label="latency64-hog", reference_frames=64)
    finally:
        hog.stop()
    return [latency.measure_run(result, "the steady card under a CPU hog on every core, the "
                                "reference at 64 frames")]


BENCHMARKS = {
    "latency": keys_and_tones,  # key-to-sound latency and tone length, from one session
    "latency64": latency_at_64,
    "latency64-hog": latency_at_64_under_load,
    "latency-park": latency.measure_parking,
    "rhythm": rhythm.measure,
    "idle": idle.measure,
    "passes": passes.measure,
    "editor": editor.measure,
    "startup": startup.measure,
    "memory": memory.measure,
    "export": export.measure,
    "formats": formats.measure,
    "pcspkr": pc_speaker.measure,
    "web": web.measure,
    # Not in the default run: twenty minutes with every core busy; the sound servers; how the
    # machine itself wakes a real-time thread; a MIDI keyboard through a JACK server.
    "load": load.measure,
    "paths": paths.measure,
    "stalls": stalls.measure,
    "midi": midi.measure,
}
DEFAULT = ["latency", "latency64", "latency64-hog", "latency-park", "rhythm", "idle", "passes",
           "editor", "startup", "memory", "export", "formats", "pcspkr", "web"]


def cpu_model():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return platform.processor() or "unknown"


def cell(text):
    return str(text).replace("|", "\\|")


def print_table(rows):
    print("| figure | measured | target | met? |")
    print("|---|---|---|---|")
    for row in rows:
        met = {True: "yes", False: "**no**", None: "-"}[row.met]
        print(f"| {cell(row.figure)} | {cell(row.measured)} | {cell(row.target)} | {met} |")
    notes = [row for row in rows if row.note]
    if notes:
        print()
        for row in notes:
            print(f"- {row.figure}: {row.note}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("names", nargs="*", help="some of: " + ", ".join(BENCHMARKS))
    args = parser.parse_args()
    unknown = [name for name in args.names if name not in BENCHMARKS]
    if unknown:
        parser.error("no benchmark named " + ", ".join(unknown))
    names = args.names or DEFAULT
    print(f"Vrandolk benchmarks on {os.cpu_count()} cores, {cpu_model()}", flush=True)
    rows, underruns = [], []
    session = Session(os.path.abspath(args.build_dir))
    try:
        for name in names:
            started, before = time.monotonic(), session.underruns()
            print(f"  {name} ...", end="", flush=True)
            rows += BENCHMARKS[name](session)
            after = session.underruns()
            underruns.append(f"{name} {after[0] - before[0]} ({after[1] - before[1]} in silence)")
            print(f" {time.monotonic() - started:.0f} s", flush=True)
    finally:
        session.close()
    print()
    print_table(rows)
    print(f"- the sound cards' underruns amid sound (clicks), and after silence (inaudible): "
          f"{', '.join(underruns)}")


if __name__ == "__main__":
    sys.exit(main())
