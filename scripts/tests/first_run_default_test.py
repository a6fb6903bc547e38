"""The first run's default of scripts/run.sh in a temporary home: sample mail
and a profile naming it only where the user has no profile, and nothing of
the user's written over; the generator of the sample refuses arguments it does
not know and writes nothing.

    first_run_default_test.py GENERATE_MAILDIR
"""

import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "first-run-default.sh"
GENERATE = None


class FirstRunDefaultTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.home = pathlib.Path(self.folder.name)

    def tearDown(self):
        self.folder.cleanup()

    def run_script(self, **variables):
        environment = {"HOME": str(self.home), "PATH": os.environ["PATH"]}
        environment.update(variables)
        return subprocess.run([str(SCRIPT), GENERATE], env=environment, check=True,
                              capture_output=True, text=True).stdout

    def messages(self, maildir):
        return [f for f in maildir.rglob("*") if f.is_file() and f.parent.name in ("cur", "new")]

    def test_a_home_without_mail_gets_the_sample_and_a_profile_naming_it(self):
        # Relative XDG folders are ignored, as the programs ignore them.
        for variables in ({}, {"XDG_CONFIG_HOME": "rel/config", "XDG_DATA_HOME": "rel/data"}):
            with self.subTest(variables=variables):
                self.tearDown()
                self.setUp()
                self.run_script(**variables)
                sample = self.home / ".local/share/orvane/SampleMail"
                profile = self.home / ".config/orvane/mail-profiles.conf"
                self.assertEqual(len(self.messages(sample)), 300)
                self.assertIn("\n[Sample]\ndefault = yes\nstore Sample mail = %s\n" % sample,
                              profile.read_text())
                self.assertEqual(profile.parent.stat().st_mode & 0o777, 0o700)
                self.assertPrivate(sample, profile)
                self.assertTrue((self.home / "Documents").is_dir())
                # A second run leaves everything as it is.
                before = profile.read_bytes()
                self.run_script(**variables)
                self.assertEqual(profile.read_bytes(), before)
                self.assertEqual(len(self.messages(sample)), 300)

    def assertPrivate(self, sample, profile):
        """Every folder of the sample mail 0700, every file in it and the profile 0600."""
        modes = {path: path.stat().st_mode & 0o777 for path in [sample, *sample.rglob("*")]}
        self.assertEqual({path: mode for path, mode in modes.items()
                          if mode != (0o700 if path.is_dir() else 0o600)}, {})
        self.assertEqual(profile.stat().st_mode & 0o777, 0o600)

    def test_the_data_folder_an_earlier_version_left_open_is_made_private(self):
        data = self.home / ".local/share/orvane"
        (data / "SampleMail").mkdir(parents=True)
        data.chmod(0o755)
        self.run_script()
        self.assertEqual(data.stat().st_mode & 0o777, 0o700)
        # The sample mail and its profile as an earlier version wrote them, open to others.
        sample = data / "SampleMail"
        profile = self.home / ".config/orvane/mail-profiles.conf"
        for path in [sample, *sample.rglob("*"), profile]:
            path.chmod(0o755 if path.is_dir() else 0o644)
        self.run_script()
        self.assertPrivate(sample, profile)
        # A profile of the user's own keeps its mode.
        profile.write_text("[Work]\nstore Mail = /home/me/Maildir\n")
        profile.chmod(0o644)
        self.run_script()
        self.assertEqual(profile.stat().st_mode & 0o777, 0o644)
        # A link is not followed: what it leads to keeps its mode.
        elsewhere = self.home / "elsewhere"
        elsewhere.mkdir(mode=0o755)
        elsewhere.chmod(0o755)
        (elsewhere / "SampleMail").mkdir()
        (data / "SampleMail").rmdir()
        data.rmdir()
        data.symlink_to(elsewhere)
        self.run_script()
        self.assertEqual(elsewhere.stat().st_mode & 0o777, 0o755)

    def test_what_the_user_has_is_used_as_it_is(self):
        profile = "config/orvane/mail-profiles.conf"
        sample = "data/orvane/SampleMail"
        cases = {
            # A profile of the user's own: no sample mail at all.
            "own profile": {profile: "[Work]\nstore Mail = /home/me/Maildir\n"},
            # Mail already where the sample goes: named, never regenerated.
            "mail at the sample's place": {sample + "/cur/1.M1P1.host:2,S": "From: a@b\n\nhi\n"},
        }
        for name, files in cases.items():
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                for path, text in files.items():
                    (self.home / path).parent.mkdir(parents=True, exist_ok=True)
                    (self.home / path).write_text(text)
                self.run_script(XDG_CONFIG_HOME=str(self.home / "config"),
                                XDG_DATA_HOME=str(self.home / "data"))
                for path, text in files.items():
                    self.assertEqual((self.home / path).read_text(), text)
                if profile in files:
                    self.assertFalse((self.home / sample).exists())
                else:
                    self.assertEqual(len(self.messages(self.home / sample)), 1)
                    self.assertIn("store Sample mail = %s\n" % (self.home / sample),
                                  (self.home / profile).read_text())

    def test_the_generator_refuses_what_it_does_not_know_and_writes_nothing(self):
        for arguments in (["--help"], ["-h"], ["--messages", "0", "mail"], ["--messages", "x", "mail"],
                          ["--new-mail", "5", "tag", "mail"], ["mail", "more"]):
            with self.subTest(arguments=arguments):
                result = subprocess.run([GENERATE, *arguments], cwd=self.home, capture_output=True,
                                        text=True)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("generate_maildir", result.stderr)
                self.assertEqual(list(self.home.iterdir()), [])


if __name__ == "__main__":
    GENERATE = sys.argv.pop(1)
    unittest.main()
