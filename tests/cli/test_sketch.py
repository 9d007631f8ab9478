"""Sketches and headers as the exporter writes them, built as their users build them: the sketch
for an Arduino Uno with the core of Debian's arduino-core-avr and avr-gcc, as the IDE would,
then run in simavr (tests/sketch's pin trace), its buzzer's pin heard toggling at each tone's
frequency for the tone's length and quiet for the rests; the header compiled as C for this
machine and for the AVR."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import command_test
from command_test import CommandTest, song, tool

PIN_TRACE = ""  # set from the command line: tests/sketch's vrandolk_pin_trace, where built
ARDUINO = "/usr/share/arduino/hardware/arduino/avr"
CORE = f"{ARDUINO}/cores/arduino"
CLOCK_HZ = 16_000_000
UNO = ["-mmcu=atmega328p", f"-DF_CPU={CLOCK_HZ}L", "-DARDUINO=10807", "-DARDUINO_AVR_UNO",
       "-DARDUINO_ARCH_AVR", "-Os", "-ffunction-sections", "-fdata-sections",
       f"-I{CORE}", f"-I{ARDUINO}/variants/standard",
       "-DDECIMAL_DIG=17"]  # which the core's WString.cpp needs of avr-libc and avr-gcc 5.4
UNO_CXX = ["-std=gnu++11", "-fno-exceptions", "-fno-threadsafe-statics"]
REST = 30000
# What each tone's window of the trace leaves out at either end, beyond the timer's own slack.
EDGE_MS = 3
# How far an interval between changes may lie from its tone's half period: the timer's
# interrupt waits while another runs (timer 0's, for millis()).
INTERVAL_SPREAD = 0.2
# A silence longer than this between two changes of the pin is a rest: longer than the half
# period of every tone played here, shorter than every rest.
QUIET_MS = 50



def uno_timer(hz):
    """The prescaler and compare value that tone() gives the Uno's 8-bit timer 2 for hz, as
    the core's Tone.cpp chooses them: the first prescaler whose value fits 8 bits."""
    for prescaler in (1, 8, 32, 64, 128, 256, 1024):
        compare = CLOCK_HZ // hz // 2 // prescaler - 1
        if compare <= 255:
            return prescaler, compare
    raise ValueError(f"tone() cannot sound {hz} Hz on an Uno")


def half_period_cycles(hz):
    prescaler, compare = uno_timer(hz)
    return prescaler * (compare + 1)


def slack_ms(hz):
    """How far a tone's first and last change may lie from its start and end: the first waits
    for the timer to count up to its compare value, from wherever it stood, at most a whole
    round of the 8-bit counter; the last comes up to a half period before the end."""
    prescaler, _ = uno_timer(hz)
    return EDGE_MS + (256 * prescaler + half_period_cycles(hz)) * 1000 / CLOCK_HZ


def runs_of(tones, delay_ms):
    """The song's runs of one sound as (Hz, ms), 0 for a rest, worked out here on their own."""
    runs = []
    for tone in tones:
        hz = runs[-1][0] if tone <= 18 and runs else 0 if tone <= 18 or tone >= 20000 else tone
        if runs and runs[-1][0] == hz:
            runs[-1][1] += delay_ms
        else:
            runs.append([hz, delay_ms])
    return [tuple(run) for run in runs]


def bursts_of(changes):
    """The changes of the pin parted at every silence longer than QUIET_MS."""
    bursts = []
    for change in changes:
        if not bursts or (change[0] - bursts[-1][-1][0]) * 1000 / CLOCK_HZ > QUIET_MS:
            bursts.append([])
        bursts[-1].append(change)
    return bursts


