"""The stand-in's database across restarts: what was stored comes back byte for
byte over XML-RPC, a file that cannot be read is set aside and the server
starts empty, a server killed in the middle of a crawl leaves no half-written
message, new-mail sync waits for a running crawl, and a restarted server's
catch-up crawl reads only the mail that arrived while it was down."""
import http.client
import os
import shutil
import signal
import sqlite3
import subprocess
import tempfile
import time
import unittest
import xmlrpc.client

import standin_support as support
from standin_support import file_noun, message, person

ENTRY = "org.apache.tomcat.startup.Tomcat"
AGENT = "agent:outlook"
DEADLINE = 120.0


def server_lib():
    return os.path.join(os.environ["ORVANE_SERVER_HOME"], "lib")


def eventually(condition, what):
    support.wait_until(condition, DEADLINE, what)


class HomeServer:
    """The stand-in started as the launcher starts it, in a server home of its own, for a user whose
    folders lie there too; its messages go to standin.log in that user's state folder (and stderr
    to a file, so a chatty server never blocks)."""

    def __init__(self, home, mail="scripted", env=None):
        self.home = home
        self.user = support.UserFolders(os.path.join(home, "user"))
        jar = os.path.join(server_lib(), "orvane-standin.jar")
        command = [support.java(), *support.JVM_OPTIONS, "-cp", jar, f"-Dtomcat.home={home}",
                   f"-Djava.library.path={server_lib()}", "-Dorvane.standin.port=0",
                   "-Dorvane.standin.delivery=record", f"-Dorvane.standin.mail={mail}", ENTRY, "-start"]
        self.stderr = open(os.path.join(home, "stderr.txt"), "wb")
        env = self.user.env(env)
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=self.stderr, env=env)
        try:
            self.port, _ = support.read_ready_line(self.process)
        except Exception:
            self.close()
            raise
        self.env = env
        self.v = support.proxy(f"http://127.0.0.1:{self.port}/XMLRPC/RPC", env).VovavAroziRPCInterface

    def raw(self, method, *params):
        """The exact bytes of the answer to one call."""
        body = xmlrpc.client.dumps(params, "VovavAroziRPCInterface." + method).encode()
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=support.CALL_TIMEOUT)
        try:
            connection.request("POST", "/XMLRPC/RPC", body,
                               {"Content-Type": "text/xml", **support.secret_headers(self.port, self.env)})
            return connection.getresponse().read()
        finally:
            connection.close()

    def stop(self):
        self.v.shutdownVovavArozi(0)
        self.process.wait(timeout=support.STOP_TIMEOUT)
        self.close()

    def kill(self):
        self.process.send_signal(signal.SIGKILL)
        self.close()

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=support.STOP_TIMEOUT)
        self.process.stdout.close()
        self.stderr.close()

    def log(self):
        with open(self.user.log_file, encoding="utf-8", errors="replace") as f:
            return f.read()


class StoreCase(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="orvane-store-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)
        self.data = support.UserFolders(os.path.join(self.home, "user")).data
        self.db = os.path.join(self.data, "orvane.db")

    def start(self, **kwargs):
        server = HomeServer(self.home, **kwargs)
        self.addCleanup(lambda: server.process.poll() is not None or server.close())
        return server

    def small_disk(self, size):
        """The database's folder on a file system of its own, small enough to fill."""
        os.makedirs(self.data, 0o700)
        if os.geteuid() != 0 or subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=0700", "tmpfs",
                                                self.data], capture_output=True).returncode != 0:
            self.skipTest("needs root to mount a small file system")
        self.addCleanup(subprocess.run, ["umount", "-l", self.data], check=False)

    def fill_disk(self):
        """Fills the database's file system to its last byte; answers the file that did it."""
        filler = os.path.join(self.data, "filler")
        fd = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o600)
        try:
            while os.write(fd, bytes(65536)):
                pass
        except OSError:
            pass  # the disk is full
        finally:
            os.close(fd)
        return filler


# Every kind of value a noun or an agent property may hold, nested too.
EVERY_VALUE = {
    "Int": -2147483648, "True": True, "False": False, "Double": 2.5e-300, "Text": "a\u00e9\u4e2d\U0001F600 <&>",
    "Empty": "", "Date": xmlrpc.client.DateTime("20261214T09:30:05"),
    "Bytes": xmlrpc.client.Binary(bytes(range(256))), "List": [1, "two", [3.0, {"four": False}]],
    "Struct": {"z": 1, "a": {"nested": [True]}}, "Size:long": "9007199254740993",
}


