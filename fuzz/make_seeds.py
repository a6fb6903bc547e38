#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into corpus/<target>/.

Seeds are small valid inputs of each format (and a few near misses), so the
fuzzer starts from the shapes real input has. Files named regress-* are
inputs that once made a parser fail; they are kept by hand, never written
here. Run again after changing a seed; it rewrites only seed-* files.
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
SEEDS = {}


def seed(target, name, data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    SEEDS.setdefault(target, {})[name] = data


# --- error-text files -------------------------------------------------------
for name in ("com.vestrel.sample.usenglish.txt", "com.vestrel.french.usenglish.txt"):
    path = HERE.parent / "foundation" / "tests" / "data" / name
    seed("error_text_fuzzer", name.split(".")[2], path.read_bytes())
seed("error_text_fuzzer", "crlf",
     "Language German\r\nPackage p\r\nPriority 9\r\n\r\nId e\r\nNoParamKey x\r\n")

# --- text conversions and noun URLs ----------------------------------------
seed("text_encoding_fuzzer", "ascii", "plain text")
seed("text_encoding_fuzzer", "utf8", "caf\u00e9 \u20ac \U0001F600")
seed("text_encoding_fuzzer", "utf16", "a\u00e9\U0001F600".encode("utf-16-le"))
seed("text_encoding_fuzzer", "bad-utf8", b"\xc0\x80\xed\xa0\x80\xf4\x90\x80\x80\xff")
seed("text_encoding_fuzzer", "lone-surrogate", b"\x00\xd8a\x00\x00\xdc")
for kind, url in {
    "message": "outlook:/0000000012AB%20CD",
    "attachment": "outlook_file:/00000012/attach%2F1",
    "smtp": "smtp:ann%40example.org",
    "file": "file:///ubzr/naa/cyna.bqg",
    "mailto": "mailto:ann@example.org",
    "agent": "agent:Mail%20agent",
    "msgstore": "MsgStore://store/entry",
    "express": "OUTLOOKEXPRESS:/inbox/1",
    "entourage": "entourage_contact:/42",
    "escapes": "%41%4a%zz%0%00%ff%C3%A9",
    "page": "file:///home/ann/a%20b%FF.pdf",
}.items():
    seed("noun_url_fuzzer", kind, url)
seed("noun_url_fuzzer", "path-bytes", b"/home/ann/bad\xff2.txt\xed\xb2\x80")

# --- inotify records -----------------------------------------------------------


def inotify(wd, mask, cookie=0, name=b""):
    padded = name + b"\0" * ((16 - len(name) % 16) if name else 0)
    return struct.pack("<iIII", wd, mask, cookie, len(padded)) + padded


IN_CREATE, IN_MOVED_FROM, IN_MOVED_TO = 0x100, 0x40, 0x80
IN_IGNORED, IN_Q_OVERFLOW, IN_ISDIR = 0x8000, 0x4000, 0x40000000
seed("inotify_records_fuzzer", "create", inotify(1, IN_CREATE, 0, b"report.txt"))
seed("inotify_records_fuzzer", "move",
     inotify(1, IN_MOVED_FROM, 7, b"a") + inotify(2, IN_MOVED_TO, 7, b"b") +
     inotify(1, IN_MOVED_FROM | IN_ISDIR, 8, b"gone"))
seed("inotify_records_fuzzer", "ended", inotify(2, IN_IGNORED) + inotify(2, IN_CREATE, 0, b"x"))
seed("inotify_records_fuzzer", "overflow", inotify(1, IN_MOVED_FROM, 3, b"x") +
     inotify(-1, IN_Q_OVERFLOW))

# --- the mail agent's native arguments ----------------------------------------
for kind, text in {
    "message": "outlook:/00000000A1B2C3D4",
    "odd-digits": "outlook:/ABC",
    "attachment": "outlook_file:/00000000A1B2?notes%2Etxt",
    "folder-record": "Inbox#Mailbox/Inbox#0002#0#00000000T00:00:00#true#0",
    "escaped-record": "A\\#B#P\\\\Q#00FF#1#20240101T00:00:00#false#2",
    "modified-utf8": b"outlook:/\xc0\x80\xc3\xa9",
}.items():
    seed("mail_agent_arguments_fuzzer", kind, text)

# --- XML stream and noun XML ------------------------------------------------
PROPS = ("<property><key>Name</key><str>Ann &amp; Bob &lt;x&gt;</str></property>"
         "<property><key>Size</key><int>5000000000</int></property>"
         "<property><key>On</key><bool>true</bool></property>"
         "<property><key>Ratio</key><double>0.5</double></property>"
         "<property><key>When</key><date>2026-12-14T08:57:00</date></property>"
         "<property><key>Tags</key><list><str>a</str><int>1</int></list></property>")
seed("xml_stream_fuzzer", "properties", PROPS)
seed("xml_stream_fuzzer", "tags", '<a x="1" y=\'&quot;\'><b/>text&#65;&#x42;</a>')
seed("xml_stream_fuzzer", "empty", "<property><key>k</key><str/></property>")
NOUN = ("<noun><type>com.vestrel.orvane.nouns.Person;com.vestrel.orvane.nouns.BaseNoun"
        "</type>" + PROPS + "</noun>")
MAIL = ("<noun><type>com.vestrel.orvane.nouns.MailMessage;com.vestrel.orvane.nouns.BaseNoun"
        "</type><property><key>URL</key><str>outlook:/0012</str></property></noun>")
seed("noun_xml_fuzzer", "noun", NOUN)
seed("noun_xml_fuzzer", "vector", "<noun-vector>" + NOUN + MAIL + "</noun-vector>")
seed("noun_xml_fuzzer", "declaration", '<?xml version="1.0"?>\n' + MAIL)

# --- XML-RPC answers as the transport receives them -------------------------


def member(name, value):
    return "<member><name>%s</name><value>%s</value></member>" % (name, value)


def answer(value, head="HTTP/1.1 200 OK", extra=""):
    body = ('<?xml version="1.0"?>\r\n<methodResponse><params><param><value>%s'
            "</value></param></params></methodResponse>\r\n" % value)
    return ("%s\r\nServer: test\r\nContent-Type: text/xml\r\n%sContent-Length: %d\r\n\r\n%s"
            % (head, extra, len(body.encode()), body))


NOUN_STRUCT = ("<struct>" + member("Type", "<string>com.vestrel.orvane.nouns.FileInstance;"
                                   "com.vestrel.orvane.nouns.BaseNoun</string>")
               + member("URL", "<string>file:///plan.odt</string>")
               + member("Size", "<i8>5000000000</i8>")
               + member("Modified", "<dateTime.iso8601>20261214T08:57:00</dateTime.iso8601>")
               + member("Flag", "<boolean>1</boolean>")
               + member("Ratio", "<double>0.25</double>")
               + member("Blob", "<base64>AAEC</base64>")
               + member("List", "<array><data><value><i4>1</i4></value></data></array>")
               + "</struct>")
seed("rpc_answer_fuzzer", "noun", answer("<struct>" + member("success", NOUN_STRUCT) + "</struct>"))
seed("rpc_answer_fuzzer", "fault", answer(
    "<struct>" + member("fault", "<struct>" + member("package", "<string>p</string>")
                        + member("id", "<string>errNoNoun</string>")
                        + member("params", "<struct>" + member("File", "<string>x</string>")
                                 + "</struct>") + "</struct>") + "</struct>"))
seed("rpc_answer_fuzzer", "status", answer(
    "<struct>" + member("success", "<array><data><value><struct>"
                        + member("agent", "<string>agent:Mail</string>")
                        + member("task", "<string>index</string>")
                        + member("state", "<i4>2</i4>")
                        + "</struct></value></data></array>") + "</struct>"))
seed("rpc_answer_fuzzer", "xmlrpc-fault",
     answer("", extra="").replace("<params><param><value></value></param></params>",
                                  "<fault><value><struct>" + member("faultCode", "<int>4</int>")
                                  + member("faultString", "<string>no</string>")
                                  + "</struct></value></fault>"))
seed("rpc_answer_fuzzer", "no-length",
     "HTTP/1.0 200 OK\nContent-Type: text/xml\n\n<methodResponse><params><param><value>"
     "<string>x</string></value></param></params></methodResponse>")
seed("rpc_answer_fuzzer", "error-status", "HTTP/1.1 500 Internal Server Error\r\n"
     "Content-Length: 0\r\n\r\n")
seed("rpc_answer_fuzzer", "chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")

# --- XML-RPC answer bodies as the transport's reader gets them ---------------


def body(value):
    return ('<?xml version="1.0" encoding="UTF-8"?><methodResponse><params><param><value>%s'
            "</value></param></params></methodResponse>" % value)


def legend_message(i):
    return ("<value><struct>" + member("Type", "<string>com.vestrel.orvane.nouns.Message</string>")
            + member("URL", "<string>outlook:/%08X</string>" % i)
            + member("Subject", "<string>Plan &amp; budget %d</string>" % i)
            + member("Received", "<dateTime.iso8601>20261214T08:%02d:00</dateTime.iso8601>" % i)
            + member("Level", "<double>0.75</double>")
            + member("Size", "<i8>5000000000</i8>")
            + member("Unread", "<boolean>%d</boolean>" % (i % 2))
            + "</struct></value>")


seed("answer_reader_fuzzer", "noun", body("<struct>" + member("success", NOUN_STRUCT) + "</struct>"))
seed("answer_reader_fuzzer", "legend-part",
     body("<struct>" + member("success", "<array><data>"
                              + "".join(legend_message(i) for i in range(3))
                              + "</data></array>") + "</struct>"))
seed("answer_reader_fuzzer", "fault",
     '<?xml version="1.0"?><methodResponse><fault><value><struct>'
     + member("faultCode", "<int>4</int>") + member("faultString", "<string>no \U0001F600</string>")
     + "</struct></value></fault></methodResponse>")
seed("answer_reader_fuzzer", "text-forms",
     body("<array><data><value> bare &lt;text&gt; </value><value><string>a<![CDATA[<&>]]>b"
          "<!-- note -->&#233;&#x41;\r\n</string></value><value><ex:nil/></value>"
          "<value><nil/></value><value><int>-7</int></value><value><ex:i8>+9</ex:i8></value>"
          "<value><double>1e3</double></value><value><base64>AAE C\n</base64></value>"
          "<value><dateTime.iso8601>2026-03-15T10:22:33.25</dateTime.iso8601></value>"
          "<value><dateTime.iso8601>20260315T102233Z</dateTime.iso8601></value>"
          "</data></array>"))
seed("answer_reader_fuzzer", "near-miss",
     body("<struct><member><name>a</name><value><int> 7</int></value></member>"
          "<member><name>a</name><value><dateTime.iso8601>20261315T10:22:33"
          "</dateTime.iso8601></value></member></struct>"))
seed("answer_reader_fuzzer", "attributes",
     '<?xml version=\'1.0\' standalone=\'yes\'?>\n<?pi data?><methodResponse a="1" b=\'&amp;\'>'
     "<params ><param>\n<value><boolean>0</boolean></value></param></params></methodResponse >"
     "<!-- end -->\n")

# The same answers read once into values and once with a legend part's nouns
# packed straight from the text.
LEGEND_PART = body("<struct>" + member(
    "success", "<struct>" + member("ActiveNoun", NOUN_STRUCT)
    + member("Messages", "<array><data>" + "".join(legend_message(i) for i in range(3))
             + "</data></array>")
    + member("Files", "<array><data></data></array>")
    + member("HasMoreData", "<string>part 2</string>") + "</struct>") + "</struct>")
seed("answer_packer_fuzzer", "legend-part", LEGEND_PART)
seed("answer_packer_fuzzer", "left-to-values",
     body("<struct>" + member("success", "<struct>" + member(
         "Messages", "<array><data><value><struct>"
         + member("Type", "<string>com.vestrel.orvane.nouns.Message</string>")
         + member("Subject", "a&#13;b") + member("Subject", "again")
         + "</struct></value><value>text</value></data></array>") + "</struct>") + "</struct>"))

# --- registry hives -----------------------------------------------------------
seed("registry_hive_fuzzer", "hive",
     '{"format": "orvane-registry", "version": 1, "keys": [{"name": "Software", "keys": ['
     '{"name": "Vestrel", "values": [{"name": "AlwaysOnTop", "type": "dword", "data": 1},'
     '{"name": "Name", "type": "string", "text": "x"},'
     '{"name": "Blob", "type": "binary", "hex": "dead"}]}]}]}')
seed("registry_hive_fuzzer", "volatile",
     '{"format": "orvane-registry", "version": 1, "keys": [{"name": "Run", "volatile": true,'
     ' "values": [{"name": "", "type": "qword", "data": 18446744073709551615}]}]}')
seed("registry_hive_fuzzer", "empty", '{"format": "orvane-registry", "version": 1}')

# --- message-layer datagrams ------------------------------------------------


def datagram(kind, message, payload=b"", target=7, copy_kind=0, name_hash=0):
    return (struct.pack("<IHHIIIIQQQII", 0x57564F52, 1, kind, 1, target, message, copy_kind,
                        2, 3, name_hash, len(payload), 0) + payload)


seed("winmsg_datagram_fuzzer", "post", datagram(1, 0x0401))
seed("winmsg_datagram_fuzzer", "copydata", datagram(2, 0x004A, b"hello\0", copy_kind=3))
seed("winmsg_datagram_fuzzer", "thread", datagram(4, 0xC001, b"\x01\x02", name_hash=99))
seed("winmsg_datagram_fuzzer", "reply", datagram(3, 0x0401))

# --- launcher command lines --------------------------------------------------
for i, line in enumerate(["-start", "-stop -echo", "-START  word -Echo-stop", "", "--", "- -x"]):
    seed("launcher_command_line_fuzzer", str(i), line)

# --- Java runtimes' release files -------------------------------------------
for name, text in {
    "current": 'IMPLEMENTOR="Eclipse Adoptium"\nJAVA_VERSION="25.0.3"\nOS_NAME="Linux"\n',
    "old-scheme": 'JAVA_VERSION="1.8.0_402"\r\n',
    "unquoted": "JAVA_VERSION=21-ea\n",
    "no-number": 'JAVA_VERSION="openjdk"\n',
}.items():
    seed("java_release_fuzzer", name, text)

# --- the server's class-data archive -----------------------------------------
seed("class_archive_fuzzer", "written", b"\xa8\xab\x0b\xf0\x5b\x07\x93\x0f\x13\x00\x00\x00")
seed("class_archive_fuzzer", "base", b"\xa2\xab\x0b\xf0")
seed("class_archive_fuzzer", "zeros", bytes(64))

# --- /proc/<pid>/stat lines ---------------------------------------------------
for name, line in {
    "plain": "123 (bash) S 45 123 123 34816 123 4194560 1234 0 0 0 1 2 0 0 20 0 1 0\n",
    "named-like-a-line": "7 (a) S 1 (b) R 9 0 0\n",
    "blank-name": "8 ( ) Z 3 8\n",
}.items():
    seed("process_stat_fuzzer", name, line)

# --- TGA pictures and the hand-over block -------------------------------------


def tga(width, height, pixels=None):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 8)
    if pixels is None:
        pixels = bytes((i * 37) & 0xFF for i in range(width * height * 4))
    return header + pixels