class Uno:
    """The Arduino core built once, and sketches linked with it into programs for the Uno."""

    def __init__(self, folder):
        self.gcc, self.gxx = tool("avr-gcc"), tool("avr-g++")
        if not os.path.isdir(CORE):
            raise unittest.SkipTest(f"{CORE} is missing: arduino-core-avr is not installed")
        self.folder = folder
        self.core = []
        for name in sorted(os.listdir(CORE)):
            source, kind = os.path.join(CORE, name), os.path.splitext(name)[1]
            if kind not in (".c", ".cpp"):
                continue
            compiler = [self.gcc] if kind == ".c" else [self.gxx, *UNO_CXX]
            self.core.append(os.path.join(folder, name + ".o"))
            self.compile(compiler + ["-w", source], self.core[-1])

    def compile(self, command, output):
        result = subprocess.run(command + UNO + ["-c", "-o", output], capture_output=True,
                                text=True, timeout=120)
        if result.returncode != 0:
            raise AssertionError(f"{' '.join(command)}:\n{result.stderr}")

    def program(self, sketch):
        """The ELF of an .ino, compiled as the IDE does (Arduino.h first), and warning-free."""
        stem = os.path.splitext(sketch)[0]
        self.compile([self.gxx, *UNO_CXX, "-Wall", "-Wextra", "-Werror", "-include", "Arduino.h",
                      "-x", "c++", sketch], stem + ".o")
        subprocess.run([self.gcc, "-mmcu=atmega328p", "-Os", "-Wl,--gc-sections", stem + ".o",
                        *self.core, "-lm", "-o", stem + ".elf"], check=True, timeout=120)
        return stem + ".elf"