class RestartTest(StoreCase):
    def fill(self, v):
        me = person("me@x", **EVERY_VALUE)
        v.addMailMessage(message(1, Digest="d"), me, [person("you@x"), person("g@x")],
                         [file_noun("/a.doc")], False)
        v.addMailMessage(message(2), person("you@x"), [me], [], False)
        v.establishRelation(file_noun("/b.doc"), me, "Revision")
        v.addNoun(file_noun("/gone.txt"), False)
        v.removeNoun(file_noun("/gone.txt"))
        v.establishRelation(file_noun("/old.txt"), message(2), "Revision")
        v.modifyNoun("file:///old.txt", file_noun("/new.txt", Extra=7))
        v.addNoun(message(1, Digest="changed", More=1), False)
        v.setAgentProperty(AGENT, "TrollFolders", "Inbox#Mailbox/Inbox#0002#3#20261214T09:00:00#true#0")
        v.setAgentProperty(AGENT, "Every", EVERY_VALUE)
        v.setAgentProperty(AGENT, "Count", {":long": "-9007199254740993"})
        v.setPersistentAgentProperty(AGENT, "SetupCompletedSuccessfully", True)
        v.setPersistentAgentProperty("agent:files", "Roots", ["/home", "/srv"])

    def answers(self, server):
        """The bytes of every answer that shows what is stored."""
        calls = [("getEmailAgents",), ("getFilesystemAgents",)]
        urls = [message(1), message(2), person("me@x"), person("you@x"), person("g@x"), file_noun("/a.doc"),
                file_noun("/b.doc"), file_noun("/new.txt")]
        calls += [("getFullNoun", {"URL": n["URL"]}) for n in urls]
        calls += [("doesNounExist", file_noun(p)) for p in ("/gone.txt", "/old.txt", "/new.txt")]
        calls += [("getNounProperty", person("me@x"), key) for key in ("Size", "Date", "Struct", "Absent")]
        for key in ("TrollFolders", "Every", "Count", "TrollComplete", "Profiles", "Absent"):
            calls.append(("getAgentProperty", AGENT, key))
        calls += [("getPersistentAgentProperty", AGENT, "SetupCompletedSuccessfully"),
                  ("getPersistentAgentProperty", "agent:files", "Roots")]
        answers = [server.raw(*call) for call in calls]
        for noun in urls:
            server.raw("setActiveNoun", {"URL": noun["URL"]})
            answers.append(server.raw("getFullLegendData"))
        return answers

    def test_what_was_stored_comes_back_byte_for_byte(self):
        first = self.start()
        self.fill(first.v)
        before = self.answers(first)
        first.stop()
        second = self.start()
        after = self.answers(second)
        for n, (was, now) in enumerate(zip(before, after)):
            self.assertEqual(now, was, f"answer {n} differs after the restart")
        self.assertEqual(len(after), len(before))

    def test_a_store_of_an_earlier_schema_is_upgraded_keeping_every_row(self):
        for schema, turn_back in [(1, first_schema), (2, second_schema), (3, third_schema)]:
            with self.subTest(schema=schema):
                shutil.rmtree(self.data, ignore_errors=True)
                first = self.start()
                self.fill(first.v)
                first.v.addNoun(message(3, Name="Quarterly report", ContainerURL="outlook:/F1",
                                        Date=xmlrpc.client.DateTime("20261201T08:00:00")), False)
                before = self.answers(first)
                first.stop()
                turn_back(self.db)
                second = self.start()
                after = self.answers(second)
                for n, (was, now) in enumerate(zip(before, after)):
                    self.assertEqual(now, was, f"answer {n} differs after the upgrade")
                # Typed names are found through the keys the upgrade filled in.
                for typed, url in [("me@X", person("me@x")["URL"]), ("quarterly rep", message(3)["URL"])]:
                    self.assertEqual(second.v.setActiveNoun({"Name": typed})["success"]["URL"], url, typed)
                second.stop()
                self.assertNotIn("cannot be read", second.log())
                connection = sqlite3.connect(self.db)
                self.assertEqual(connection.execute("PRAGMA user_version").fetchone()[0], 4)
                # A folder's messages are found by the folder the upgrade put beside each, and
                # counted by the count it made.
                self.assertEqual(connection.execute("SELECT url FROM nouns WHERE container = 'outlook:/F1'").fetchall(),
                                 [(message(3)["URL"],)])
                self.assertEqual(folder_counts(connection), {"outlook:/F1": 1})
                connection.close()

    def test_each_folder_counts_the_messages_it_holds_as_they_come_move_and_go(self):
        server = self.start()
        v = server.v
        for n, folder in [(1, "F1"), (2, "F1"), (3, "F2")]:
            v.addNoun(message(n, ContainerURL=f"outlook:/{folder}"), False)
        v.addMailMessage(message(4, ContainerURL="outlook:/F1"), person("me@x"), [person("you@x")], [], False)
        v.addNoun(message(5), False)
        # Moved to another folder, stored again unchanged, and gone.
        v.addNoun(message(2, ContainerURL="outlook:/F2"), True)
        v.addNoun(message(3, ContainerURL="outlook:/F2", Name="again"), True)
        v.removeNoun(message(1))
        server.stop()
        connection = sqlite3.connect(self.db)
        held = dict(connection.execute("SELECT container, count(*) FROM nouns WHERE container IS NOT NULL"
                                       " GROUP BY container").fetchall())
        self.assertEqual(held, {"outlook:/F1": 1, "outlook:/F2": 2})
        self.assertEqual(folder_counts(connection), held)
        connection.close()

    def test_a_second_start_keeps_the_agents_and_drops_what_lasted_only_a_run(self):
        first = self.start()
        first.v.setAgentTaskState("agent:files", "troll", 1)
        first.v.getStatus()
        first.v.setActiveNoun(message(1))
        first.stop()
        second = self.start()
        # A task the server moves itself goes on where it was; the active noun is gone.
        self.assertEqual([s["CurItemCount"] for s in second.v.getStatus()["success"]], [2])
        legend = second.v.getFullLegendData()["success"]
        self.assertNotIn("ActiveNoun", legend)
        self.assertIs(second.v.doesNounExist(message(1))["success"], True)


def sqlite_file(path, version):
    connection = sqlite3.connect(path)
    connection.execute("CREATE TABLE t(x)")
    connection.execute(f"PRAGMA user_version={version}")
    connection.commit()
    connection.close()


def folder_counts(connection):
    """The messages each folder holds, as the store keeps count, leaving out the folders emptied."""
    return dict(connection.execute("SELECT container, messages FROM folder_counts WHERE messages > 0").fetchall())


def third_schema(path):
    """Turns a store back into the third schema: no count kept of each folder's messages."""
    connection = sqlite3.connect(path)
    for trigger in ("folder_counts_added", "folder_counts_removed", "folder_counts_moved"):
        connection.execute(f"DROP TRIGGER {trigger}")
    connection.execute("DROP TABLE folder_counts")
    connection.execute("PRAGMA user_version=3")
    connection.commit()
    connection.close()


def second_schema(path):
    """Turns a store back into the second schema: no folder beside the messages."""
    third_schema(path)
    connection = sqlite3.connect(path)
    connection.execute("DROP INDEX nouns_by_container")
    connection.execute("ALTER TABLE nouns DROP COLUMN container")
    connection.execute("PRAGMA user_version=2")
    connection.commit()
    connection.close()


def first_schema(path):
    """Turns a store back into the first schema: no match keys beside the nouns and no index of
    relations by source."""
    second_schema(path)
    connection = sqlite3.connect(path)
    for index in ("nouns_by_name", "nouns_by_address", "relations_by_source"):
        connection.execute(f"DROP INDEX {index}")
    for column in ("name_key", "address_key", "recency"):
        connection.execute(f"ALTER TABLE nouns DROP COLUMN {column}")
    connection.execute("PRAGMA user_version=1")
    connection.commit()
    connection.close()


def damaged_page(path):
    sqlite_file(path, 1)
    connection = sqlite3.connect(path)
    connection.execute("INSERT INTO t VALUES (randomblob(3000))")
    connection.commit()
    connection.close()
    with open(path, "r+b") as f:
        f.seek(4096 + 8)
        f.write(b"\xff" * 64)


class DamagedDatabaseTest(StoreCase):
    CASES = [
        ("not a database", lambda path: open(path, "wb").write(b"just some text, not SQLite\n" * 50)),
        ("another schema version", lambda path: sqlite_file(path, 99)),
        ("a damaged page", damaged_page),
    ]

    def test_a_file_that_cannot_be_read_is_set_aside_and_the_server_starts_empty(self):
        for name, make in self.CASES:
            with self.subTest(name):
                shutil.rmtree(self.data, ignore_errors=True)
                os.makedirs(self.data, 0o700)
                make(self.db)
                os.chmod(self.db, 0o600)
                with open(self.db, "rb") as f:
                    original = f.read()
                server = self.start()
                self.assertEqual(server.v.getEmailAgents()["success"], [AGENT])
                self.assertIs(server.v.doesNounExist(message(1))["success"], False)
                server.v.addNoun(message(1), False)
                server.stop()
                aside = [f for f in os.listdir(self.data) if ".damaged-" in f]
                self.assertEqual(len(aside), 1, aside)
                with open(os.path.join(self.data, aside[0]), "rb") as f:
                    self.assertEqual(f.read(), original, "the damaged file was written to")
                log = server.log()
                self.assertIn("cannot be read", log)
                self.assertIn(aside[0], log)
                # The new database works on: what the empty start stored is there next time.
                again = self.start()
                self.assertIs(again.v.doesNounExist(message(1))["success"], True)
                again.stop()