seed("tga_fuzzer", "2x3", tga(2, 3))
seed("tga_fuzzer", "short", tga(4, 4, b"\x10\x20\x30\x40" * 3))
seed("tga_fuzzer", "1x1", tga(1, 1, b"\xff\x80\x00\x7f"))
seed("hand_over_fuzzer", "path", "/home/ann/plan.ovn\0".encode("utf-16-le"))
seed("hand_over_fuzzer", "claimed",
     struct.pack("<q", 12) + "/tmp/x.ovn\0".encode("utf-16-le"))

# --- column widths in the user's hive ------------------------------------------
seed("column_widths_fuzzer", "widths",
     '{"format": "orvane-registry", "version": 1, "keys": [{"name": "SOFTWARE", "keys": ['
     '{"name": "Vestrel", "keys": [{"name": "Orvane", "keys": [{"name": "Columns", "keys": ['
     '{"name": "File", "values": [{"name": "Name", "type": "dword", "data": 40},'
     '{"name": "Date Modified", "type": "dword", "data": 4294967186},'
     '{"name": "Size", "type": "binary", "hex": "0a00"},'
     '{"name": " ", "type": "dword", "data": 7}]}]}]}]}]}]}')
seed("column_widths_fuzzer", "empty", '{"format": "orvane-registry", "version": 1}')

