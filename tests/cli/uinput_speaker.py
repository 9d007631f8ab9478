"""A PC speaker made with Linux's uinput: an input device named "PC Speaker" that takes EV_SND
SND_TONE. What a program writes to its event node comes back on the uinput descriptor."""

import fcntl
import glob
import os
import select
import struct
import time

from speaker_reader import EV_SND, EVENT, SND_TONE


def _ioc(direction, number, size):
    return (direction << 30) | (size << 16) | (ord("U") << 8) | number


UI_DEV_CREATE = _ioc(0, 1, 0)
UI_DEV_DESTROY = _ioc(0, 2, 0)
UI_SET_EVBIT = _ioc(1, 100, 4)
UI_SET_SNDBIT = _ioc(1, 106, 4)
SYSNAME_SIZE = 64
UI_GET_SYSNAME = _ioc(2, 44, SYSNAME_SIZE)
BUS_HOST = 0x19


class PcSpeakerDevice:
    def __enter__(self):
        self.fd = os.open("/dev/uinput", os.O_RDWR | os.O_NONBLOCK)
        fcntl.ioctl(self.fd, UI_SET_EVBIT, EV_SND)
        fcntl.ioctl(self.fd, UI_SET_SNDBIT, SND_TONE)
        # struct uinput_user_dev: the name, the id, ff_effects_max and four tables of axes.
        setup = struct.pack("80sHHHHI", b"PC Speaker", BUS_HOST, 0x1F, 0x1, 0x100, 0)
        os.write(self.fd, setup + bytes(4 * 64 * 4))
        fcntl.ioctl(self.fd, UI_DEV_CREATE)
        sysname = bytearray(SYSNAME_SIZE)
        fcntl.ioctl(self.fd, UI_GET_SYSNAME, sysname)
        name = sysname.split(b"\0")[0].decode()
        self.node = self._event_node(name)
        return self

    @staticmethod
    def _event_node(name):
        end = time.monotonic() + 5
        while time.monotonic() < end:
            for event in glob.glob(f"/sys/class/input/{name}/event*"):
                node = "/dev/input/" + os.path.basename(event)
                if os.path.exists(node):
                    return node
            time.sleep(0.02)
        raise RuntimeError(f"no event node appeared for {name}")

    def tones(self, quiet=0.3):
        """The SND_TONE values written to the device so far, once nothing comes for `quiet` s."""
        values, data = [], b""
        while select.select([self.fd], [], [], quiet)[0]:
            data += os.read(self.fd, EVENT.size * 64)
        for offset in range(0, len(data) - len(data) % EVENT.size, EVENT.size):
            _, _, kind, code, value = EVENT.unpack_from(data, offset)
            if (kind, code) == (EV_SND, SND_TONE):
                values.append(value)
        return values

    def __exit__(self, *exc):
        fcntl.ioctl(self.fd, UI_DEV_DESTROY)
        os.close(self.fd)