class FullDiskTest(StoreCase):
    def test_a_full_disk_fails_writes_with_their_cause_and_they_work_again_once_there_is_room(self):
        self.small_disk("4m")
        server = self.start()
        echo = support.proxy(f"http://127.0.0.1:{server.port}/XMLRPC/RPC", server.env).Echo
        server.v.addNoun(message(1), False)
        filler = self.fill_disk()
        text = "x" * 200000
        faults = []
        for n in range(2, 40):
            answer = server.v.addNoun(message(n, Topic=text), False)
            if "fault" in answer:
                faults.append(answer["fault"])
                break
        self.assertEqual(len(faults), 1, "no write failed on a full disk")
        self.assertEqual(faults[0]["id"], "errStoreFailed")
        self.assertIn("full", faults[0]["parameter_list"]["cause"])
        # Reads go on; the liveness answer says the store cannot write.
        self.assertEqual(server.v.getNoun(message(1))["success"]["URL"], message(1)["URL"])
        with self.assertRaisesRegex(xmlrpc.client.Fault, "cannot write"):
            echo.echo(1)
        os.remove(filler)
        self.assertEqual(server.v.addNoun(message(99), False), {"success": True})
        self.assertEqual(echo.echo(1), [1])
        for n in (1, 99):
            self.assertIs(server.v.doesNounExist(message(n))["success"], True)
        server.stop()


@unittest.skipUnless(os.path.exists(os.path.join(os.environ.get("ORVANE_SERVER_HOME", "/nonexistent"), "lib",
                                                 "libBacktrail.so")), "the file agent's library is not built")
class OpenTest(StoreCase):
    def test_open_goes_to_the_owning_agent_and_a_failure_is_its_error(self):
        bin_folder = os.path.join(self.home, "bin")
        os.makedirs(bin_folder)
        record = os.path.join(self.home, "opened.txt")
        with open(os.path.join(bin_folder, "xdg-open"), "w", encoding="utf-8") as f:
            # What the opened program gets: the user's home as its folder, the user's variables,
            # none of the system's.
            f.write(f"#!/bin/sh\nprintf '%s|%s|%s|%s\\n' \"$1\" \"$(pwd)\" \"${{ORVANE_PROBE-unset}}\" "
                    f"\"${{USER_PROBE-unset}}\" >> '{record}'\n")
        os.chmod(os.path.join(bin_folder, "xdg-open"), 0o755)
        document = os.path.join(self.home, "plan -1.txt")
        with open(document, "w", encoding="utf-8") as f:
            f.write("plan\n")
        # Names the path text cannot hold: their URLs, in the form the native side makes, keep the bytes.
        latin = os.fsencode(self.home) + b"/caf\xe9.txt"
        control = os.fsencode(self.home) + b"/tab\x01bell\x07.txt"
        for name in (latin, control):
            with open(name, "wb") as f:
                f.write(b"plan\n")
        # No mail profile: the e-mail agent's library is not driving anything.
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.home, "config"), ORVANE_PROBE="system",
                   USER_PROBE="user", PATH=bin_folder + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"))
        server = self.start(mail="mailweir", env=env)
        cases = [
            (file_noun(document), None),
            ({"Type": support.FILE, "URL": native_file_url(latin), "Name": "caf\ufffd.txt",
              "Path": latin.decode("utf-8", "replace")}, None),
            ({"Type": support.FILE, "URL": native_file_url(control), "Name": "tab"}, None),
            (file_noun(os.path.join(self.home, "missing.txt")),
             ("com.vestrel.orvane.fileagent.windows", "errOpenFileFailed")),
            # Without a mail profile no e-mail agent runs: its items cannot open, and the user is told.
            (message(1), ("com.vestrel.vovavarozi", "errNoEmailAgent")),
            (person("ann@x"), ("com.vestrel.vovavarozi", "errNoEmailAgent")),
            ({"Type": support.FILE, "URL": "outlook_file:/00?a.txt", "Name": "a.txt"},
             ("com.vestrel.vovavarozi", "errNoEmailAgent")),
        ]
        for noun, error in cases:
            with self.subTest(noun=noun["URL"]):
                server.v.addNoun(noun, False)
                answer = server.v.openNoun({"URL": noun["URL"]})
                if error is None:
                    self.assertEqual(answer, {"success": True})
                else:
                    self.assertEqual((answer["fault"]["package"], answer["fault"]["id"]), error, answer)
        self.assertEqual(server.v.openNoun(file_noun("/never/added"))["fault"]["id"], "errNounNotFound")
        home = os.fsencode(server.user.env()["HOME"])
        with open(record, "rb") as f:
            self.assertEqual(f.read(), b"".join(os.fsencode(p) + b"|" + home + b"|unset|user\n"
                                                for p in (document, latin, control)))
        server.stop()


@unittest.skipUnless(all(os.path.exists(os.path.join(os.environ.get("ORVANE_SERVER_HOME", "/nonexistent"), "lib", lib))
                         for lib in ("libBacktrail.so", "libMailweir.so")), "the agents' libraries are not built")
class GatheringTest(StoreCase):
    def test_the_gathering_never_stores_a_copy_handed_to_a_program(self):
        user = support.UserFolders(os.path.join(self.home, "user"))
        temporary = os.path.join(self.home, "tmp")
        document = os.path.join(user.folder, "home", "report.txt")
        # The copies of an attachment and of a message, opened in a program that listed them as used,
        # as the desktop's list keeps them; one in a copy folder of an earlier temporary folder.
        copies = [os.path.join(temporary, "orvane-attachment-Ab12Cd", "figures-q3.txt"),
                  os.path.join(temporary, "orvane-attachment-Ef34Gh", "message.eml"),
                  os.path.join(self.home, "old-tmp", "orvane-attachment-Ij56Kl", "notes.txt")]
        for path in [document, *copies]:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write("x\n")
        when = "2026-12-01T08:00:00Z"
        with open(os.path.join(user.folder, "data", "recently-used.xbel"), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<xbel version="1.0" '
                    'xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks" '
                    'xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">\n')
            for path in [*copies, document]:
                f.write(f'<bookmark href="file://{path}" added="{when}" modified="{when}" visited="{when}">'
                        '<info><metadata owner="http://freedesktop.org"><mime:mime-type type="text/plain"/>'
                        '<bookmark:applications><bookmark:application name="mousepad" exec="&apos;mousepad %u&apos;" '
                        f'modified="{when}" count="1"/></bookmark:applications></metadata></info></bookmark>\n')
            f.write("</xbel>\n")
        # No mail profile: only the file agent's gathering runs, as the wizard starts it.
        server = self.start(mail="mailweir", env=dict(os.environ, TMPDIR=temporary,
                                                      XDG_CONFIG_HOME=os.path.join(self.home, "config")))
        self.assertEqual(server.v.setAgentTaskState("agent:files", "troll", 1), {"success": True})
        eventually(lambda: server.v.getAgentProperty("agent:files", "TrollComplete")["success"]
                   == {"TrollComplete": True}, "the file gathering's end")
        self.assertIs(server.v.doesNounExist({"URL": native_file_url(os.fsencode(document))})["success"], True)
        for path in copies:
            with self.subTest(path):
                self.assertIs(server.v.doesNounExist({"URL": native_file_url(os.fsencode(path))})["success"], False)
        server.stop()