# --- project and person documents, the drag format -----------------------------
PERSON = ('<noun><type>com.vestrel.orvane.nouns.Person;com.vestrel.orvane.nouns.BaseNoun</type>'
          '<property><key>Name</key><str>Ann</str></property>'
          '<property><key>EmailAddress</key><str>ann@example.com</str></property></noun>')
PROJECT = ('<noun><type>com.vestrel.orvane.nouns.Project;com.vestrel.orvane.nouns.BaseNoun</type>'
           '<property><key>NounName</key><str>Budget</str></property></noun>')
seed("noun_document_fuzzer", "project", PROJECT)
seed("noun_document_fuzzer", "one-person", "<noun-vector>" + PERSON + "</noun-vector>")
seed("noun_document_fuzzer", "two", "<noun-vector>" + PERSON + PROJECT + "</noun-vector>")
seed("noun_document_fuzzer", "empty-vector", "<noun-vector></noun-vector>")
seed("noun_document_fuzzer", "padded", "<noun-vector>" + PERSON + "</noun-vector>\0\0\0")

# --- Maildir messages --------------------------------------------------------
PLAIN = ("From: Ann <ann@example.org>\r\nTo: Bob <bob@example.org>, team: c@x.org;\r\n"
         "Cc: =?UTF-8?B?w6lsw6g=?= <e@example.org>\r\nSubject: =?ISO-8859-1?Q?caf=E9?=\r\n"
         "Date: Mon, 14 Dec 2026 08:57:00 +0000\r\nMessage-ID: <1@example.org>\r\n"
         "In-Reply-To: <0@example.org>\r\n\r\nHello.\r\n")
