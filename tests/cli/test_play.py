"""`vrandolk play` and the PC speaker outputs as a user meets them, without hardware: the speaker
is a FIFO or a Unix socket read beside the program (pcspkr=DEVICE), so each tone's Hz, order and
moment can be checked, and that every way the program ends leaves the speaker silent."""

import os
import pty
import resource
import select
import shutil
import signal
import socket
import statistics
import subprocess
import time
import unittest

import command_test
from command_test import CommandTest
from speaker_reader import SpeakerReader

# Each event's moment, stamped as the reader takes it, within this of where the song puts it.
# A slow shared machine may wake the reader late now and then; the clock never drifts.
STEP_BOUND_S = 0.040


def quiet_child():
    """A process group of its own (so that a stop by SIGTSTP is not discarded) and no core."""
    os.setpgrp()
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def ignoring_hangups():
    quiet_child()
    signal.signal(signal.SIGHUP, signal.SIG_IGN)  # as nohup leaves it


def sleeping_binary(pid):
    """The process runs the binary (it is past the fork that starts it) and sleeps."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            state = stat.read().rsplit(")", 1)[1].split()[0]
        return state == "S" and os.readlink(f"/proc/{pid}/exe") == \
            os.path.realpath(command_test.BINARY)
    except OSError:
        return False


class PlayTest(CommandTest):
    folder_prefix = "vrandolk-play-"

    def speaker(self, kind="fifo", name="speaker"):
        reader = SpeakerReader(self.path(name), kind)
        self.addCleanup(reader.close)
        return reader

    def start(self, *args, preexec_fn=quiet_child, binary=None, **kwargs):
        kwargs.setdefault("stdout", subprocess.PIPE)
        kwargs.setdefault("stderr", subprocess.PIPE)
        process = subprocess.Popen([binary or command_test.BINARY, *args], cwd=self.dir,
                                   env=command_test.binary_env(SDL_AUDIODRIVER="dummy"),
                                   preexec_fn=preexec_fn, **kwargs)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process

    def copy_for_anyone(self):
        """The program copied into the test's folder, for a user who may not enter the build's
        (a clone in a folder of mode 0700): `vrandolk` and the window program beside it, which
        plays; they need no other file."""
        for name in ("vrandolk", "vrandolk-window"):
            copy = self.path(name)
            shutil.copyfile(os.path.join(os.path.dirname(command_test.BINARY), name), copy)
            os.chmod(copy, 0o755)
        return self.path("vrandolk")

    def play(self, reader, *args, **kwargs):
        return self.start("play", *args, "--speaker", "pcspkr=" + reader.path, **kwargs)

    def finish(self, process, timeout=30):
        out, err = process.communicate(timeout=timeout)
        return process.returncode, err.decode()

    def test_each_step_sounds_its_tone_on_the_clock(self):
        # 18 Hz and less change nothing, as on the PC; a rest is silence, which the card
        # sounds above hearing.
        tones = [440, 880, 10, 1000, 30000, 523, 523, 659]
        for kind in ("fifo", "socket"):
            with self.subTest(kind):
                reader = self.speaker(kind, kind)
                self.write("song.raw", command_test.song(tones, 60))
                code, err = self.finish(self.play(reader, "song.raw"))
                self.assertEqual(code, 0, err)
                # Silent from the open: a run killed before may have left it sounding.
                self.assertEqual(reader.settle(), [0, 440, 880, 1000, 0, 523, 659, 0])
                self.assertEqual(reader.malformed, [])
                # Where each event belongs: the step it starts at, the end after the last.
                steps = [0, 1, 3, 4, 5, 7, 8]
                first = reader.events[1][0]
                errors = [abs(at - first - step * 0.060)
                          for (at, _), step in zip(reader.events[1:], steps)]
                self.assertLess(max(errors), STEP_BOUND_S, errors)

    def test_a_long_playback_keeps_its_steps(self):
        # 100 steps of 20 ms, each a new tone: a sleep that drifts would end late.
        reader = self.speaker()
        tones = [300 + 10 * i for i in range(100)]
        self.write("song.raw", command_test.song(tones, 20))
        code, err = self.finish(self.play(reader, "song.raw"))
        self.assertEqual(code, 0, err)
        self.assertEqual(reader.settle(), [0] + tones + [0])
        first = reader.events[1][0]
        errors = [at - first - i * 0.020 for i, (at, _) in enumerate(reader.events[1:])]
        self.assertLess(abs(errors[-1]), STEP_BOUND_S, errors)
        self.assertLess(statistics.median(abs(e) for e in errors), STEP_BOUND_S / 4, errors)

    def test_the_steps_keep_to_an_absolute_clock(self):
        # A sleep a step would run late by its own overhead at every step, the lateness adding
        # up: the late steps would lie later than the early ones. Medians, so that a wake-up
        # a slow machine delays now and then counts for nothing.
        reader = self.speaker()
        tones = [300 + (i % 2) for i in range(300)]
        self.write("song.raw", command_test.song(tones, 10))
        code, err = self.finish(self.play(reader, "song.raw"))
        self.assertEqual(code, 0, err)
        self.assertEqual(len(reader.settle()), len(tones) + 2)
        first = reader.events[1][0]
        lateness = [at - first - i * 0.010 for i, (at, _) in enumerate(reader.events[1:-1])]
        drift = statistics.median(lateness[-50:]) - statistics.median(lateness[:50])
        self.assertLess(abs(drift), 0.010, lateness)

    def test_every_end_by_signal_leaves_it_silent(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            with self.subTest(sig.name):
                reader = self.speaker(name=sig.name)
                self.write("song.raw", command_test.song([400 + i for i in range(50)], 40))
                process = self.play(reader, "song.raw")
                self.assertGreaterEqual(len(reader.wait_for(4)), 4)
                process.send_signal(sig)
                code, err = self.finish(process)
                self.assertEqual(code, -sig, err)  # ended by it, as the shell expects
                values = reader.settle()
                self.assertEqual(values[-1], 0, values)
                self.assertLess(len(values), 50)

    def test_a_stop_silences_it_and_the_next_tone_sounds_again(self):
        # One pitch throughout: after the stop it must be told again, though it is the same.
        reader = self.speaker()
        self.write("song.raw", command_test.song([700] * 40, 50))
        process = self.play(reader, "song.raw")
        self.assertEqual(reader.wait_for(2), [0, 700])
        process.send_signal(signal.SIGTSTP)
        self.assertEqual(reader.wait_for(3), [0, 700, 0])
        time.sleep(0.3)
        with open(f"/proc/{process.pid}/stat") as stat:
            self.assertEqual(stat.read().rsplit(")", 1)[1].split()[0], "T")  # stopped
        self.assertEqual(reader.values(), [0, 700, 0])
        process.send_signal(signal.SIGCONT)
        self.assertEqual(reader.wait_for(4), [0, 700, 0, 700])
        process.send_signal(signal.SIGINT)
        code, err = self.finish(process)
        self.assertEqual(code, -signal.SIGINT, err)
        self.assertEqual(reader.settle()[-1], 0)

    def test_a_hangup_ignored_by_nohup_plays_on(self):
        reader = self.speaker()
        self.write("song.raw", command_test.song([500, 600, 700], 100))
        process = self.play(reader, "song.raw", preexec_fn=ignoring_hangups)
        reader.wait_for(2)
        process.send_signal(signal.SIGHUP)
        code, err = self.finish(process)
        self.assertEqual(code, 0, err)
        self.assertEqual(reader.settle(), [0, 500, 600, 700, 0])

    def test_ctrl_c_ends_a_wait_on_standard_input(self):
        # The pipe stays open and sends nothing: the program waits in its read of the song.
        process = self.start("play", "-", "-q", stdin=subprocess.PIPE)
        end = time.monotonic() + 10
        while time.monotonic() < end and not sleeping_binary(process.pid):
            time.sleep(0.01)
        process.send_signal(signal.SIGINT)
        code = process.wait(timeout=3)
        _, err = process.communicate()
        self.assertEqual(code, -signal.SIGINT, err.decode())

    def test_loop_plays_again_until_stopped(self):
        reader = self.speaker()
        self.write("song.raw", command_test.song([500, 600], 30))
        process = self.play(reader, "song.raw", "--loop")
        reader.wait_for(8)
        process.send_signal(signal.SIGINT)
        code, err = self.finish(process)
        self.assertEqual(code, -signal.SIGINT, err)
        values = reader.settle()
        # Each round starts from silence, as a playback does.
        self.assertEqual(values[:7], [0, 500, 600, 0, 500, 600, 0])
        self.assertEqual(values[-1], 0)

    def test_delay_and_standard_input(self):
        reader = self.speaker()
        with open(self.write("song.raw", command_test.song([440, 660], 500)), "rb") as song:
            started = time.monotonic()
            code, err = self.finish(self.play(reader, "-", "--delay", "040", stdin=song))
        self.assertEqual(code, 0, err)
        self.assertEqual(reader.settle(), [0, 440, 660, 0])
        self.assertLess(reader.events[-1][0] - reader.events[1][0], 0.080 + STEP_BOUND_S)
        self.assertLess(time.monotonic() - started, 5)

    def test_a_refused_speaker_falls_back_to_the_card_with_one_line(self):
        os.mkfifo(self.path("unread"))
        self.write("plain", "x")
        cases = [("pcspkr=" + self.path("missing"), ["missing", "No such file or directory"]),
                 ("pcspkr=" + self.path("unread"), ["unread", "No such device or address"]),
                 ("pcspkr=" + self.path("plain"), ["plain", "no device, FIFO or socket"]),
                 # Run without a controlling terminal, the console is refused for real.
                 ("console", ["console", "CAP_SYS_TTY_CONFIG"])]
        self.write("song.raw", command_test.song([440, 880], 50))
        for speaker, named in cases:
            with self.subTest(speaker):
                disk = self.path("card.pcm")
                env = command_test.binary_env(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=disk)
                result = subprocess.run([command_test.BINARY, "play", "song.raw",
                                         "--speaker", speaker], cwd=self.dir, env=env,
                                        capture_output=True, timeout=60, start_new_session=True)
                self.assertEqual(result.returncode, 0, result.stderr)
                lines = [line for line in result.stderr.decode().splitlines()
                         if line.startswith("vrandolk:")]
                self.assertEqual(len(lines), 1, lines)
                for word in named + ["the sound card sounds the tones"]:
                    self.assertIn(word, lines[0])
                with open(disk, "rb") as card:
                    self.assertTrue(any(card.read()), "the card played nothing")

    def test_a_speaker_that_stops_taking_tones_ends_the_play_with_one_line(self):
        self.write("song.raw", command_test.song([400 + i for i in range(200)], 20))

        def read_a_few_then_close(fd):
            got = b""
            while len(got) < 3 * 24:  # three events
                ready, _, _ = select.select([fd], [], [], 10)
                self.assertTrue(ready, "the program wrote nothing")
                got += os.read(fd, 4096)
            os.close(fd)

        for kind in ("fifo", "socket", "full"):
            with self.subTest(kind):
                if kind == "full":
                    device = "/dev/full"
                    process = self.start("play", "song.raw", "--speaker", "pcspkr=" + device)
                elif kind == "fifo":
                    device = self.path("gone")
                    os.mkfifo(device)
                    reader = os.open(device, os.O_RDONLY | os.O_NONBLOCK)
                    process = self.start("play", "song.raw", "--speaker", "pcspkr=" + device)
                    read_a_few_then_close(reader)
                else:
                    device = self.path("gone.socket")
                    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                    self.addCleanup(server.close)
                    server.bind(device)
                    server.listen(1)
                    process = self.start("play", "song.raw", "--speaker", "pcspkr=" + device)
                    connection, _ = server.accept()
                    read_a_few_then_close(os.dup(connection.fileno()))
                    connection.close()
                code, err = self.finish(process)
                self.assertEqual(code, 74, err)
                lines = [line for line in err.splitlines() if line.startswith("vrandolk:")]
                self.assertEqual(len(lines), 1, err)
                self.assertIn(f"the PC speaker {device} takes no more tones (", lines[0])

    def test_an_endless_song_is_read_no_further_than_a_song_can_be(self):
        with open("/dev/zero", "rb") as zeros:
            result = subprocess.run([command_test.BINARY, "play", "-", "-q"], cwd=self.dir,
                                    env=command_test.binary_env(SDL_AUDIODRIVER="dummy"),
                                    stdin=zeros, capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"vrandolk: - is longer than a song can be: only its first 64 MiB were read",
                      result.stderr)

    def test_no_sound_card_is_one_line_of_the_programs(self):
        # ALSA_CARD names a card no machine has; ALSA's own lines must not reach the user.
        self.write("song.raw", command_test.song([440], 50))
        env = command_test.binary_env(SDL_AUDIODRIVER="alsa", ALSA_CARD="vrandolk-no-card")
        result = subprocess.run([command_test.BINARY, "play", "song.raw"], cwd=self.dir,
                                env=env, capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith("vrandolk: no sound device ("), lines)

    def test_a_denied_device_says_how_to_get_access(self):
        # As a user who may not write the device; root may write any, so it plays nobody.
        reader = self.speaker()
        os.chmod(self.path("speaker"), 0)
        self.write("song.raw", command_test.song([440], 50))

        def as_user():
            quiet_child()
            if os.geteuid() == 0:
                os.setgid(65534)
                os.setuid(65534)

        os.chmod(self.dir, 0o755)
        os.chmod(self.path("song.raw"), 0o644)
        code, err = self.finish(self.play(reader, "song.raw", preexec_fn=as_user,
                                          binary=self.copy_for_anyone()))
        self.assertEqual(code, 0, err)
        self.assertIn("Permission denied", err)
        self.assertIn("udev rule", err)
        self.assertEqual(reader.values(), [])

    def test_the_progress_line_shows_on_a_terminal_unless_quiet(self):
        self.write("song.raw", command_test.song([440, 880, 1320], 120))
        for quiet in (False, True):
            with self.subTest(quiet=quiet):
                leader, follower = pty.openpty()
                args = ["play", "song.raw"] + (["-q"] if quiet else [])
                process = self.start(*args, stdout=subprocess.DEVNULL, stderr=follower)
                os.close(follower)
                shown = b""
                while True:
                    ready, _, _ = select.select([leader], [], [], 10)
                    try:
                        chunk = os.read(leader, 4096) if ready else b""
                    except OSError:  # the terminal closed with the program
                        chunk = b""
                    if not chunk:
                        break
                    shown += chunk
                os.close(leader)
                self.assertEqual(process.wait(timeout=30), 0)
                if quiet:
                    self.assertEqual(shown, b"")
                else:
                    self.assertIn(b"step 3 of 3", shown)
                    self.assertIn(b"1320 Hz", shown)
                    self.assertTrue(shown.endswith(b"\r\x1b[K"), shown)  # cleared at the end

    def test_exit_codes_as_the_exporter_gives_them(self):
        self.write("song.raw", command_test.song([440], 50))
        cases = [(["play", "missing.raw"], 66, "missing.raw"),
                 (["play", "song.raw", "--delay", "65536"], 64, "--delay"),
                 (["play"], 64, "SONG"),
                 (["play", "song.raw", "--speaker", "organ"], 64, "not a speaker: organ"),
                 (["--speaker", "pcspkr=", "play", "song.raw"], 64, "not a speaker"),
                 (["-C", "nowhere", "play", "song.raw"], 64, "nowhere")]
        for args, code, said in cases:
            with self.subTest(args=args):
                result = self.run_binary(*args)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn(said, result.stderr.decode())


@unittest.skipUnless(os.path.exists("/dev/uinput"), "this machine has no /dev/uinput")
class UinputSpeakerTest(CommandTest):
    """A real input device named "PC Speaker" made with uinput: the kernel's input layer takes
    the program's events and hands them back through uinput."""

    def test_tones_reach_a_real_input_device(self):
        import uinput_speaker  # only where the kernel has uinput
        with uinput_speaker.PcSpeakerDevice() as device:
            self.write("song.raw", command_test.song([440, 880], 60))
            result = self.run_binary("play", "song.raw", "--speaker", "pcspkr=" + device.node)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(device.tones(), [0, 440, 880, 0])


if __name__ == "__main__":
    command_test.main()
