"""A MIDI keyboard played into the real program through a real JACK server: the port list, a
note sounding and lighting its letter, a recording of a held note, the editor's step entry, a
port that is not there, a sender that quits, and a flood of messages."""

import os
import shutil
import subprocess
import tempfile
import threading
import time

import backend_trace
import harness
import jack_server
import sound

STOP_INDICATOR = (412, 70)  # a pixel of its glyph, LightGreen when idle
E_KEY = (137, 290)  # a pixel of e's key box, Green while it is lit
A4, A4_HZ = 69, 440  # e's tone at pitch step 110
MIDI_LIBRARIES = ("librtmidi", "libjack")


def mapped(pid):
    with open(f"/proc/{pid}/maps") as f:
        return {os.path.basename(line.split()[-1]) for line in f if "/" in line}


def said(program):
    """The program's own lines on standard error (SDL's disk driver says it is one too)."""
    return [line for line in program.stderr().splitlines() if line.startswith("vrandolk:")]


def heard(program, hz):
    """Whether the speaker sounded the speaker's tone of `hz`."""
    return any(abs(tone.hz - sound.tone_hz(hz)) <= sound.tone_hz(hz) * 0.005
               for tone in sound.tones(program.sound()))


class MidiTest(harness.WindowTestCase):
    # One server for them all: JACK has room for a few servers a machine, and one killed
    # without its end keeps its room.
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.server = jack_server.Server()

    @classmethod
    def tearDownClass(cls):
        cls.server.close()
        super().tearDownClass()

    def setUp(self):
        self.sender = jack_server.Sender(self.server)
        self.addCleanup(self.sender.close)

    def started(self, *args, traced=False):
        env = self.server.env()
        if traced:
            directory = tempfile.mkdtemp(prefix="vrandolk-midi-")
            self.addCleanup(shutil.rmtree, directory, ignore_errors=True)
            self.trace_path = os.path.join(directory, "trace")
            env["VRANDOLK_TRACE"] = self.trace_path
        program = self.start(env=env, args=args)
        program.wait_for_colour(*STOP_INDICATOR, "LightGreen")
        return program

    def playing(self, *args, traced=False):
        """The program with --midi-in, once it reads the sender."""
        program = self.started("--midi-in", *args, traced=traced)
        self.sender.command("connected")
        return program

    def ended(self, program):
        program.key("Escape")
        self.assertEqual(program.wait(), 0, program.stderr())

    def list_midi(self):
        return subprocess.run([harness.BINARY, "--list-midi"], capture_output=True, timeout=30,
                              env=dict(os.environ, **self.server.env()))

    def test_list_midi_names_the_input_ports(self):
        second = jack_server.Sender(self.server, client="pads")
        self.addCleanup(second.close)
        result = self.list_midi()
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(sorted(result.stdout.decode().splitlines()),
                         sorted([self.sender.port, second.port]))
        self.sender.quit()
        second.quit()
        result = self.list_midi()
        self.assertEqual((result.returncode, result.stdout), (0, b""))
        self.assertEqual(result.stderr, b"vrandolk: there is no MIDI input port\n")

    def test_the_midi_libraries_are_mapped_only_with_midi_in(self):
        for args, expected in (((), False), (("--midi-in",), True)):
            with self.subTest(args=args):
                program = self.started(*args)
                loaded = [name for name in mapped(program.pid) if name.startswith(MIDI_LIBRARIES)]
                self.assertEqual(bool(loaded), expected, loaded)
                self.ended(program)

    def test_a_note_sounds_and_lights_the_letter_of_its_tone(self):
        program = self.playing()
        program.key("1", *["plus"] * 10)  # pitch step 110
        time.sleep(0.5)
        self.sender.send(f"on {A4}")
        try:
            program.wait_for_colour(*E_KEY, "Green", timeout=5)
        finally:
            self.sender.send(f"off {A4}")
        program.wait_for_colour(*E_KEY, "LightGray", timeout=5)
        self.ended(program)
        self.assertTrue(heard(program, A4_HZ), sound.tones(program.sound()))

    def test_a_recording_while_a_note_is_held_writes_its_tones(self):
        program = self.playing()
        program.key("Return")
        time.sleep(0.3)
        self.sender.send(f"on {A4}")
        time.sleep(0.6)
        self.sender.send(f"off {A4}")
        time.sleep(0.3)
        program.key("Return")
        time.sleep(0.3)
        with open(os.path.join(program.workdir, "vrandolk.tmp"), "rb") as f:
            tones = f.read().split(b"\r\n")[7:]
        self.ended(program)
        self.assertGreaterEqual(tones.count(str(A4_HZ).encode()), 3, tones)

    def test_the_editor_enters_a_step_for_each_key_struck(self):
        program = self.playing()
        program.key("F4")
        time.sleep(0.3)
        for key in (A4, 60):
            self.sender.send(f"on {key}")
            time.sleep(0.15)
            self.sender.send(f"off {key}")
            time.sleep(0.15)
        working = os.path.join(program.workdir, "vrandolk.tmp")

        def steps():
            # Every edit replaces the working file whole, at once; before the first there is none.
            if not os.path.exists(working):
                return []
            with open(working, "rb") as f:
                return [line for line in f.read().split(b"\r\n")[7:] if line]

        harness.wait_for(lambda: steps() == [b"440", b"262"], 10, "the two steps")
        program.key("F4")
        self.ended(program)

    def test_a_port_no_one_has_is_said_and_the_keys_play_on(self):
        program = self.started("--midi-in", "nosuch")
        line = (f'vrandolk: no MIDI input port is named or contains "nosuch" (the ports: '
                f'"{self.sender.port}")')
        harness.wait_for(lambda: line in program.stderr(), 5, "the line about the port")
        program.key("1", "b")
        time.sleep(0.3)
        self.ended(program)
        self.assertEqual(said(program), [line])
        self.assertTrue(heard(program, 100))

    def test_a_sender_that_quits_is_said_once(self):
        program = self.playing(self.sender.port)
        self.sender.quit()
        line = f"vrandolk: MIDI port {self.sender.port} went away"
        harness.wait_for(lambda: line in program.stderr(), 5, "the line about the port")
        time.sleep(1.5)  # some more looks at the port list
        program.key("1", "c")
        time.sleep(0.3)
        self.ended(program)
        self.assertEqual(said(program), [line])
        self.assertTrue(heard(program, 200))

    def test_a_flood_loses_no_note_off_and_a_key_typed_amid_it_sounds(self):
        program = self.playing(traced=True)
        program.key("1")  # j sounds 900 Hz, above every note of the flood and its bends
        time.sleep(0.3)
        typed = []
        typist = threading.Thread(target=lambda: (program.key("j"),
                                                  typed.append(time.monotonic_ns())))
        flood_started = self.sender.send("flood 5000")
        typist.start()
        # Flooded until the key is in, and once more.
        while not typed:
            self.sender.send("flood 5000")
        self.sender.send("flood 5000")
        typist.join()
        time.sleep(0.5)
        quiet_from = time.monotonic_ns()
        self.ended(program)
        trace = backend_trace.read(self.trace_path)
        during = [t for t in trace.tones if flood_started <= t.ns <= quiet_from]
        self.assertIn(900, [t.hz for t in during])
        last = [t for t in trace.tones if t.ns < quiet_from][-1]
        self.assertEqual(last.hz, 0, "a note sounds on after the flood")