MIXED = ("From: ann@example.org\nSubject: files\nMIME-Version: 1.0\n"
         "Content-Type: multipart/mixed; boundary=\"b1\"\n\n--b1\n"
         "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
         "caf=C3=A9\n--b1\nContent-Type: application/octet-stream; name=\"plan.odt\"\n"
         "Content-Disposition: attachment; filename=\"plan.odt\"\n"
         "Content-Transfer-Encoding: base64\n\nAAECAwQ=\n--b1\nContent-Type: message/rfc822\n\n"
         "From: bob@example.org\nSubject: inner\n\ninner body\n--b1--\n")
seed("maildir_message_fuzzer", "plain", PLAIN)
seed("maildir_message_fuzzer", "mixed", MIXED)
seed("maildir_message_fuzzer", "headers-only", "Subject: x\n")
# An attachment dated by its message, and one with dates of its own.
seed("maildir_message_fuzzer", "dated-attachments",
     "Date: Fri, 14 Jul 2017 02:40:00 +0000\nMIME-Version: 1.0\n"
     "Content-Type: multipart/mixed; boundary=x\n\n--x\nContent-Type: text/plain\n\nSee.\n"
     "--x\nContent-Disposition: attachment; filename=a.pdf\n\n%PDF\n--x\n"
     "Content-Disposition: attachment; filename=b.pdf;\n"
     " creation-date=\"Tue, 13 May 2014 16:53:20 +0000\";\n"
     " modification-date=\"13 Dec 2015 09:46:40 -0500\"\n\n%PDF\n--x--\n")
