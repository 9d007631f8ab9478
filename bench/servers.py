"""The sound servers a Debian desktop has, run by the benchmark as processes of its own, each in a
private runtime directory and stopped by its process id: PipeWire (with WirePlumber, its
PulseAudio server pipewire-pulse, and a D-Bus session bus of its own, which WirePlumber needs)
and PulseAudio. A server plays into a steady card (steady_card.cpp) of its own in place of a
null sink: the card discards the sound as a null sink does, and records when it played every
sample, which a null sink cannot tell. Each program under test gets a server of its own, so that
two programs' tones never mix."""

import os
import shutil
import signal
import subprocess
import time

import harness

# Period and buffer of the card behind a server: what the programs ask of bare ALSA.
CARD_PERIOD_FRAMES = 128

PIPEWIRE_CONF = """
context.properties = {
    link.max-buffers = 16
    core.daemon = true
    core.name = pipewire-0
    default.clock.rate = 48000
    default.clock.allowed-rates = [ 48000 ]
    # PipeWire raises the least quantum to 1024 (21 ms) in a virtual machine; a desktop's is 16.
    default.clock.min-quantum = 16
    vm.overrides = { }
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    api.alsa.* = alsa/libspa-alsa
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-rt args = { nice.level = -11 } flags = [ ifexists nofail ] }
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-profiler }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-device-factory }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-client-device }
    { name = libpipewire-module-access args = { } }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-session-manager }
]
context.objects = [
    { factory = spa-node-factory
      args = { factory.name = support.node.driver node.name = Dummy-Driver
               node.group = pipewire.dummy priority.driver = 20000 } }
    { factory = spa-node-factory
      args = { factory.name = support.node.driver node.name = Freewheel-Driver
               priority.driver = 19000 node.group = pipewire.freewheel node.freewheel = true } }
    { factory = adapter
      args = {
          factory.name = api.alsa.pcm.sink
          node.name = "steady"
          node.description = "Steady card"
          media.class = "Audio/Sink"
          api.alsa.path = "default"
          api.alsa.disable-mmap = true
          api.alsa.period-size = %(period)d
          api.alsa.headroom = 0
          audio.format = "S16LE"
          audio.rate = 48000
          audio.channels = 2
          audio.position = [ FL FR ]
          priority.session = 2000
          priority.driver = 2000
          node.suspend-on-idle = true
      } }
]
"""

PULSEAUDIO_PA = """
load-module module-alsa-sink device=default sink_name=steady mmap=false tsched=false \
fragments=2 fragment_size=%(fragment_bytes)d rate=48000 channels=2
load-module module-native-protocol-unix auth-anonymous=1 socket=%(socket)s
set-default-sink steady
"""


class Server:
    """Processes started in order, stopped in reverse, each by its own id."""

    name = ""

    def __init__(self, session, card_env):
        self.directory = session.workdir(self.name)
        self.runtime = os.path.join(self.directory, "run")
        os.makedirs(self.runtime, mode=0o700)
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("PULSE", "PIPEWIRE", "DBUS", "XDG_"))}
        self.env.update(card_env, XDG_RUNTIME_DIR=self.runtime, HOME=self.directory,
                        XDG_CONFIG_HOME=os.path.join(self.directory, "config"))
        self.processes = []

    def spawn(self, *command, env=None):
        log = open(os.path.join(self.directory, os.path.basename(command[0]) + ".log"), "ab")
        process = subprocess.Popen(command, env=env or self.env, cwd=self.directory,
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        self.processes.append((process, log))
        return process

    def wait_for_socket(self, path, timeout=10):
        harness.wait_for(lambda: os.path.exists(path) or self._check(), timeout, path)

    def _check(self):
        for process, _ in self.processes:
            if process.poll() is not None:
                raise harness.HarnessError(f"{process.args[0]} ended with {process.returncode}")
        return False

    def stop(self):
        for process, log in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
            log.close()
        self.processes = []


class PipeWire(Server):
    name = "pipewire"

    def __init__(self, session, card_env, period=CARD_PERIOD_FRAMES):
        super().__init__(session, card_env)
        self.env["PIPEWIRE_RUNTIME_DIR"] = self.runtime
        self.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.runtime, "bus")
        conf = os.path.join(self.directory, "pipewire.conf")
        with open(conf, "w") as f:
            f.write(PIPEWIRE_CONF % {"period": period})
        try:
            self.spawn("dbus-daemon", "--session", "--nofork",
                       "--address=" + self.env["DBUS_SESSION_BUS_ADDRESS"])
            self.wait_for_socket(os.path.join(self.runtime, "bus"))
            self.spawn("pipewire", "-c", conf)
            self.wait_for_socket(os.path.join(self.runtime, "pipewire-0"))
            self.spawn("wireplumber")
            self.spawn("pipewire-pulse")
            self.wait_for_socket(os.path.join(self.runtime, "pulse", "native"))
            harness.wait_for(self._sink_is_default, 10, "WirePlumber's default sink")
        except Exception:
            self.stop()
            raise

    def _sink_is_default(self):
        self._check()
        status = subprocess.run(["wpctl", "status"], env=self.env, capture_output=True,
                                text=True, timeout=10).stdout
        return "*" in status and "Steady card" in status

    def client_env(self, driver):
        """What a program needs to play here through SDL's `driver`."""
        return {"XDG_RUNTIME_DIR": self.runtime, "PIPEWIRE_RUNTIME_DIR": self.runtime,
                "SDL_AUDIODRIVER": driver}


class PulseAudio(Server):
    name = "pulseaudio"

    def __init__(self, session, card_env, period=CARD_PERIOD_FRAMES):
        super().__init__(session, card_env)
        self.socket = os.path.join(self.runtime, "pulse", "native")
        os.makedirs(os.path.dirname(self.socket), mode=0o700)
        script = os.path.join(self.directory, "default.pa")
        with open(script, "w") as f:
            f.write(PULSEAUDIO_PA % {"socket": self.socket, "fragment_bytes": period * 4})
        try:
            self.spawn("pulseaudio", "-n", "-F", script, "--daemonize=no", "--exit-idle-time=-1",
                       "--use-pid-file=no", "--disallow-exit", "--log-target=stderr",
                       "--realtime=true", "--high-priority=true")
            self.wait_for_socket(self.socket)
        except Exception:
            self.stop()
            raise

    def client_env(self, driver="pulseaudio"):
        return {"XDG_RUNTIME_DIR": self.runtime, "PULSE_SERVER": "unix:" + self.socket,
                "SDL_AUDIODRIVER": driver}


def available():
    """The servers whose programs are installed here."""
    found = []
    if all(shutil.which(p) for p in ("pipewire", "wireplumber", "pipewire-pulse", "dbus-daemon")):
        found.append(PipeWire)
    if shutil.which("pulseaudio"):
        found.append(PulseAudio)
    return found


def settle(seconds=0.5):
    time.sleep(seconds)
