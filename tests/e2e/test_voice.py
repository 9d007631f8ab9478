"""--announce in the real window: what changes on the screen is said through the speech service
as it changes, a tone's frequency only once no key followed it for half a second, and without a
speech service the program says so once and plays on silent. A service of the tests' own hears
the sentences; a real speech-dispatcher, where the machine has one, gets them too."""

import os
import shutil
import signal
import subprocess
import tempfile
import time

import harness
from speech_service import SpeechService

STOP_INDICATOR = (412, 70)  # a pixel of its glyph, LightGreen when idle
# speech-dispatcher's module that speaks nowhere, and a sound card that plays nothing.
DUMMY_MODULE = "/usr/lib/speech-dispatcher-modules/sd_dummy"
REAL_SERVICE_CONF = """AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
"""


class VoiceTest(harness.WindowTestCase):
    def folder(self, prefix):
        """A directory of the test's own, removed after it."""
        folder = tempfile.mkdtemp(prefix=prefix)
        self.addCleanup(shutil.rmtree, folder, True)
        return folder

    def started(self, address):
        program = self.start(args=("--announce",), env={"SPEECHD_ADDRESS": address})
        program.wait_for_colour(*STOP_INDICATOR, "LightGreen")
        return program

    def test_the_screen_s_changes_are_said(self):
        folder = self.folder("vrandolk-voice-")
        service = SpeechService(folder)
        self.addCleanup(service.close)
        program = self.started(service.address)
        program.key("bracketright")
        service.wait_for("Delay 110 milliseconds.")
        # 100 Hz steps; b is 100 Hz, c 200, d 300: keys in a row leave only the last readout.
        program.key("1", "b")
        service.wait_for("100 hertz.")
        program.key("c", "d")
        said = service.wait_for("300 hertz.")
        self.assertNotIn("200 hertz.", said)
        program.key("Escape")
        self.assertEqual(program.wait(), 0)
        said = service.wait_for("Vrandolk has ended.")
        self.assertEqual(said.count("100 hertz."), 1, said)

    def test_without_a_speech_service_one_line_says_so(self):
        folder = self.folder("vrandolk-voice-")
        program = self.started(f"unix_socket:{folder}/nobody.sock")
        program.key("bracketright", "1", "b")
        # Its standard error is no terminal, as from the desktop's menu: the title says it too,
        # for a few seconds.
        title = lambda: program.display.run("xdotool", "getwindowname", program.window.id).strip()
        reason = "speech-dispatcher could not be reached or started"
        harness.wait_for(lambda: title() == "Vrandolk - no voice: " + reason, 10, "the notice")
        harness.wait_for(lambda: title() == "Vrandolk", 15, "the title again")
        program.key("Escape")
        self.assertEqual(program.wait(), 0)
        lines = [line for line in program.stderr().splitlines() if line.startswith("vrandolk")]
        self.assertEqual(lines, [f"vrandolk: no speech service ({reason}), "
                                 "the announcements stay silent"])

    def test_a_real_speech_dispatcher_hears_it(self):
        if shutil.which("speech-dispatcher") is None or not os.path.exists(DUMMY_MODULE):
            self.skipTest("speech-dispatcher and its dummy module are not installed here")
        folder = self.folder("vrandolk-speechd-")
        config = os.path.join(folder, "config")
        os.mkdir(config)
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write(REAL_SERVICE_CONF)
        socket_path = os.path.join(folder, "speechd.sock")
        logs = os.path.join(folder, "log")
        os.mkdir(logs)
        env = dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=folder)
        # Its log at the most detailed level shows every text a client gave it.
        server = subprocess.Popen(
            ["speech-dispatcher", "-s", "-l", "5", "-L", logs, "-c", "unix_socket", "-S",
             socket_path, "-t", "0", "-P", os.path.join(folder, "pid"), "-C", config],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(server.wait, 10)
        self.addCleanup(server.send_signal, signal.SIGTERM)
        harness.wait_for(lambda: os.path.exists(socket_path), 10, "speech-dispatcher's socket")
        program = self.started(f"unix_socket:{socket_path}")
        program.key("bracketright")

        def heard():
            with open(os.path.join(logs, "speech-dispatcher.log"), errors="replace") as f:
                return "DATA:|Delay 110 milliseconds." in f.read()

        harness.wait_for(heard, 10, "the delay in speech-dispatcher's log")
        program.key("Escape")
        self.assertEqual(program.wait(), 0)
        self.assertNotIn("no speech service", program.stderr())