@unittest.skipUnless(all(os.path.exists(os.path.join(os.environ.get("ORVANE_SERVER_HOME", "/nonexistent"), "lib", lib))
                         for lib in ("libBacktrail.so", "libMailweir.so")), "the agents' libraries are not built")
class OpenMailTest(StoreCase):
    """Opening with a mail profile: a message goes to the desktop as a private ".eml" copy, a person of
    the address book as a private copy of their card, another person as a new message to them, a file
    by its path; a desktop without the program, or whose xdg-mime names none for the type, says which."""

    def recorder(self, folder, name, record):
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(f"#!/bin/sh\nprintf '{name} %s\\n' \"$1\" >> '{record}'\n")
        os.chmod(os.path.join(folder, name), 0o755)

    def private_copy(self, line, temp, name):
        """The file a recorded "xdg-open FILE" line names: NAME, alone in a private folder of TMPDIR."""
        program, _, copy = line.partition(" ")
        self.assertEqual((program, os.path.basename(copy)), ("xdg-open", name))
        self.assertEqual(os.path.dirname(os.path.dirname(copy)), temp)
        self.assertEqual(os.stat(os.path.dirname(copy)).st_mode & 0o077, 0)
        self.assertEqual(os.stat(copy).st_mode & 0o077, 0)
        with open(copy, encoding="utf-8", newline="") as f:
            return f.read()

    def test_messages_people_and_files_open_or_say_which_program_is_missing(self):
        maildir = os.path.join(self.home, "Maildir")
        for sub in ("cur", "new", "tmp"):
            os.makedirs(os.path.join(maildir, sub))
        with open(os.path.join(maildir, "cur", "1765702800.M1P1.example:2,S"), "w", encoding="utf-8") as f:
            f.write(mail_text(1))
        card = ("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Example\r\nEMAIL;TYPE=work:ann@example.org\r\n"
                "TEL:+1 555 0100\r\nEND:VCARD\r\n")
        contacts = os.path.join(self.home, "contacts.vcf")
        with open(contacts, "w", encoding="utf-8", newline="") as f:
            f.write(card)
        config = os.path.join(self.home, "config", "orvane")
        os.makedirs(config)
        with open(os.path.join(config, "mail-profiles.conf"), "w", encoding="utf-8") as f:
            f.write(f"[Mail]\ndefault = yes\nstore Mailbox = {maildir}\naddress book = {contacts}\n")
        document = os.path.join(self.home, "plan.txt")
        with open(document, "w", encoding="utf-8") as f:
            f.write("plan\n")
        record = os.path.join(self.home, "opened.txt")
        with_programs = os.path.join(self.home, "bin")
        without = os.path.join(self.home, "empty-bin")
        os.makedirs(with_programs)
        os.makedirs(without)
        for name in ("xdg-open", "xdg-email"):
            self.recorder(with_programs, name, record)
        temp = os.path.join(self.home, "tmp")
        os.mkdir(temp, 0o700)
        # The server's user keeps their XDG data folder in the server home.
        data = support.UserFolders(os.path.join(self.home, "user")).env()["XDG_DATA_HOME"]
        system = os.path.join(self.home, "system")
        os.makedirs(os.path.join(data, "applications"))
        os.makedirs(system)
        # The desktop's own xdg-mime over private settings: the only program it knows is Debian's
        # mousepad, when this desktop file is there.
        handler = os.path.join(data, "applications", "mousepad-mail.desktop")
        base = {k: v for k, v in os.environ.items()
                if k not in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID")}
        base.update(XDG_CONFIG_HOME=os.path.join(self.home, "config"), TMPDIR=temp, XDG_DATA_DIRS=system,
                    XDG_CONFIG_DIRS=system)
        ann = {"Type": support.PERSON, "URL": "smtp:ann@example.org", "Name": "Ann Example",
               "EmailAddress": "ann@example.org"}
        carl = {"Type": support.PERSON, "URL": "smtp:carl@example.org", "Name": "Carl Other",
                "EmailAddress": "carl@example.org"}
        package = "vestrel.com.orvane.OutlookAgent"

        def missing(program, does):
            return ("errNoDesktopProgram", {"program": program, "does": does})

        def no_program_for(kind, does):
            return ("errNoDesktopProgramForType", {"program": "xdg-open", "type": kind, "does": does})

        # The desktop's program for every type is one that is not installed, and the helpers say
        # their program failed (code 4), as Debian's do: the program is named, from its desktop entry.
        ghost = {"name": "Ghost Editor", "program": "/usr/bin/ghost-editor", "entry": "ghost-editor.desktop"}
        ghost_missing = ("com.vestrel.orvane.desktop", "errDesktopProgramMissing", ghost)
        failing = os.path.join(self.home, "failing-bin")
        os.makedirs(failing)
        for name in ("xdg-open", "xdg-email"):
            with open(os.path.join(failing, name), "w", encoding="utf-8") as f:
                f.write("#!/bin/sh\nexit 4\n")
            os.chmod(os.path.join(failing, name), 0o755)
        ghost_types = ("message/rfc822", "text/vcard", "text/plain", "x-scheme-handler/mailto")

        # The desktops: programs that record what they were asked (no xdg-mime to ask), none at all,
        # and the recording ones before the machine's own, whose xdg-mime is asked.
        desktops = {"recording": with_programs, "none": without,
                    "asked": os.pathsep.join((with_programs, "/usr/bin", "/bin")),
                    "failing": os.pathsep.join((failing, "/usr/bin", "/bin"))}
        # (desktop, a program for mail and cards in the desktop's settings, noun, what the desktop was
        # asked for, or the fault with its parameters)
        cases = [
            ("recording", False, "message", "message.eml"), ("recording", False, "card", "contact.vcf"),
            ("recording", False, "person", "xdg-email carl@example.org"),
            ("recording", False, "file", "xdg-open " + document),
            ("none", False, "message", missing("xdg-open", "opens mail messages")),
            ("none", False, "card", missing("xdg-open", "shows contact cards")),
            ("none", False, "person", missing("xdg-email", "writes mail")),
            ("asked", True, "message", "message.eml"), ("asked", True, "card", "contact.vcf"),
            ("asked", False, "message", no_program_for("message/rfc822", "opens mail messages")),
            ("asked", False, "card", no_program_for("text/vcard", "shows contact cards")),
            ("asked", False, "person", "xdg-email carl@example.org"),
            ("failing", False, "message", ghost_missing), ("failing", False, "person", ghost_missing),
            # A card crosses the address book as its reason's text, under the person's fault.
            ("failing", False, "card", (package, "errJNIOpenContactFailed", {},
                                        ("com.vestrel.orvane.desktop", "errCardNotShown", {"why": (
                                            "Ghost Editor is not installed: this desktop uses it for files of type "
                                            "text/vcard (/usr/bin/ghost-editor, named in ghost-editor.desktop). "
                                            "Install it, or choose another program with your desktop's default "
                                            "applications, or with \"xdg-mime default PROGRAM.desktop "
                                            "text/vcard\".")}))),
            # The file agent's fault keeps its shell code; its cause names the program.
            ("failing", False, "file", ("com.vestrel.orvane.fileagent.windows", "errOpenFileFailed", {},
                                        ghost_missing)),
        ]
        for desktop, path in desktops.items():
            settings = os.path.join(self.home, "config", "mimeapps.list")
            ghost_entry = os.path.join(data, "applications", "ghost-editor.desktop")
            if desktop == "failing":
                with open(ghost_entry, "w", encoding="utf-8") as f:
                    f.write("[Desktop Entry]\nType=Application\nName=Ghost Editor\n"
                            "Exec=/usr/bin/ghost-editor %f\nMimeType=" + ";".join(ghost_types) + ";\n")
                with open(settings, "w", encoding="utf-8") as f:
                    f.write("[Default Applications]\n" + "".join(t + "=ghost-editor.desktop\n" for t in ghost_types))
            server = self.start(mail="mailweir", env=dict(base, PATH=path))
            server.v.setAgentTaskState(AGENT, "troll", 1)
            eventually(lambda: CrawlTest.complete(server.v), "the crawl completes")
            urls = CrawlTest.messages_of(server.v, "ann@example.org", "Ann Example")
            self.assertEqual(len(urls), 1)
            server.v.addNoun(file_noun(document), False)
            server.v.addNoun(carl, False)
            nouns = {"message": {"URL": urls[0]}, "card": ann, "person": carl, "file": file_noun(document)}
            for case_desktop, handled, kind, expected in cases:
                if case_desktop != desktop:
                    continue
                with self.subTest(desktop=desktop, handled=handled, kind=kind):
                    if handled:
                        with open(handler, "w", encoding="utf-8") as f:
                            f.write("[Desktop Entry]\nType=Application\nName=Mousepad\nExec=mousepad %F\n"
                                    "MimeType=message/rfc822;text/vcard;\n")
                    elif os.path.exists(handler):
                        os.remove(handler)
                    if os.path.exists(record):
                        os.remove(record)
                    answer = server.v.openNoun(nouns[kind])
                    if isinstance(expected, tuple):
                        fault = answer["fault"]
                        while isinstance(expected, tuple):
                            if len(expected) == 2:
                                expected = (package,) + expected
                            self.assertEqual((fault["package"], fault["id"]), expected[:2], answer)
                            self.assertEqual({k: fault["parameter_list"].get(k) for k in expected[2]}, expected[2])
                            expected = expected[3] if len(expected) > 3 else None
                            fault = fault.get("previous_error")
                        continue
                    self.assertEqual(answer, {"success": True})
                    eventually(lambda: os.path.exists(record), "the desktop is asked")
                    with open(record, encoding="utf-8") as f:
                        line = f.read().rstrip("\n")
                    if kind == "message":
                        self.assertIn("Subject: message 1", self.private_copy(line, temp, expected))
                    elif kind == "card":
                        self.assertEqual(self.private_copy(line, temp, expected), card)
                    else:
                        self.assertEqual(line, expected)
            server.stop()


def native_file_url(path):
    """A file noun's URL as the native side makes it: bytes escaped, then letters rotated by 13."""
    plain = "".join(chr(b) if chr(b).isascii() and (chr(b).isalnum() or chr(b) in "/._-") else f"%{b:02X}"
                    for b in path)
    return "file://" + plain.translate(str.maketrans(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
        "NOPQRSTUVWXYZABCDEFGHIJKLMnopqrstuvwxyzabcdefghijklm"))


def mail_text(n, sender="Ann Example <ann@example.org>"):
    return (f"From: {sender}\r\nTo: Bob Example <bob@example.org>\r\nSubject: message {n}\r\n"
            f"Date: Mon, 14 Dec 2026 09:{n // 60 % 60:02d}:{n % 60:02d} +0000\r\n"
            f"Message-ID: <m{n}-{sender.split('<')[1].split('@')[0]}@example.org>\r\nMIME-Version: 1.0\r\n"
            "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
            "--b\r\nContent-Type: text/plain\r\n\r\nHello\r\n"
            f"--b\r\nContent-Type: text/plain; name=\"notes{n}.txt\"\r\n"
            f"Content-Disposition: attachment; filename=\"notes{n}.txt\"\r\n\r\nsome notes\r\n--b--\r\n")


@unittest.skipUnless(os.path.exists(os.path.join(os.environ.get("ORVANE_SERVER_HOME", "/nonexistent"), "lib",
                                                 "libMailweir.so")), "the mail agent's library is not built")
class MaildirCase(StoreCase):
    """A server whose mail agent gathers a Maildir of the test's own through the crawler."""
    MESSAGES = 0

    def setUp(self):
        super().setUp()
        self.maildir = os.path.join(self.home, "Maildir")
        for sub in ("cur", "new", "tmp"):
            os.makedirs(os.path.join(self.maildir, sub))
        for n in range(self.MESSAGES):
            self.deliver("cur", f"17657028{n:05d}.M{n}P1.example:2,S", mail_text(n))
        config = os.path.join(self.home, "config", "orvane")
        os.makedirs(config)
        with open(os.path.join(config, "mail-profiles.conf"), "w", encoding="utf-8") as f:
            f.write(f"[Mail]\ndefault = yes\nstore Mailbox = {self.maildir}\n")
        self.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.home, "config"))

    def deliver(self, sub, name, text, folder=""):
        root = os.path.join(self.maildir, folder)
        with open(os.path.join(root, "tmp", name), "w", encoding="utf-8") as f:
            f.write(text)
        os.rename(os.path.join(root, "tmp", name), os.path.join(root, sub, name))

    def start(self):
        return super().start(mail="mailweir", env=self.env)

    def start_crawl(self, v):
        """Every top folder of the store is ticked, and the gathering starts."""
        tops = v.getAgentProperty(AGENT, "FoldersOf:")["success"]["FoldersOf:"]
        children = v.getAgentProperty(AGENT, "FoldersOf:" + tops.split(";")[0])["success"]
        records = ";".join(r.replace("#false#", "#true#") for r in next(iter(children.values())).split(";"))
        v.setAgentProperty(AGENT, "TrollFolders", records)
        v.setAgentTaskState(AGENT, "troll", 1)

    @staticmethod
    def complete(v):
        v.getStatus()
        return v.getAgentProperty(AGENT, "TrollComplete")["success"].get("TrollComplete") is True

    @staticmethod
    def progress(v):
        return max([s["CurItemCount"] for s in v.getStatus()["success"] if s["TaskId"] == "troll"] or [0])

    @staticmethod
    def messages_of(v, address, name):
        """The message URLs of the person's legend, every part."""
        # The crawler names people by "smtp:" URLs.
        v.setActiveNoun({"Type": support.PERSON, "URL": "smtp:" + address, **({"Name": name} if name else {})})
        part = v.getFullLegendData()["success"]
        urls = [m["URL"] for m in part["Messages"]]
        while part["HasMoreData"]:
            part = v.getMoreLegendData(part["HasMoreData"])["success"]
            urls += [m["URL"] for m in part["Messages"]]
        return urls

    def gathered(self):
        """A first server that gathered the mailbox."""
        server = self.start()
        self.start_crawl(server.v)
        eventually(lambda: self.complete(server.v), "the first crawl completes")
        # As the gathering page sees it end: its task listed once more, then gone from the list.
        eventually(lambda: server.v.getStatus() == {"success": []}, "the ended crawl leaves the task list")
        return server

    def await_second_after(self, times):
        """The stored time is to the second: what comes now must come a second later."""
        eventually(lambda: int(time.time()) > int(max(times)), "the clock passes the gathered mail's second")


