"""`cmake --install` into a prefix: the program runs from there, every file stands where the
freedesktop.org and Debian layouts put it, and the validators of each kind of file pass it."""

import gzip
import os
import re
import shlex
import stat
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import installed
from installed import APP_ID, run

MAN_SECTIONS = ("NAME", "SYNOPSIS", "DESCRIPTION", "KEYS", "FILES", "EXIT STATUS",
                "ENVIRONMENT", "EXAMPLES")


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = installed.prefix()

    def path(self, name):
        return os.path.join(self.prefix, name)

    def test_every_file_and_nothing_else(self):
        found = sorted(os.path.join(top, name) for top, _, names in os.walk(self.prefix)
                       for name in names)
        self.assertEqual(found, installed.expected_files(self.prefix))

    def test_the_programs_are_executable_and_the_rest_is_not(self):
        programs = {self.path(program) for program in installed.PROGRAMS}
        for name in installed.expected_files(self.prefix):
            mode = stat.S_IMODE(os.stat(name).st_mode)
            self.assertEqual(mode, 0o755 if name in programs else 0o644, name)

    def test_the_window_program_plays_from_the_prefix(self):
        # The installed `vrandolk` finds its window program where the install put it.
        with tempfile.TemporaryDirectory() as folder:
            song = os.path.join(folder, "song.raw")
            with open(song, "wb") as f:
                f.write(b"-\r\n-\r\n-\r\n-\r\n-\r\n-\r\n10\r\n440\r\n")
            run(self.path("bin/vrandolk"), "play", song, "-q",
                env=dict(os.environ, SDL_AUDIODRIVER="dummy"))

    def test_version_and_help_from_the_prefix(self):
        binary = self.path("bin/vrandolk")
        version = run(binary, "--version")
        self.assertEqual(version.stdout, f"vrandolk {installed.project_version()}\n")
        usage = run(binary, "--help")
        self.assertTrue(usage.stdout.startswith("Usage: vrandolk "), usage.stdout)
        self.assertEqual(usage.stderr, "")

    def test_desktop_entry_is_valid_and_starts_the_installed_launcher(self):
        desktop = self.path(f"share/applications/{APP_ID}.desktop")
        check = run("desktop-file-validate", desktop)
        self.assertEqual(check.stdout + check.stderr, "")  # not even a hint
        entry = installed.desktop_entry(desktop)
        self.assertEqual(entry["Type"], "Application")
        self.assertEqual(entry["Name"], "Vrandolk")
        self.assertEqual(entry["Icon"], APP_ID)
        self.assertEqual(entry["Terminal"], "false")
        # The prefix has a blank in it: the entry must quote the path.
        self.assertEqual(shlex.split(entry["Exec"]),
                         [self.path("libexec/vrandolk/vrandolk-launcher")])
        # The window's class, by which a desktop finds the entry (and its icon) for it.
        self.assertEqual(entry["StartupWMClass"], "vrandolk")

    def test_the_launcher_starts_the_binary_of_this_prefix(self):
        with open(self.path("libexec/vrandolk/vrandolk-launcher"), encoding="utf-8") as f:
            script = f.read()
        self.assertTrue(script.startswith("#!/bin/sh\n"))
        self.assertIn(f'exec "{self.path("bin/vrandolk")}" -C "$songs"', script)
        run("sh", "-n", self.path("libexec/vrandolk/vrandolk-launcher"))

    def test_appstream_metadata_is_valid_and_names_the_entry(self):
        metainfo = self.path(f"share/metainfo/{APP_ID}.metainfo.xml")
        check = run("appstreamcli", "validate", "--no-net", metainfo)
        problems = [line for line in check.stdout.splitlines() if re.match(r"[EW]: ", line)]
        self.assertEqual(problems, [], check.stdout)
        root = ElementTree.parse(metainfo).getroot()
        self.assertEqual(root.findtext("id"), APP_ID)
        self.assertEqual(root.findtext("launchable"), f"{APP_ID}.desktop")
        self.assertEqual(root.findtext("provides/binary"), "vrandolk")
        self.assertEqual(root.findtext("requires/control"), "keyboard")
        self.assertIsNotNone(root.find("content_rating[@type='oars-1.1']"))
        self.assertIn(installed.project_version(),
                      [release.get("version") for release in root.iter("release")])
        self.assertTrue(root.findtext("screenshots/screenshot/image").startswith("https://"))

    def man_page(self):
        with gzip.open(self.path("share/man/man6/vrandolk.6.gz"), "rt", encoding="utf-8") as f:
            return f.read()

    def test_manual_page_formats_without_a_warning(self):
        page = self.path("share/man/man6/vrandolk.6.gz")
        groff = run("groff", "-ww", "-z", "-man", input_text=self.man_page())
        self.assertEqual(groff.stderr, "")
        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
        shown = run("man", "--warnings", "-l", page, env=env)
        self.assertEqual(shown.stderr, "")
        self.assertIn("vrandolk - compose melodies", shown.stdout)

    def test_manual_page_has_its_sections_and_version(self):
        source = self.man_page()
        headings = re.findall(r'^\.SH "?([^"\n]+)"?$', source, re.MULTILINE)
        for section in MAN_SECTIONS:
            self.assertIn(section, headings)
        title = re.search(r"^\.TH (\S+) (\S+) .*$", source, re.MULTILINE)
        self.assertEqual(title.group(1, 2), ("VRANDOLK", "6"))
        self.assertIn(f'"vrandolk {installed.project_version()}"', title.group(0))
        # The whatis line mandb and apropos read.
        self.assertRegex(source, r"\.SH NAME\nvrandolk \\- \S")

    def test_manual_page_names_every_option_of_the_help(self):
        usage = run(self.path("bin/vrandolk"), "--help").stdout
        options = set(re.findall(r"(?<![\w-])(--?[a-zA-Z][\w-]*)", usage))
        self.assertTrue({"-C", "--directory", "--fullscreen", "--delay"} <= options, options)
        env = dict(os.environ, MANWIDTH="200", LC_ALL="C.UTF-8")
        text = run("man", "-l", self.path("share/man/man6/vrandolk.6.gz"), env=env).stdout
        for option in sorted(options) + ["export"]:
            self.assertRegex(text, rf"(?<![\w-]){re.escape(option)}(?![\w-])", option)

    def test_documentation_for_debian(self):
        with open(self.path("share/doc/vrandolk/copyright"), encoding="utf-8") as f:
            copyright_file = f.read()
        self.assertTrue(copyright_file.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        for field in ("Files: *", "Copyright: ", "License: "):
            self.assertIn("\n" + field, copyright_file)
        with gzip.open(self.path("share/doc/vrandolk/changelog.gz"), "rt") as f:
            latest = f.readline()
        self.assertRegex(latest, rf"^vrandolk \({re.escape(installed.project_version())}\) ")
        with gzip.open(self.path("share/doc/vrandolk/README.md.gz"), "rt") as f:
            self.assertTrue(f.readline().startswith("# Vrandolk"))


if __name__ == "__main__":
    unittest.main()
