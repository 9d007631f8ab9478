"""MIDI note-on to sound at play-out, beside a letter key to sound in the same run: the program
with --midi-in on the steady card, a JACK server of the run's own, and the tests' MIDI keyboard
(tests/midi/midi_sender.cpp), a JACK client that stamps each note-on on the steady clock in the
cycle that hands it over. Notes and letters take turns, each from silence; a press's latency
runs from its stamp to where its tone's first sample left the card (playout.py). The letters
are sent through the X server from here, stamped just before."""

import ctypes
import os
import random
import statistics
import sys
import time

import playout
from session import Row

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "tests", "midi"))
import jack_server  # noqa: E402  (the MIDI tests' server and keyboard)

TURNS = int(os.environ.get("BENCH_MIDI_TURNS", 150))  # a note and a letter each
HOLD_S = 0.12  # a note's length; a letter sounds its pass's 100 ms
GAP_S = (0.15, 0.25)  # silence before the next press


class _KeyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("x_root", ctypes.c_int),
                ("y_root", ctypes.c_int), ("state", ctypes.c_uint), ("keycode", ctypes.c_uint),
                ("same_screen", ctypes.c_int)]


class _Event(ctypes.Union):
    _fields_ = [("key", _KeyEvent), ("pad", ctypes.c_long * 24)]


class Keyboard:
    """Letters pressed into one window through the X server, as bench_key_latency presses."""

    def __init__(self, display_name, window):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                      ctypes.c_long, ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.connection = self.x.XOpenDisplay(display_name.encode())
        self.window = int(window)

    def press(self, letter):
        """A press and release; the stamp of the moment it was sent."""
        event = _Event()
        key = event.key
        key.display, key.window = self.connection, self.window
        key.root = self.x.XDefaultRootWindow(self.connection)
        key.same_screen = 1
        key.keycode = self.x.XKeysymToKeycode(self.connection,
                                              self.x.XStringToKeysym(letter.encode()))
        stamp = time.monotonic_ns()
        for kind, mask in ((2, 1), (3, 2)):  # KeyPress, KeyRelease and their masks
            key.type = kind
            self.x.XSendEvent(self.connection, self.window, 1, mask, ctypes.byref(event))
        self.x.XFlush(self.connection)
        return stamp

    def close(self):
        self.x.XCloseDisplay(self.connection)


def run(session, turns=TURNS):
    """(note-on stamps, letter stamps, the card's capture)."""
    jack_server.SENDER = session.binary("bench_midi_sender")
    directory = session.workdir("midi")
    capture = os.path.join(directory, "program.card")
    server = jack_server.Server()
    sender = program = keyboard = None
    try:
        sender = jack_server.Sender(server)
        program = session.start(directory, audio=session.audio_env(capture),
                                env=server.env(), args=("--midi-in", sender.port))
        sender.command("connected")
        keyboard = Keyboard(session.display.name, program.window.id)
        keyboard.press("1")  # pitch step 100
        time.sleep(0.5)
        chosen = random.Random(20020101)
        notes, letters = [], []
        for _ in range(turns):
            key = chosen.randrange(60, 85)
            notes.append(sender.send(f"on {key}"))
            time.sleep(HOLD_S)
            sender.send(f"off {key}")
            time.sleep(chosen.uniform(*GAP_S))
            letters.append(keyboard.press(chr(chosen.randrange(ord("b"), ord("z") + 1))))
            time.sleep(0.1 + chosen.uniform(*GAP_S))
        program.terminate()
        program.wait(30)
    finally:
        if keyboard:
            keyboard.close()
        if program:
            program.close()
        if sender:
            sender.close()
        server.close()
    return notes, letters, playout.read(capture)


def measure(session):
    notes, letters, capture = run(session)
    # Each press's tone is the first to start after it and before the next press of either.
    stamps = sorted([(ns, "note") for ns in notes] + [(ns, "key") for ns in letters])
    latencies = playout.key_latencies(capture, [ns for ns, _ in stamps])
    by_kind = {"note": [], "key": []}
    for (_, kind), ms in zip(stamps, latencies):
        by_kind[kind].append(ms)
    found = {kind: [ms for ms in values if ms is not None] for kind, values in by_kind.items()}
    note, key = found["note"], found["key"]
    note_median, key_median = statistics.median(note), statistics.median(key)
    note_p99, key_p99 = playout.percentile(note, 0.99), playout.percentile(key, 0.99)
    missed = sum(ms is None for values in by_kind.values() for ms in values)
    return [Row(
        f"MIDI note-on to sound at play-out, {len(notes)} notes beside {len(letters)} letter "
        f"keys, the steady card",
        f"notes median {note_median:.2f} ms, p99 {note_p99:.2f} ms; letters {key_median:.2f} / "
        f"{key_p99:.2f} ms",
        "notes no slower than the letters (median and p99)",
        note_median <= key_median and note_p99 <= key_p99,
        f"JACK's dummy driver at 256 frames; presses without a tone: {missed}; underruns amid "
        f"sound: {len(capture.dry)}")]