class CrawlTest(MaildirCase):
    MESSAGES = 1500

    def test_a_server_killed_mid_crawl_keeps_whole_messages_and_the_next_crawl_completes(self):
        first = self.start()
        self.start_crawl(first.v)
        eventually(lambda: self.progress(first.v) > 0, "the crawl reports progress")
        first.kill()

        second = self.start()
        self.assertIs(second.v.getAgentProperty(AGENT, "TrollComplete")["success"]["TrollComplete"], False)
        self.assertEqual(second.v.getStatus()["success"], [], "the killed crawl's task is not running")
        gathered = self.messages_of(second.v, "ann@example.org", "Ann Example")
        for url in gathered:
            second.v.setActiveNoun({"URL": url})
            legend = second.v.getFullLegendData()["success"]
            self.assertIn("smtp:ann@example.org", [p["URL"] for p in legend["People"]], url)
            self.assertEqual(len(legend["Files"]), 1, f"{url} lost its attachment")
        self.start_crawl(second.v)
        eventually(lambda: self.complete(second.v), "the second crawl completes")
        urls = self.messages_of(second.v, "ann@example.org", "Ann Example")
        self.assertEqual(len(set(urls)), self.MESSAGES)
        # A gathered message comes with its text from the mail store; one the store does not hold, without.
        self.assertEqual(second.v.getFullNoun({"URL": urls[0]})["success"]["BodyText"].strip(), "Hello")
        unknown = support.message(1)
        second.v.addNoun(unknown, False)
        self.assertNotIn("BodyText", second.v.getFullNoun({"URL": unknown["URL"]})["success"])
        second.stop()

    @staticmethod
    def most_trolled(log):
        """The highest "N Emails trolled" count the crawler logged (it logs every hundredth)."""
        counts = [int(line.split()[-3]) for line in log.splitlines() if line.endswith(" Emails trolled")]
        return max(counts, default=0)

    def test_a_restarted_server_catches_up_on_only_the_mail_that_arrived_while_it_was_down(self):
        # The quiet crawl stops at the stored folder time, the later of each file's change and
        # modification times. Old modification times leave the change times, which only the clock
        # sets, to tell old mail from new.
        cur = os.path.join(self.maildir, "cur")
        for n, name in enumerate(sorted(os.listdir(cur))):
            os.utime(os.path.join(cur, name), (1765000000 + n, 1765000000 + n))
        # A message filed elsewhere, older than all, that is moved in while the server is down.
        elsewhere = os.path.join(self.home, "elsewhere.eml")
        with open(elsewhere, "w", encoding="utf-8") as f:
            f.write(mail_text(0, sender="Dana Example <dana@example.org>"))
        os.utime(elsewhere, (1764000000, 1764000000))
        # A crawl stores no time later than the second before it looked, so mail that came in
        # that second is read again at the next start: the first crawl looks a second later.
        self.await_second_after([os.stat(os.path.join(cur, name)).st_ctime for name in os.listdir(cur)])
        first = self.start()
        self.start_crawl(first.v)
        eventually(lambda: self.complete(first.v), "the first crawl completes")
        first.stop()
        # (Its first few messages are read to time the rest, outside the count.)
        self.assertGreaterEqual(self.most_trolled(first.log()), self.MESSAGES - 100, "the first crawl reads all")

        # The clock passed the gathered mail's second before the first crawl: what comes now is
        # later than the time that crawl stored.
        arrived = 150
        for n in range(arrived):
            name = f"1766000{n:03d}.M{n}P2.example"
            self.deliver("new", name, mail_text(n, sender="Carl Example <carl@example.org>"))
            os.utime(os.path.join(self.maildir, "new", name), (1766000000 + n, 1766000000 + n))
        # mv keeps the modification time.
        os.rename(elsewhere, os.path.join(cur, "1764000000.M1P3.example:2,S"))

        second = self.start()
        eventually(lambda: "orvane-standin: the mail crawl ended" in second.log(), "the catch-up crawl ends")
        # The crawl reads only what came after the stored time: the new mail, none of the old
        # added again.
        read = self.most_trolled(second.log())
        self.assertGreaterEqual(read, 100, second.log())
        self.assertLessEqual(read, arrived, second.log())
        self.assertIs(second.v.getAgentProperty(AGENT, "TrollComplete")["success"]["TrollComplete"], True)
        self.assertEqual(len(set(self.messages_of(second.v, "carl@example.org", "Carl Example"))), arrived)
        self.assertEqual(len(set(self.messages_of(second.v, "dana@example.org", "Dana Example"))), 1,
                         "the moved message")
        self.assertEqual(len(set(self.messages_of(second.v, "ann@example.org", "Ann Example"))), self.MESSAGES)
        second.stop()

    def test_new_mail_during_a_crawl_is_synced_after_it_and_nothing_is_lost(self):
        server = self.start()
        self.start_crawl(server.v)
        eventually(lambda: self.progress(server.v) > 0, "the crawl reports progress")
        self.deliver("new", "1765709999.M9P9.example", mail_text(0, sender="Carl Example <carl@example.org>"))
        eventually(lambda: self.complete(server.v), "the crawl completes")
        eventually(lambda: self.messages_of(server.v, "carl@example.org", "Carl Example"),
                   "the new message arrives")
        server.stop()
        log = server.log()
        ended = log.find("orvane-standin: the mail crawl ended")
        self.assertGreaterEqual(ended, 0, log)
        synced = [n for n in range(len(log)) if log.startswith("orvane-standin: new-mail sync of", n)]
        self.assertTrue(all(n > ended for n in synced), log)