class SketchTest(CommandTest):
    folder_prefix = "vrandolk-sketch-"

    @classmethod
    def setUpClass(cls):
        cls.core_dir = tempfile.mkdtemp(prefix="vrandolk-uno-core-")
        cls.uno = None

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.core_dir, True)

    def built_uno(self):
        if not PIN_TRACE:
            self.skipTest("the pin trace is not built: libsimavr-dev is not installed")
        if SketchTest.uno is None:
            SketchTest.uno = Uno(self.core_dir)
        return SketchTest.uno

    def trace(self, elf, ms):
        """The pin's changes as (cycle, value), and the cycle the simulation ended at."""
        result = subprocess.run([PIN_TRACE, elf, str(ms)], capture_output=True, text=True,
                                timeout=240)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = [line.split() for line in result.stdout.splitlines()]
        self.assertEqual(lines[-1][0], "end")
        return [(int(cycle), int(value)) for cycle, value in lines[:-1]], int(lines[-1][1])

    def check_tones(self, burst, tones, what):
        """Each tone of a burst (runs without a rest between them) at its frequency, for its
        length: each interval between changes goes to the tone whose half period it is, in
        order; the odd one where a tone gives way to the next, to none. An interrupt delayed
        by another lengthens one interval and shortens the next: the tone's span counts them
        all."""
        spans = [None] * len(tones)
        current = 0
        for i, ((start, _), (end, _)) in enumerate(zip(burst, burst[1:])):
            for k in range(current, len(tones)):
                half_period = half_period_cycles(tones[k][0])
                if abs(end - start - half_period) < half_period * INTERVAL_SPREAD:
                    spans[k] = (spans[k][0] if spans[k] else i, i + 1)
                    current = k
                    break
        for (hz, ms), span in zip(tones, spans):
            with self.subTest(what=what, hz=hz):
                self.assertIsNotNone(span, f"{hz} Hz never sounds")
                first, last = burst[span[0]][0], burst[span[1]][0]
                heard_hz = CLOCK_HZ * (span[1] - span[0]) / 2 / (last - first)
                self.assertAlmostEqual(heard_hz, CLOCK_HZ / 2 / half_period_cycles(hz),
                                       delta=hz * 0.002)
                heard_ms = (last - first + half_period_cycles(hz)) * 1000 / CLOCK_HZ
                self.assertAlmostEqual(heard_ms, ms, delta=slack_ms(hz))
        return burst[-1][0]

    def test_an_uno_sounds_each_tone_at_its_frequency_for_its_length_and_rests_quiet(self):
        uno = self.built_uno()
        # Timer 2's prescalers from 8 to 1024, runs held over a step of 10 Hz, rests at the
        # start and amid the tones, texts that would end or open a comment.
        tones = [REST, 440, 440, 10, REST, 1000, 3000, 8000, 131, REST, 20000, 50, 50, 600]
        texts = ("Skupina */ A", "Jarni /* x", "1999", "-", "a line spliced \\", "-")
        self.write("jarni.raw", song(tones, 100, texts))
        self.succeeds("export", "jarni.raw", "jarni.ino")
        runs = runs_of(tones, 100)
        song_ms = sum(ms for _, ms in runs)
        changes, end = self.trace(uno.program(self.path("jarni.ino")), song_ms + 300)
        self.assertGreaterEqual(end * 1000 / CLOCK_HZ, song_ms + 300)

        # The runs in bursts of tones, each after its rest.
        expected = []
        for hz, ms in runs:
            if hz == 0:
                expected.append((ms, []))
            else:
                expected[-1][1].append((hz, ms))
        bursts = bursts_of(changes)
        self.assertEqual(len(bursts), len(expected), [len(burst) for burst in bursts])
        quiet_from, quiet_slack_ms, at_ms = 0, 0, 0
        for burst, (rest_ms, burst_tones) in zip(bursts, expected):
            at_ms += rest_ms
            first_hz = burst_tones[0][0]
            with self.subTest(rest_before_hz=first_hz):
                self.assertEqual(burst[0][1], 1, "a tone starts from the rest's low pin")
                heard_rest = burst[0][0] - quiet_from - half_period_cycles(first_hz)
                self.assertAlmostEqual(heard_rest * 1000 / CLOCK_HZ, rest_ms,
                                       delta=quiet_slack_ms + slack_ms(first_hz))
                self.assertEqual(burst[-1][1], 0, "a rest leaves the pin low")
            quiet_from = self.check_tones(burst, burst_tones, f"the tones after {at_ms} ms")
            quiet_slack_ms = slack_ms(burst_tones[-1][0])
            at_ms += sum(ms for _, ms in burst_tones)
        self.assertAlmostEqual(quiet_from * 1000 / CLOCK_HZ, song_ms,
                               delta=quiet_slack_ms + EDGE_MS)

    def test_tones_below_an_unos_timer_are_counted_in_a_warning(self):
        self.write("low.raw", song([25, 25, 440, 30, 10, 31, REST], 100))
        result = self.succeeds("export", "low.raw", "low.ino")
        self.assertIn(b"low.ino: 2 tones below 31 Hz, which tone() on an Uno cannot sound",
                      result.stderr)
        self.assertNotIn(b"below 31 Hz", self.succeeds("export", "low.raw", "low.h").stderr)
        self.write("fine.raw", song([31, 440], 100))
        self.assertNotIn(b"below 31 Hz", self.succeeds("export", "fine.raw", "fine.ino").stderr)

    def test_a_header_is_c_for_this_machine_and_the_avr(self):
        tones = [REST, 440, 440, 10, 262, REST, 19999]
        self.write("s.raw", song(tones, 250, ("*/", "Jarni", "-", "-", "-", "x\\")))
        os.mkdir(self.path("out"))
        self.succeeds("export", "s.raw", "out/Jarni 2.h")
        self.write("main.c", '#include <stdio.h>\n#include "Jarni 2.h"\n#include "Jarni 2.h"\n'
                   "int main(void) {\n    for (int i = 0; i < JARNI_2_NOTE_COUNT; ++i) {\n"
                   '        printf("%u %u\\n", jarni_2_notes[i][0], jarni_2_notes[i][1]);\n'
                   "    }\n    return 0;\n}\n")
        warnings = ["-std=c99", "-Wall", "-Wextra", "-Wpedantic", "-Werror", "-Iout"]
        subprocess.run([tool("cc"), *warnings, "main.c", "-o", "notes"], cwd=self.dir,
                       check=True, timeout=60)
        notes = subprocess.run([self.path("notes")], capture_output=True, text=True, check=True)
        self.assertEqual(notes.stdout.split("\n")[:-1],
                         [f"{hz} {ms}" for hz, ms in runs_of(tones, 250)])
        # On the AVR, in flash memory, as its comment says.
        self.write("flash.c", "#include <avr/pgmspace.h>\n#define JARNI_2_FLASH PROGMEM\n"
                   '#include "Jarni 2.h"\nuint16_t HzOf(uint8_t i) {\n'
                   "    return pgm_read_word(&jarni_2_notes[i][0]);\n}\n")
        subprocess.run([tool("avr-gcc"), "-mmcu=atmega328p", *warnings, "-c", "flash.c"],
                       cwd=self.dir, check=True, timeout=60)


if __name__ == "__main__":
    sys.dont_write_bytecode = True
    if len(sys.argv) > 2:
        PIN_TRACE = os.path.abspath(sys.argv.pop(2))
    command_test.main()