# Bounds (field 16, block 48, 3 headers), pieces of 7 bytes, then the message.
SCAN_BOUNDS = bytes([15, 31, 2, 6])
seed("maildir_header_scan_fuzzer", "long-folded",
     SCAN_BOUNDS + b"Subject: a\n b\n c\n d\n e\n f\n g h i j k\nTo: x\n\nbody\n")
seed("maildir_header_scan_fuzzer", "many-headers",
     SCAN_BOUNDS + b"A: 1\nB: 2\nC: 3\nD: 4\nE\x00: 5\n\nbody\x00\n")
seed("maildir_header_scan_fuzzer", "part-headers",
     SCAN_BOUNDS + MIXED.encode("utf-8"))

# --- Maildir profile settings, vCards, folder names ---------------------------
seed("maildir_settings_fuzzer", "two-profiles",
     "# mail\n[Work]\ndefault = yes\nstore Work mail = /home/u/Maildir\n"
     "store Archive = /home/u/Archive\naddress book = /home/u/contacts.vcf\n\n[Home]\n"
     "store Home = /home/u/Home\n")
seed("maildir_settings_fuzzer", "broken", "[Open\nstore = \ndefault = maybe\n= x\n[]\n")
seed("vcard_fuzzer", "v3",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Example\r\nN:Example;Ann;;;\r\n"
     "EMAIL;TYPE=INTERNET,PREF:ann@example.org\r\nEMAIL:ann@home.org\r\nEND:VCARD\r\n")
seed("vcard_fuzzer", "v21-folded",
     "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8:M\xc3\xbcller;Jo\nEMAIL;PREF;INTERNET:\n jo@x.org\n"
     "END:VCARD\nBEGIN:VCARD\nFN:No address\nEND:VCARD\n")
seed("vcard_fuzzer", "v4", "BEGIN:VCARD\nVERSION:4.0\nFN:Bo\nEMAIL;PREF=1:bo@x.org\nEND:VCARD\n")
seed("maildir_folder_looks_fuzzer", "two",
     "orvane folder looks 2\n1700000000000000000 1700000001000000000 1700000100000000000 1699999999 42 40 \n"
     "1700000000000000000 0 1700000100000000000 1699999999 0 0 .Archive.2025\n")
seed("maildir_folder_looks_fuzzer", "broken", "orvane folder looks 2\n12 x 3 4 5 6 .A\n-1 2 3 4 5 6 .B\n1 2 3")
seed("maildir_folder_name_fuzzer", "plain", "Archive")
seed("maildir_folder_name_fuzzer", "utf7", "Entw&APw-rfe")
seed("maildir_folder_name_fuzzer", "ampersand", "Tom &- Jerry")
seed("maildir_folder_name_fuzzer", "broken", "&AOQ&Zm9v")

