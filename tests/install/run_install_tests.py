"""Runs the install and package tests: a configured build to install with `cmake --install`,
and the Debian package scripts/package made.
    run_install_tests.py BUILD_DIR PACKAGE.deb"""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    sys.dont_write_bytecode = True  # the source tree stays clean
    if len(sys.argv) != 3:
        sys.exit("usage: run_install_tests.py BUILD_DIR PACKAGE.deb")
    # The window tests' harness drives the launcher's window too.
    sys.path[0:0] = [HERE, os.path.join(os.path.dirname(HERE), "e2e")]
    import installed

    installed.BUILD_DIR = os.path.abspath(sys.argv[1])
    installed.PACKAGE = os.path.abspath(sys.argv[2])
    suite = unittest.defaultTestLoader.discover(HERE, pattern="test_*.py", top_level_dir=HERE)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