def thread_nice(pid):
    """The process's threads now, as (name, nice value) pairs."""
    threads = []
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm", encoding="utf-8") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{task}/stat", encoding="utf-8") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue  # ended meanwhile
        threads.append((name, int(fields[16])))
    return threads


class PriorityTest(MaildirCase):
    # Enough that the crawl is still under way when the threads are looked at.
    MESSAGES = 4000

    def test_the_gathering_runs_below_the_threads_that_answer_calls_beside_it(self):
        server = self.start()
        self.start_crawl(server.v)
        seen = {}

        def gathering_seen():
            # A call answered meanwhile, so that a worker is there to be seen beside the crawl.
            server.v.getAgentProperty(AGENT, "TrollComplete")
            for name, nice in thread_nice(server.process.pid):
                seen.setdefault(name, set()).add(nice)
            # The system keeps a thread's name to its first 15 bytes.
            return 10 in seen.get("mail-troll", ()) and 10 in seen.get("store-checkpoint"[:15], ())

        eventually(gathering_seen, "the crawl and the log's copier seen at the gathering's priority")
        self.assertEqual(seen.get("standin-http"), {0}, f"the threads that answer calls: {seen}")
        eventually(lambda: self.complete(server.v), "the crawl completes")
        server.stop()


class KeptMailTest(MaildirCase):
    """Mail that comes to an idle server, meets a full disk, a file dated in the future, a move while the
    server is down, or a mistyped folder in the mail profile; the Inbox holds three of Ann's to begin
    with."""
    MESSAGES = 3

    CARL = ("carl@example.org", "Carl Example")

    def deliver_from_carl(self, first, count, folder=""):
        for n in range(first, first + count):
            self.deliver("new", f"1766000{n:03d}.M{n}P2.example",
                         mail_text(n, sender="Carl Example <carl@example.org>"), folder)

    def carls(self, v):
        """Carl's stored messages; none while he is not stored himself."""
        try:
            return set(self.messages_of(v, *self.CARL))
        except KeyError:  # a fault: the server cannot make him active
            return set()

    def test_mail_delivered_to_an_idle_server_arrives_each_time_and_the_server_stops(self):
        server = self.gathered()
        # Between deliveries the new-mail sync sleeps until the store's watch wakes it.
        for count in (1, 2):
            self.deliver_from_carl(count - 1, 1)
            eventually(lambda n=count: len(self.carls(server.v)) == n, "the new mail arrives")
        server.stop()

    def test_an_idle_server_ended_by_a_signal_exits_at_once(self):
        server = self.gathered()
        self.deliver_from_carl(0, 1)
        eventually(lambda: len(self.carls(server.v)) == 1, "the new mail arrives")
        # The new-mail sync sleeps on its signal for a minute at a time; the exit does not wait
        # for that (half the minute is patience enough for a loaded machine).
        server.process.terminate()
        # The runtime ends on the signal through its exit, with 128 + its number.
        self.assertEqual(server.process.wait(timeout=30), 128 + signal.SIGTERM)
        server.close()

    def test_mail_delivered_to_a_full_disk_is_stored_once_there_is_room_and_none_is_lost_by_a_restart(self):
        self.small_disk("16m")
        server = self.gathered()
        anns = self.messages_of(server.v, "ann@example.org", "Ann Example")
        filler = self.fill_disk()
        self.deliver_from_carl(0, 5)
        eventually(lambda: "Mail message not stored, kept for the next sync" in server.log(),
                   "the server cannot store the new mail")
        # What only reads works on: the progress, a known noun made active, its legend.
        self.assertEqual(server.v.getStatus(), {"success": []})
        self.assertEqual(set(self.messages_of(server.v, "ann@example.org", "Ann Example")), set(anns))
        # What fits in the space the store's files already hold (a write-ahead log copied into the
        # database is written over from its start) is stored even so; the rest waits for room.
        self.assertLess(len(self.carls(server.v)), 5)
        os.remove(filler)
        # Without a restart: the next syncs offer the mail again.
        eventually(lambda: len(self.carls(server.v)) == 5, "the mail is stored once there is room")

        # Full again, and the server stops with mail not stored: the catch-up of its next start
        # finds it, with what came while it was down.
        filler = self.fill_disk()
        before = server.log().count("kept for the next sync")
        self.deliver_from_carl(5, 3)
        eventually(lambda: server.log().count("kept for the next sync") > before, "the new mail is not stored")
        server.stop()
        os.remove(filler)
        self.deliver_from_carl(8, 2)
        second = self.start()
        eventually(lambda: "orvane-standin: the mail crawl ended" in second.log(), "the catch-up crawl ends")
        self.assertEqual(len(self.carls(second.v)), 10)
        second.stop()

    def test_a_gathering_nobody_watches_to_its_end_is_complete_and_not_repeated_after_a_restart(self):
        first = self.start()
        self.start_crawl(first.v)
        # No progress is asked for: the gathering's end alone marks it complete.
        eventually(lambda: first.v.getAgentProperty(AGENT, "TrollComplete")["success"]["TrollComplete"] is True,
                   "the gathering completes")
        first.stop()
        second = self.start()
        self.assertIs(second.v.getAgentProperty(AGENT, "TrollComplete")["success"]["TrollComplete"], True)
        eventually(lambda: "orvane-standin: the mail crawl ended" in second.log(), "the catch-up crawl ends")
        self.assertEqual(second.v.getStatus(), {"success": []}, "no gathering runs again")
        self.assertEqual(len(self.messages_of(second.v, "ann@example.org", "Ann Example")), self.MESSAGES)
        second.stop()

    def test_a_message_file_dated_in_the_future_does_not_stop_its_folders_catch_up(self):
        cur = os.path.join(self.maildir, "cur")
        os.utime(os.path.join(cur, sorted(os.listdir(cur))[0]), (4070908800, 4070908800))  # 2099
        first = self.gathered()
        first.stop()
        self.await_second_after([os.stat(os.path.join(cur, name)).st_ctime for name in os.listdir(cur)])
        self.deliver_from_carl(0, 3)
        second = self.start()
        eventually(lambda: "orvane-standin: the mail crawl ended" in second.log(), "the catch-up crawl ends")
        self.assertEqual(len(self.carls(second.v)), 3, "the mail that came while the server was down")
        second.stop()

    def test_mail_moved_or_deleted_while_the_server_is_down_is_held_once_at_its_present_place(self):
        archive = os.path.join(self.maildir, ".Archive")
        for sub in ("cur", "new", "tmp"):
            os.makedirs(os.path.join(archive, sub))
        first = self.gathered()
        before = self.messages_of(first.v, "ann@example.org", "Ann Example")
        self.assertEqual(len(before), self.MESSAGES)
        first.stop()
        cur = os.path.join(self.maildir, "cur")
        moved, deleted = sorted(os.listdir(cur))[:2]
        os.rename(os.path.join(cur, moved), os.path.join(archive, "cur", moved))
        os.remove(os.path.join(cur, deleted))

        second = self.start()
        eventually(lambda: "orvane-standin: the mail crawl ended" in second.log(), "the catch-up crawl ends")
        after = self.messages_of(second.v, "ann@example.org", "Ann Example")
        self.assertEqual(len(after), self.MESSAGES - 1, after)
        kept = [url for url in after if url in before]
        self.assertEqual(len(kept), self.MESSAGES - 2, "the message left in place")
        [archived] = [url for url in after if url not in before]
        container = second.v.getFullNoun({"URL": archived})["success"]["ContainerURL"]
        self.assertNotEqual(container, second.v.getFullNoun({"URL": kept[0]})["success"]["ContainerURL"])
        for url in set(before) - set(kept):
            self.assertIs(second.v.doesNounExist({"URL": url})["success"], False, url)
        second.stop()

    def test_each_way_a_folder_changes_while_the_server_is_down_is_caught_up_at_the_next_start(self):
        # A folder apiece, so that each change alone tells its folder to be listed again.
        def folder(name):
            root = os.path.join(self.maildir, "." + name)
            for sub in ("cur", "new", "tmp"):
                os.makedirs(os.path.join(root, sub), exist_ok=True)
            return root
        kept = {name: folder(name) for name in ("New", "MovedIn", "MovedOut", "Removed", "ClockSetBack")}
        for n, name in enumerate(("MovedOut", "Removed")):
            self.deliver("cur", f"1765703{n:03d}.M{n}P4.example:2,S", mail_text(10 + n), "." + name)
        elsewhere = os.path.join(self.home, "elsewhere.eml")
        with open(elsewhere, "w", encoding="utf-8") as f:
            f.write(mail_text(0, sender="Dana Example <dana@example.org>"))
        os.utime(elsewhere, (1764000000, 1764000000))
        first = self.gathered()
        anns = set(self.messages_of(first.v, "ann@example.org", "Ann Example"))
        self.assertEqual(len(anns), self.MESSAGES + 2)
        first.stop()
        times = [os.stat(os.path.join(root, sub)).st_mtime for root in kept.values() for sub in ("cur", "new")]

        def new(_):
            self.deliver_from_carl(0, 1, ".New")

        def moved_in(root):
            os.rename(elsewhere, os.path.join(root, "cur", "1764000000.M1P3.example:2,S"))

        def moved_out(root):
            cur = os.path.join(root, "cur")
            name = os.listdir(cur)[0]
            os.rename(os.path.join(cur, name), os.path.join(self.home, name))

        def removed(root):
            cur = os.path.join(root, "cur")
            os.remove(os.path.join(cur, os.listdir(cur)[0]))

        def clock_set_back(root):
            self.deliver("new", "1766000999.M9P5.example", mail_text(1, sender="Erin Example <erin@example.org>"),
                         ".ClockSetBack")
            for sub in ("cur", "new"):
                os.utime(os.path.join(root, sub), (min(times) - 86400, min(times) - 86400))

        changes = {"New": new, "MovedIn": moved_in, "MovedOut": moved_out, "Removed": removed,
                   "ClockSetBack": clock_set_back}
        self.await_second_after(times)
        for name, change in changes.items():
            change(kept[name])

        second = self.start()
        eventually(lambda: "orvane-standin: the mail crawl ended" in second.log(), "the catch-up crawl ends")
        after = set(self.messages_of(second.v, "ann@example.org", "Ann Example"))

        def count_of(address, name):
            try:
                return len(set(self.messages_of(second.v, address, name)))
            except KeyError:  # not stored at all
                return 0

        # The Inbox, unchanged, keeps its messages.
        for case, holds in {"new": len(self.carls(second.v)) == 1,
                            "moved in": count_of("dana@example.org", "Dana Example") == 1,
                            "moved out and removed": len(after) == self.MESSAGES and after < anns,
                            "clock set back": count_of("erin@example.org", "Erin Example") == 1}.items():
            with self.subTest(case):
                self.assertTrue(holds, second.log())
        second.stop()

    def test_a_profile_folder_that_is_missing_or_no_maildir_is_named_by_the_error(self):
        not_maildir = os.path.join(self.home, "Documents")
        os.makedirs(not_maildir)
        for folder, says in ((os.path.join(self.home, "Mial"), "does not exist"),
                             (not_maildir, "is not a Maildir")):
            with self.subTest(folder=folder):
                with open(os.path.join(self.home, "config", "orvane", "mail-profiles.conf"), "w",
                          encoding="utf-8") as f:
                    f.write(f"[Mail]\ndefault = yes\nstore Mailbox = {folder}\n")
                server = self.start()
                fault = server.v.getAgentProperty(AGENT, "FoldersOf:")["fault"]
                self.assertEqual(fault["id"], "errCantOpenMessageStore")
                self.assertEqual(fault["default_string"],
                                 f"The mail store \"Mailbox\" cannot be opened: the folder {folder} {says}"
                                 + ("" if says == "does not exist" else " (it has no cur and new folders)"))
                server.stop()


