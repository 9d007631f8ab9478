"""The Debian package scripts/package builds: its control fields, its contents, lintian's
verdict, and the program unpacked from it. Nothing is installed into the machine's system."""

import gzip
import os
import re
import shutil
import tempfile
import unittest

import installed
from installed import APP_ID, run

# The libraries the program links; dpkg-shlibdeps must find each, with a minimum version.
LINKED_PACKAGES = ("libc6", "libsdl2-2.0-0", "libstdc++6")
# Loaded when a feature asks for them: named in the package, not found by the linked libraries.
LOADED_PACKAGES = ("libsndfile1", "libzip4")


def control_fields(text):
    fields, name = {}, None
    for line in text.splitlines():
        if line.startswith(" ") and name:
            fields[name] += "\n" + line
        elif ":" in line:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return fields


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = installed.PACKAGE
        if not os.path.isfile(cls.deb):
            raise AssertionError(f"no package at {cls.deb!r}: scripts/package builds it")
        cls.root = tempfile.mkdtemp(prefix="vrandolk-deb-")
        run("dpkg-deb", "-x", cls.deb, cls.root)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def fields(self):
        return control_fields(run("dpkg-deb", "-f", self.deb).stdout)

    def test_file_name_is_debians(self):
        architecture = run("dpkg", "--print-architecture").stdout.strip()
        self.assertEqual(os.path.basename(self.deb),
                         f"vrandolk_{installed.project_version()}_{architecture}.deb")

    def test_control_fields(self):
        fields = self.fields()
        self.assertEqual(fields["Package"], "vrandolk")
        self.assertEqual(fields["Version"], installed.project_version())
        self.assertEqual(fields["Architecture"], run("dpkg", "--print-architecture").stdout.strip())
        self.assertEqual(fields["Section"], "sound")
        self.assertEqual(fields["Priority"], "optional")
        self.assertRegex(fields["Maintainer"], r"^[^<>]+ <[^@<>\s]+@[^@<>\s]+\.[a-z]+>$")
        self.assertRegex(fields["Homepage"], r"^https://")
        synopsis, _, extended = fields["Description"].partition("\n")
        self.assertLessEqual(len(synopsis), 80)
        self.assertNotIn("vrandolk", synopsis.lower())
        self.assertGreater(len(extended.splitlines()), 3)
        self.assertGreater(int(fields["Installed-Size"]), 0)

    def test_dependencies_come_from_the_linked_libraries(self):
        depends = [d.strip() for d in self.fields()["Depends"].split(",")]
        names = {re.match(r"[a-z0-9.+-]+", d).group(0): d for d in depends}
        for package in LINKED_PACKAGES:
            self.assertIn(package, names, depends)
            self.assertRegex(names[package], rf"^{re.escape(package)} \(>= [0-9]", depends)
        for package in LOADED_PACKAGES:
            self.assertIn(package, names, depends)

    def test_info_lists_the_control_files(self):
        info = run("dpkg-deb", "-I", self.deb).stdout
        self.assertRegex(info, r"\bcontrol\b")
        self.assertRegex(info, r"\bmd5sums\b")

    def test_contents_are_the_install_under_usr_owned_by_root(self):
        listing = run("dpkg-deb", "-c", self.deb).stdout.splitlines()
        files, modes = [], {}
        for line in listing:
            mode, owner, _, _, _, name = line.split(None, 5)
            self.assertEqual(owner, "root/root", line)
            name = name[1:]  # ./usr/... -> /usr/...
            if mode.startswith("d"):
                self.assertEqual(mode, "drwxr-xr-x", line)
            else:
                files.append(name)
                modes[name] = mode
        self.assertEqual(sorted(files), installed.expected_files("/usr"))
        for name, mode in modes.items():
            executable = name in ["/usr/" + program for program in installed.PROGRAMS]
            self.assertEqual(mode, "-rwxr-xr-x" if executable else "-rw-r--r--", name)

    def test_lintian_finds_no_error_and_no_warning(self):
        check = run("lintian", "--fail-on", "error,warning", "--display-info", self.deb,
                    check=False)
        tags = [line for line in check.stdout.splitlines() if re.match(r"[EW]: ", line)]
        self.assertEqual(tags, [], check.stdout)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def test_apt_would_install_it(self):
        # A simulation: it resolves the dependencies against this machine and installs nothing.
        # With the package installed already (as the README has it done), apt would only say it
        # is the newest: --reinstall plans the install all the same, "[the installed version]"
        # before the new one.
        simulated = run("apt-get", "install", "--simulate", "--reinstall", "-q", self.deb)
        self.assertRegex(simulated.stdout,
                         rf"(?m)^Inst vrandolk (\[[^]]+\] )?"
                         rf"\({re.escape(installed.project_version())} ")

    def test_the_unpacked_program_runs(self):
        version = run(os.path.join(self.root, "usr/bin/vrandolk"), "--version")
        self.assertEqual(version.stdout, f"vrandolk {installed.project_version()}\n")

    def test_the_unpacked_programs_are_stripped_and_hardened(self):
        for program in ("usr/bin/vrandolk", "usr/libexec/vrandolk/vrandolk-window"):
            binary = os.path.join(self.root, program)
            sections = run("readelf", "-S", "-W", binary).stdout
            for section in (".symtab", ".debug_info", ".comment"):
                self.assertNotIn(section, sections, program)
            dynamic = run("readelf", "-d", "-W", binary).stdout
            self.assertRegex(dynamic, r"FLAGS_1\)\s+Flags:.*\bNOW\b.*\bPIE\b", program)
            self.assertNotRegex(dynamic, r"R(UN)?PATH", program)  # no path of the build machine

    def test_the_desktop_entry_and_launcher_name_usr(self):
        entry = installed.desktop_entry(
            os.path.join(self.root, f"usr/share/applications/{APP_ID}.desktop"))
        self.assertEqual(entry["Exec"], "/usr/libexec/vrandolk/vrandolk-launcher")
        with open(os.path.join(self.root, "usr/libexec/vrandolk/vrandolk-launcher")) as f:
            self.assertIn('exec "/usr/bin/vrandolk" -C', f.read())

    def test_the_changelog_is_of_this_version(self):
        with gzip.open(os.path.join(self.root, "usr/share/doc/vrandolk/changelog.gz"), "rt") as f:
            self.assertRegex(f.readline(),
                             rf"^vrandolk \({re.escape(installed.project_version())}\) ")


if __name__ == "__main__":
    unittest.main()
