"""The PC speaker's output (--speaker pcspkr=FIFO, the FIFO read beside the program, each event
stamped on the steady clock as it is read; tests/cli/speaker_reader.py).

- Key to event: bench_key_latency presses letters by turns into two windows of the program, one
  on the steady card and one on the PC speaker; a key's latency on the speaker runs from its
  press to the SND_TONE event of its tone, on the card to its first sample at play-out.
- A playback's steps: a 100-tone song played by `vrandolk play` (each step on an absolute
  clock) and by the program's F3 and Space, at 100 and 20 ms; a step's error is the time
  between its event and the next one's, less the delay, and the drift is where the last event
  lies from where the song puts it."""

import os
import statistics
import subprocess
import time

import latency
import playout
import rhythm
from session import Row, end
from speaker_reader import SpeakerReader

KEYS = latency.KEYS
TONES = rhythm.TONES


def stamped_ns(reader):
    return [(round(seconds * 1e9), hz) for seconds, hz in reader.events]


def key_to_event(session):
    directory = session.workdir("pcspkr-keys")
    reader = SpeakerReader(os.path.join(directory, "speaker"), "fifo")
    capture = os.path.join(directory, "card")
    presses_path = os.path.join(directory, "presses")
    card_dir, speaker_dir = (session.workdir(name) for name in ("pcspkr-card", "pcspkr-own"))
    card = session.start(card_dir, audio=session.audio_env(capture))
    speaker = None
    try:
        speaker = session.start(speaker_dir, args=("--speaker", "pcspkr=" + reader.path))
        env = dict(os.environ, DISPLAY=session.display.name)
        subprocess.run([session.binary("bench_key_latency"), presses_path, str(KEYS),
                        card.window.id, speaker.window.id], env=env, check=True,
                       timeout=KEYS * 1.2 + 30)
        for program in (card, speaker):
            program.terminate()
            program.wait(30)
        reader.settle()
    finally:
        card.close()
        if speaker is not None:
            speaker.close()
        reader.close()
    presses = latency.read_presses(presses_path)
    on_card = latency.figures(playout.key_latencies(playout.read(capture), presses[0]))
    # A tone's event, not a silence's, answers a key.
    tones = [ns for ns, hz in stamped_ns(reader) if hz > 0]
    on_speaker = latency.figures(playout.latencies_after(tones, presses[1]))
    missed = f"; keys without an event: {on_speaker[2]}" if on_speaker[2] else ""
    return Row(f"key to the PC speaker's SND_TONE event, {KEYS} keys, the card's key to sound "
               f"in the same run",
               f"speaker median {on_speaker[0]:.2f} ms, p99 {on_speaker[1]:.2f} ms; card "
               f"{on_card[0]:.2f} / {on_card[1]:.2f} ms{missed}",
               "report", None)


def playback_steps(session, delay_ms, command):
    """The errors of the song's steps in ms, and the drift of its end."""
    tones = rhythm.song_tones()
    directory = session.workdir("pcspkr-steps")
    song = os.path.join(directory, rhythm.SONG_FILE)
    rhythm.write_song(song, delay_ms, tones)
    reader = SpeakerReader(os.path.join(directory, "speaker"), "fifo")
    speaker = ("--speaker", "pcspkr=" + reader.path)
    try:
        if command:
            subprocess.run([session.binary("vrandolk"), "play", song, "-q", *speaker],
                           check=True, timeout=TONES * delay_ms / 1000 + 30)
        else:
            program = session.start(directory, traced=False, args=speaker)
            try:
                program.key("F3", "space")
                time.sleep(TONES * delay_ms / 1000 + 1.5)
                end(program)
            finally:
                program.close()
        reader.settle()
    finally:
        reader.close()
    events = stamped_ns(reader)
    values = [hz for _, hz in events]
    first = values.index(tones[0])
    steps = [ns for ns, _ in events[first:first + TONES + 1]]
    if values[first:first + TONES + 1] != tones + [0]:
        raise AssertionError("the song's events are not on the speaker in order")
    errors = [(steps[i + 1] - steps[i]) / 1e6 - delay_ms for i in range(TONES)]
    drift = (steps[TONES] - steps[0]) / 1e6 - TONES * delay_ms
    return errors, drift


def measure(session):
    rows = [key_to_event(session)]
    for command, name in ((True, "vrandolk play"), (False, "the program's F3 and Space")):
        for delay_ms in rhythm.DELAYS_MS:
            errors, drift = playback_steps(session, delay_ms, command)
            rows.append(Row(
                f"PC speaker, {TONES} tones at {delay_ms} ms by {name}",
                f"step = delay {statistics.mean(errors):+.3f} ms (sd "
                f"{statistics.pstdev(errors):.3f}, worst {max(errors, key=abs):+.3f}); the end "
                f"{drift:+.3f} ms from the song's time",
                "report", None,
                "stamped as the reader took each event, so a step's error includes the "
                "reader's own wake-up"))
    return rows
