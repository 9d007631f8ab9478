"""What the install and package tests share: the program's version and names, one install of
the build into a temporary prefix, the package, and a reader of the icons' PNGs."""

import atexit
import os
import re
import shutil
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))

# Set by run_install_tests.py from its command line.
BUILD_DIR = ""
PACKAGE = ""

APP_ID = "io.github.vrandolk.Vrandolk"
ICON_SIZES = (16, 32, 48, 64, 128, 256)


def project_version():
    """The version CMake's project() gives, which --version and the package must show."""
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as f:
        match = re.search(r"project\(vrandolk VERSION ([0-9.]+)", f.read())
    assert match, "no project version in CMakeLists.txt"
    return match.group(1)


# The programs an install puts under a prefix: the commands, the launcher of the desktop's
# entry and the window program.
PROGRAMS = ("bin/vrandolk", "libexec/vrandolk/vrandolk-launcher", "libexec/vrandolk/vrandolk-window")


def expected_files(prefix):
    """Every file an install puts under `prefix`, in the freedesktop.org and Debian layouts."""
    files = [
        "bin/vrandolk",
        "libexec/vrandolk/vrandolk-launcher",
        "libexec/vrandolk/vrandolk-window",
        "share/man/man6/vrandolk.6.gz",
        "lib/udev/rules.d/70-vrandolk-pc-speaker.rules",
        f"share/applications/{APP_ID}.desktop",
        f"share/metainfo/{APP_ID}.metainfo.xml",
        f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
        "share/doc/vrandolk/copyright",
        "share/doc/vrandolk/changelog.gz",
        "share/doc/vrandolk/README.md.gz",
    ]
    files += [f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES]
    files += [f"share/games/vrandolk/songs/{name}" for name in demo_songs()]
    return sorted(os.path.join(prefix, name) for name in files)


def demo_songs():
    """The song files that come with the program, by name."""
    return sorted(name for name in os.listdir(os.path.join(SOURCE, "data", "songs"))
                  if name.endswith(".raw"))


def run(*command, env=None, check=True, timeout=120, input_text=None):
    result = subprocess.run(command, capture_output=True, text=True, env=env, timeout=timeout,
                            input=input_text)
    if check and result.returncode != 0:
        raise AssertionError(f"{' '.join(command)} ended with {result.returncode}:\n"
                             f"{result.stdout}{result.stderr}")
    return result


_prefix = None


def prefix():
    """The build installed with `cmake --install` into a temporary prefix, once per run."""
    global _prefix
    if _prefix is None:
        if not os.path.isfile(os.path.join(BUILD_DIR, "cmake_install.cmake")):
            raise AssertionError(f"no configured build at {BUILD_DIR!r}")
        root = tempfile.mkdtemp(prefix="vrandolk-install-")
        atexit.register(shutil.rmtree, root, True)
        # A prefix with a blank in it, as a user's may be; nothing may depend on there being none.
        _prefix = os.path.join(root, "my programs")
        run("cmake", "--install", BUILD_DIR, "--prefix", _prefix)
    return _prefix


def desktop_entry(path):
    """The keys of a desktop file's [Desktop Entry] group."""
    entry, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, _, value = line.partition("=")
                entry[key] = value
    return entry


class Png:
    """An 8-bit indexed PNG as the icon tool writes it: size, palette, transparency, pixels."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is no PNG"
        self.chunks, packed, at = [], b"", 8
        self.palette, self.alpha = [], []
        while at < len(data):
            (length,) = struct.unpack(">I", data[at:at + 4])
            kind, body = data[at + 4:at + 8].decode("ascii"), data[at + 8:at + 8 + length]
            (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
            assert crc == zlib.crc32(data[at + 4:at + 8 + length]), f"{path}: bad {kind} CRC"
            self.chunks.append(kind)
            if kind == "IHDR":
                self.width, self.height, depth, colour_type = struct.unpack(">IIBB", body[:10])
                assert (depth, colour_type) == (8, 3), f"{path}: not 8-bit indexed"
            elif kind == "PLTE":
                self.palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
            elif kind == "tRNS":
                self.alpha = list(body)
            elif kind == "IDAT":
                packed += body
            at += 12 + length
        raw = zlib.decompress(packed)
        stride = self.width + 1
        assert all(raw[y * stride] == 0 for y in range(self.height)), f"{path}: filtered rows"
        self.rows = [list(raw[y * stride + 1:(y + 1) * stride]) for y in range(self.height)]

    def rgba(self, x, y):
        """The pixel's colour, None where it is transparent."""
        index = self.rows[y][x]
        if index < len(self.alpha) and self.alpha[index] == 0:
            return None
        return self.palette[index]
