"""Memory: the peak resident memory (VmHWM) of the real program, untraced, over a session that
records 556 tones typed one by one, saves them (F2), loads them again (F3) and plays them
(Space). The delay is first set to 10 ms ([ nine times) so the playback is short. Beside it the
plain SDL2 reference's (reference.cpp) at 64 frames, its picture shown, after 50 keys."""

import os
import random
import time

from session import Row, end

TONES = 556
# A letter's pass takes its 100 ms wait; xdotool waits half its delay after each key's press
# and half after its release: a key every 110 ms, and the 15-key buffer never fills.
TYPE_DELAY_MS = 220
DELAY_MS = 10
TARGET_MB = 40
TARGET_RATIO = 1.2
REFERENCE_KEYS = 50


def peak_kb(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    raise RuntimeError("no VmHWM")


def song_tones(path):
    with open(path, "rb") as f:
        return len(f.read().split(b"\r\n")[7:-1])


def measure(session):
    directory = session.workdir("memory")
    program = session.start(directory, traced=False)
    letters = "".join(random.Random(556).choice("bcdefghijklmnopqrstuvwxyz") for _ in range(TONES))
    try:
        program.key("1", *["bracketleft"] * 9, "Return")
        for at in range(0, TONES, 50):
            program.display.run("xdotool", "type", "--delay", str(TYPE_DELAY_MS),
                                letters[at:at + 50])
        time.sleep(1)
        program.key("Return", "F2")
        time.sleep(1)
        program.key("F3", "space")
        time.sleep(TONES * DELAY_MS / 1000 + 3)
        peak = peak_kb(program.pid)
        end(program)
        saved = song_tones(os.path.join(directory, "output.raw"))
    finally:
        program.close()
    if saved != TONES:
        raise RuntimeError(f"the session saved {saved} tones, not {TONES}")
    floor = reference_peak_kb(session, letters[:REFERENCE_KEYS])
    ratio = peak / floor
    return [Row(f"peak memory, recording, saving, loading and playing {TONES} tones",
                f"{peak / 1024:.1f} MB (VmHWM); the reference {floor / 1024:.1f} MB: ratio "
                f"{ratio:.2f}", f"≤ {TARGET_MB} MB; ratio ≤ {TARGET_RATIO}",
                peak / 1024 <= TARGET_MB and ratio <= TARGET_RATIO)]


def reference_peak_kb(session, letters):
    reference = session.start_reference(session.workdir("memory-reference"), session.audio_env(),
                                        frames=64)
    try:
        session.display.run("xdotool", "windowfocus", "--sync", reference.window_id)
        session.display.run("xdotool", "type", "--delay", str(TYPE_DELAY_MS), letters)
        time.sleep(1)
        return peak_kb(reference.process.pid)
    finally:
        reference.close()