# --- HTML mail bodies -------------------------------------------------------
seed("html_text_fuzzer", "letter",
     "<html><head><title>T</title><style>p{color:red}</style></head><body>"
     "<p>Dear&nbsp;Bob,</p><p>caf&eacute; &#x263A; &#128512;<br>bye</p>"
     "<script>var a = '<p>';</script></body></html>")
seed("html_text_fuzzer", "table", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>")
seed("html_text_fuzzer", "pre", "<div>x</div><pre>  kept\r\n  as is</pre><ul><li>one<li>two</ul>")
seed("html_text_fuzzer", "broken", "<p>unclosed <b>bold &amp &#xD800; &unknown; <!-- c")

# --- the stand-in's XML-RPC requests --------------------------------------------


def call(method, *params):
    return ('<?xml version="1.0"?>\n<methodCall><methodName>%s</methodName><params>%s'
            "</params></methodCall>" % (method, "".join(
                "<param><value>%s</value></param>" % p for p in params)))


seed("standin_request_fuzzer", "echo", call("VovavArozi.echo", "<array><data><value><struct>"
     + member("testInt", "<i4>1330795086</i4>") + member("testBool", "<boolean>0</boolean>")
     + "</struct></value></data></array>"))
seed("standin_request_fuzzer", "noun", call("VovavArozi.addNoun", NOUN_STRUCT, "<boolean>1</boolean>"))
seed("standin_request_fuzzer", "scalars", call(
    "m", "plain text", "<string>a&amp;b</string>", "<int>-2147483648</int>", "<i8>9</i8>",
    "<double>-1.5e3</double>", "<nil/>", "<base64>AAE=</base64>",
    "<dateTime.iso8601>20261214T08:57:00</dateTime.iso8601>"))
seed("standin_request_head_fuzzer", "post", "POST /XMLRPC/RPC HTTP/1.1\r\nHost: 127.0.0.1:15153\r\n"
     "User-Agent: XMLRPClib\r\nContent-Type: text/xml\r\nOrvane-Secret: " + "0" * 64 + "\r\n"
     "Content-Length: 13\r\n\r\n<methodCall/>")
seed("standin_request_head_fuzzer", "get", "GET /outlook/servlet/outlook/troll HTTP/1.0\nHost: localhost\n"
     "Connection: keep-alive\n\n")
seed("standin_request_fuzzer", "no-params", "<methodCall><methodName>x</methodName></methodCall>")



def stored_text(tag, text):
    data = text.encode("utf-8")
    return tag + struct.pack(">i", len(data)) + data


# --- values as the stand-in's database keeps them: a tag byte, then the value ---
seed("standin_stored_value_fuzzer", "noun", b"m" + struct.pack(">i", 5)
     + stored_text(b"", "URL") + stored_text(b"s", "outlook:/0001")
     + stored_text(b"", "Size") + b"i" + struct.pack(">i", -7)
     + stored_text(b"", "Read") + b"t"
     + stored_text(b"", "Date") + stored_text(b"D", "20261214T08:57:00")
     + stored_text(b"", "List") + b"a" + struct.pack(">i", 2) + b"d" + struct.pack(">d", 1.5)
     + b"b" + struct.pack(">i", 2) + b"\0\xff")

# --- the mail agent's folder records, as a client sets them ---
seed("standin_folder_records_fuzzer", "two", "Inbox#Mailbox/Inbox#0002A1#3#20261214T09:00:00#true#0;"
     "A\\\\#B#Mailbox/A\\\\#B#0003#0#20261214T09:00:00#true#0")
seed("standin_folder_records_fuzzer", "empty", "\\")

# --- another process's environment block, as the stand-in's start and stop read it ---
seed("standin_environment_fuzzer", "home-and-data",
     b"HOME=/home/ann\0XDG_DATA_HOME=/home/ann/.data\0XDG_STATE_HOME=relative\0PATH=/usr/bin\0")
seed("standin_environment_fuzzer", "no-home", b"PATH=/bin\0NOHOME\0=x\0")

# --- the kernel's socket tables, as the stand-in reads them ------------------------
TCP_HEADER = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
seed("standin_socket_table_fuzzer", "tcp", TCP_HEADER
     + "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4711 1\n"
     + "   1: 0100007F:3B9F 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1000        0 4712 1\n"
     + "   2: 0100007F:1F90 0100007F:3B9F 01 00000000:00000000 00:00000000 00000000     0        0 4713 1\n")
seed("standin_socket_table_fuzzer", "tcp6", TCP_HEADER
     + "   0: 0000000000000000FFFF00000100007F:3B9F 0000000000000000FFFF00000100007F:1F90 01 "
       "00000000:00000000 00:00000000 00000000 65534        0 4714 1\n")

# --- the watcher's copy-data records -------------------------------------------
seed("watcher_records_fuzzer", "text", "C:\\plan.odt\0".encode("utf-16-le"))
seed("watcher_records_fuzzer", "item", struct.pack("<ii", 1, 43)
     + "00AB\0Subject\0Topic\0".encode("utf-16-le"))
seed("watcher_records_fuzzer", "editor", struct.pack("<ii", 5, -1) + b"\0\0")
seed("watcher_records_fuzzer", "file-open", struct.pack("<IIQ", 1, 4242, 134100000000000000)
     + "/home/ann/plan.pdf\0".encode("utf-16-le"))

# --- the window hooks' shared section ----------------------------------------
def section(fields, text="", tail=(0, 0)):
    units = text.encode("utf-16-le")[:518].ljust(520, b"\0")
    return struct.pack("<13I", *fields) + units + struct.pack("<ii", *tail)
seed("hook_section_fuzzer", "empty", section([0] * 13))
seed("hook_section_fuzzer", "tracked", section([0x7777, 0x10013, 0, 0x10014] + [0] * 9, "", (0, 1)))
seed("hook_section_fuzzer", "desktop", section([0x7777] + [0] * 8 + [0x10010, 0, 0x10011, 5],
                                               "Report", (1, 0)))
seed("hook_section_fuzzer", "unterminated", section([0x7777] + [0] * 12, "x" * 300, (1, 1)))

# --- a dialog's widgets on the accessibility bus ----------------------------------
# A flags byte (1 a name field, 2 a file list, 4 the field changes), then
# zero-ended UTF-8 texts: the name field's, then the selected rows'.
seed("dialog_widgets_fuzzer", "save", b"\x03report-final.txt\0notes.txt\0memo.txt")
seed("dialog_widgets_fuzzer", "open", b"\x06\0a.txt\0b.txt")
seed("dialog_widgets_fuzzer", "quoted", b'\x07"a.txt" "b.txt"\0\xff\xfe')
seed("dialog_widgets_fuzzer", "tab-page", "\x08\0Zoé Martin\0zoe".encode("utf-8"))
# First byte: bit 1 a page (else a folder), bit 2 still loading; then the
# folder's path or the page's address, and the names selected, each ended
# by a zero byte.
seed("shell_views_fuzzer", "folder", "\x00/home/zo\u00e9/Documents\0plan.txt".encode("utf-8"))
seed("shell_views_fuzzer", "two-selected", b"\x00/home/ann/Desktop\0a.txt\0b.txt")
seed("shell_views_fuzzer", "file-page", b"\x01file:///home/ann/notes.html\0")
seed("shell_views_fuzzer", "web-page", b"\x03http://127.0.0.1:8000/index.html/\0")

# --- a name field's changes on the accessibility bus ------------------------------
# Records of a tag byte, a 16-bit length and the bytes: 0 the text read, 1 a
# change (a kind byte: insert, delete, insert:system, another; the offset and
# length in characters; the text inserted).
def field_record(tag, payload):
    return struct.pack("<BH", tag, len(payload)) + payload
def field_change(kind, offset, length, text=""):
    return field_record(1, struct.pack("<Bii", kind, offset, length) + text.encode())
seed("field_text_fuzzer", "typed", field_record(0, b"report")
     + field_change(0, 6, 6, "-final") + field_change(2, 12, 4, ".txt"))
seed("field_text_fuzzer", "emptied", field_record(0, "Été.txt".encode())
     + field_change(1, 0, 7) + field_change(0, 0, 2, "é!"))
seed("field_text_fuzzer", "astray", field_record(0, b"abc") + field_change(1, 2, -5)
     + field_change(0, 99, 1, "x") + field_change(3, 0, 1, "y"))

# --- attachment announcements ---------------------------------------------------
def utf16z(text):
    return text.encode("utf-16-le") + b"\0\0"


def announcement(name, data):
    return bytes([len(name)]) + name.encode("utf-16-le") + data


seed("attachment_announcement_fuzzer", "crawler",
     announcement("report.doc", utf16z("00AB12") + utf16z("report.doc")))
seed("attachment_announcement_fuzzer", "addin",
     announcement("Plan.ODT", utf16z("00CD34") + utf16z("Plan.ODT") + b"\0"))
seed("attachment_announcement_fuzzer", "unterminated",
     announcement("notes", "0011".encode("utf-16-le")))

# --- desktop shortcuts ------------------------------------------------------------
seed("desktop_shortcut_fuzzer", "link",
     "[Desktop Entry]\nType=Link\nName=Plan\nURL=file:///home/user/plan%20b.odt\n")
seed("desktop_shortcut_fuzzer", "relative",
     "[Desktop Entry]\r\nType=Link\r\nURL=file://../up/../x\r\n")
seed("desktop_shortcut_fuzzer", "application",
     "[Desktop Entry]\nType=Application\nExec=editor %f\n[Other]\nType=Link\n")

# --- xdg-mime's answer for a type's default program ---------------------------------
seed("type_opener_answer_fuzzer", "program", "org.xfce.mousepad.desktop\n")
seed("type_opener_answer_fuzzer", "none", "\n")
seed("type_opener_answer_fuzzer", "spaced", " \t\r\nmousepad-mail.desktop;other.desktop\n\n")

# --- X window properties ------------------------------------------------------------
# First byte: the text type (mod 3) and, with 0x10, the 32-bit format.
seed("x11_properties_fuzzer", "utf8-title", b"\x00Bericht \xc3\xbc.odt - LibreOffice Writer")
seed("x11_properties_fuzzer", "latin1-title", b"\x01Caf\xe9\x00rest")
seed("x11_properties_fuzzer", "wm-class", b"\x01soffice\x00libreoffice-writer\x00")
seed("x11_properties_fuzzer", "cardinals", b"\x10" + struct.pack("<3I", 1, 2, 0x4000001))


# --- the desktop's recently-used list ---------------------------------------------
def xbel(*entries):
    head = ('<?xml version="1.0" encoding="UTF-8"?>\n<xbel version="1.0" '
            'xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks" '
            'xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">\n')
    body = "".join(
        '<bookmark href="%s" added="%s" modified="%s" visited="%s"><info>'
        '<metadata owner="http://freedesktop.org"><mime:mime-type type="text/plain"/>'
        '<bookmark:applications><bookmark:application name="gedit" exec="&apos;gedit %%u&apos;" '
        'modified="%s" count="1"/></bookmark:applications></metadata></info></bookmark>\n'
        % (uri, when, when, when, when) for uri, when in entries)
    return head + body + "</xbel>\n"


seed("recently_used_fuzzer", "two-files",
     xbel(("file:///home/user/Plan%20B.odt", "2026-12-14T10:00:00Z"),
          ("file:///home/user/raw%FF.txt", "2026-12-14T09:00:00.123456Z")))
seed("recently_used_fuzzer", "other-schemes",
     xbel(("https://example.org/a", "2026-12-14T10:00:00Z"),
          ("file://host/x", "2026-12-14T10:00:00Z")))
seed("recently_used_fuzzer", "no-dates",
     '<?xml version="1.0"?><xbel version="1.0"><bookmark href="file:///a"/></xbel>')

# --- a PDF's own title ---------------------------------------------------------
def one_page_pdf(title=None):
    pdf = ("%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
           "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
           "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>\nendobj\n")
    if title is None:
        return pdf + "trailer\n<< /Root 1 0 R >>\n%%EOF\n"
    return (pdf + "4 0 obj\n<< /Title " + title + " >>\nendobj\n"
            "trailer\n<< /Root 1 0 R /Info 4 0 R >>\n%%EOF\n")


seed("pdf_title_fuzzer", "plain-title", one_page_pdf("(Annual Budget \\(draft\\))"))
seed("pdf_title_fuzzer", "utf16-title", one_page_pdf("<FEFF00C9007400E9>"))
seed("pdf_title_fuzzer", "no-title", one_page_pdf())


# --- window titles and command lines ----------------------------------------------
# First byte: the program (application id + 1, mod 32), then the title.
seed("window_title_fuzzer", "gedit-folder", b"\x00Compte rendu \xc3\xa9t\xc3\xa9.txt (~/Documents) - gedit")
seed("window_title_fuzzer", "unsaved", b"\x00*Untitled Document 1 - gedit")
seed("window_title_fuzzer", "mousepad-path", b"\x00/tmp/orvane-attachment-Ab12Cd/message.eml - Mousepad")
seed("window_title_fuzzer", "bare", b"\x05Untitled1 - AbiWord")
seed("command_line_fuzzer", "relative", b"abiword\x00notes.txt\x00")
seed("command_line_fuzzer", "folders", b"gedit\x00--new-window\x00sub/notes.txt\x00../x\x00")
seed("command_line_fuzzer", "no-end", b"mousepad\x00\x00\x00sub/notes.txt")


for target, files in SEEDS.items():
    folder = HERE / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.glob("seed-*"):
        old.unlink()
    for name, data in files.items():
        (folder / ("seed-" + name)).write_bytes(data)