class PeopleTest(MaildirCase):
    # Each person is written once by name and once as the bare address, in both orders, as sender
    # and as recipient; the crawl meets one of the two first, whichever way it goes.
    MAIL = [("Eve Adams <eve@example.org>", "finn@example.org", "ivy@example.org"),
            ("Finn Gray <finn@example.org>", "Gus Hale <gus@example.org>", "eve@example.org"),
            ("ivy@example.org", "Gus Hale <gus@example.org>", None),
            ("gus@example.org", "Ivy Lane <ivy@example.org>", "hal@example.org")]
    NAMES = {"eve@example.org": "Eve Adams", "finn@example.org": "Finn Gray", "gus@example.org": "Gus Hale",
             "ivy@example.org": "Ivy Lane", "hal@example.org": "hal@example.org"}

    def test_people_keep_the_name_the_mail_gives_them_wherever_it_is_seen(self):
        for n, (sender, to, cc) in enumerate(self.MAIL):
            text = (f"From: {sender}\r\nTo: {to}\r\n" + (f"Cc: {cc}\r\n" if cc else "")
                    + f"Subject: people {n}\r\nDate: Mon, 14 Dec 2026 09:00:{n:02d} +0000\r\n"
                    f"Message-ID: <people{n}@example.org>\r\n\r\nHello\r\n")
            self.deliver("cur", f"17657028{n:05d}.M{n}P1.example:2,S", text)
        server = self.start()
        self.start_crawl(server.v)
        eventually(lambda: self.complete(server.v), "the crawl completes")
        for address, name in self.NAMES.items():
            with self.subTest(name):
                answer = server.v.setActiveNoun({"Type": support.PERSON, "Name": name})
                self.assertIn("success", answer, server.v.getFullNoun({"URL": "smtp:" + address}))
                typed = answer["success"]
                self.assertEqual((typed["URL"], typed["Name"]), ("smtp:" + address, name))
                # The people legend of each of the person's messages names them so.
                for url in self.messages_of(server.v, address, None):
                    server.v.setActiveNoun({"URL": url})
                    people = server.v.getFullLegendData()["success"]["People"]
                    self.assertIn(name, [p["Name"] for p in people], url)
        server.stop()


if __name__ == "__main__":
    unittest.main()
