"""What the tests of the real binary share: a folder of their own for each test, its files, the
binary run there without a display, and the start that takes the binary's path."""

import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BINARY = ""  # set by main() from the command line


class CommandTest(unittest.TestCase):
    folder_prefix = "vrandolk-cli-"

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix=self.folder_prefix)
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data.encode() if isinstance(data, str) else data)
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def run_binary(self, *args, cwd=None, stdin=None, **kwargs):
        return subprocess.run([BINARY, *args], cwd=cwd or self.dir, env=binary_env(),
                              input=stdin, capture_output=True, timeout=120, **kwargs)

    def succeeds(self, *args, **kwargs):
        result = self.run_binary(*args, **kwargs)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result


def tool(name):
    """A program of another project that a test reads its files with; the test skips without it."""
    path = shutil.which(name)
    if path is None:
        raise unittest.SkipTest(f"{name} is not installed (scripts/install-deps --tests)")
    return path


def binary_env(**extra):
    """This environment without a display, and with `extra`."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(extra)
    return env


def song(tones, delay_ms, texts=("-",) * 6):
    """A song file: six texts, the delay, the tones."""
    lines = list(texts) + [str(delay_ms)] + [str(t) for t in tones]
    return "".join(line + "\r\n" for line in lines).encode()


def writes_unnamed(pid, folder=None):
    """The process holds an unnamed file (in `folder`, if given): its copy of OUTPUT."""
    for fd in os.listdir(f"/proc/{pid}/fd"):
        with contextlib.suppress(OSError):
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
            inside = folder is None or target.startswith(os.path.realpath(folder) + "/#")
            if inside and target.endswith("(deleted)"):
                return True
    return False


def main():
    global BINARY
    sys.dont_write_bytecode = True
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(module="__main__", verbosity=2)
