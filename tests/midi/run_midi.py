"""Runs the MIDI tests against the binaries named on the command line: vrandolk and the MIDI
keyboard that plays into it. Exits 77, which CTest counts as skipped, where jackd is missing."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SKIPPED = 77


def main():
    sys.dont_write_bytecode = True  # the source tree stays clean
    if len(sys.argv) != 3:
        sys.exit("usage: run_midi.py PATH_TO_VRANDOLK PATH_TO_MIDI_SENDER")
    root = os.path.dirname(os.path.dirname(HERE))
    sys.path[0:0] = [HERE, os.path.join(root, "tests", "e2e"), os.path.join(root, "bench")]
    import harness
    import jack_server

    why = jack_server.missing()
    if why:
        print(f"skipped: {why}")
        sys.exit(SKIPPED)
    harness.BINARY = os.path.abspath(sys.argv[1])
    jack_server.SENDER = os.path.abspath(sys.argv[2])
    suite = unittest.defaultTestLoader.discover(HERE, pattern="test_*.py", top_level_dir=HERE)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
