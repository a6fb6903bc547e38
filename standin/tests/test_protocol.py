"""Drives the stand-in with Python's own XML-RPC client: every method's success
and fault shapes, the legend parts, task progress and signal catchers."""
import http.client
import os
import shutil
import socket
import struct
import subprocess
import sys
import threading
import unittest
import xmlrpc.client

import standin_support as support
from standin_support import FILE, GROUP, MAIL, PERSON, PROJECT, THROWER, file_noun, message, person

EMAIL_AGENT = "agent:outlook"
FILE_AGENT = "agent:files"
NOBODY = 65534
FAULT_MEMBERS = ["package", "id", "severity", "default_string", "parameter_list"]

server = None
start_log = None


def setUpModule():
    global server, start_log
    server = support.started("--test-control")
    start_log = server.server.StandIn.callLog()


def tearDownModule():
    server.close()


class StandInCase(unittest.TestCase):
    def setUp(self):
        self.s = server.server
        self.v = server.server.VovavAroziRPCInterface
        self.s.StandIn.reset()

    def ok(self, answer):
        self.assertEqual(list(answer), ["success"], answer)
        return answer["success"]

    def fault(self, answer, fault_id):
        self.assertEqual(list(answer), ["fault"], answer)
        fault = answer["fault"]
        self.assertEqual(list(fault), FAULT_MEMBERS)
        self.assertEqual(fault["package"], "com.vestrel.vovavarozi")
        self.assertEqual(fault["id"], fault_id)
        self.assertIsInstance(fault["severity"], int)
        self.assertIsInstance(fault["default_string"], str)
        self.assertIsInstance(fault["parameter_list"], dict)
        return fault

    def deliveries(self, method="FlarepostThrower.postMessage"):
        return [e["params"] for e in self.s.StandIn.callLog() if e["method"] == method]

    def raw(self, method, path, body=b"", headers=None, host=True, secret=True):
        """(status, body) of one request; with host=False the headers carry their own Host, or none."""
        connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=support.CALL_TIMEOUT)
        try:
            connection.putrequest(method, path, skip_host=not host, skip_accept_encoding=True)
            headers = headers or {"Content-Type": "text/xml"}
            if secret:
                headers = {**support.secret_headers(server.port, server.env), **headers}
            for name, value in headers.items():
                connection.putheader(name, value)
            if method == "POST":
                connection.putheader("Content-Length", str(len(body)))
            connection.endheaders(body if body else None)
            response = connection.getresponse()
            return response.status, response.read()
        finally:
            connection.close()


class TransportTest(StandInCase):
    def test_echo_answers_its_parameters_unwrapped(self):
        date = xmlrpc.client.DateTime("20020905T14:03:09")
        cases = [
            ({"testInt": 4711, "testBool": False},),
            ("text", 1, True, 0.25),
            ([1, [2, ["deep"]]], {"a": {"b": []}}),
            (date, xmlrpc.client.Binary(b"\x00\x01")),
            (),
        ]
        for params in cases:
            with self.subTest(params=params):
                self.assertEqual(self.s.Echo.echo(*params), list(params))

    def test_answers_are_written_in_these_exact_bytes(self):
        head = b'<?xml version="1.0" encoding="UTF-8"?><methodResponse><params><param><value><array><data>'
        tail = b"</data></array></value></param></params></methodResponse>"
        every = (b"<value><int>-7</int></value><value><boolean>1</boolean></value><value><boolean>0</boolean></value>"
                 b"<value><double>0.25</double></value><value><string></string></value>"
                 b"<value><dateTime.iso8601>20020905T14:03:09</dateTime.iso8601></value>"
                 b"<value><base64>AAE=</base64></value><value><array><data></data></array></value>"
                 b"<value><struct></struct></value><value><array><data><value><struct><member><name>a&amp;&lt;b"
                 b"</name><value><array><data><value><int>1</int></value></data></array></value></member>"
                 b"<member><name>\xc3\xa9</name><value><string>x</string></value></member></struct></value>"
                 b"</data></array></value>")
        text = "<&>\r\n\t \x7f\x80\xe9\xff\u0100\u07ff\u0800\u4e2d\ufffd\U0001f600\U0010fffd"
        in_text = (b"&lt;&amp;&gt;&#13;\n\t \x7f\xc2\x80\xc3\xa9\xc3\xbf\xc4\x80\xdf\xbf\xe0\xa0\x80"
                   b"\xe4\xb8\xad\xef\xbf\xbd\xf0\x9f\x98\x80\xf4\x8f\xbf\xbd")
        cases = [
            ("every kind of value", (-7, True, False, 0.25, "", xmlrpc.client.DateTime("20020905T14:03:09"),
                                     xmlrpc.client.Binary(b"\x00\x01"), [], {}, [{"a&<b": [1], "\xe9": "x"}]),
             every),
            ("escapes and characters of one to four bytes", (text,), b"<value><string>" + in_text + b"</string></value>"),
        ]
        # Texts past an answer's first chunk of 64 KiB, a character of two, three or four bytes
        # across the chunk's end at one of the offsets.
        for offset in range(4):
            for character in ("\xe9", "\u4e2d", "\U0001f600", "&"):
                long_text = "x" * offset + character * 40000
                escaped = long_text.replace("&", "&amp;").encode()
                cases.append((f"{character!a} from {offset}", (long_text,),
                              b"<value><string>" + escaped + b"</string></value>"))
        for name, params, values in cases:
            with self.subTest(name):
                # A carriage return sent as it is would arrive as a line feed.
                body = xmlrpc.client.dumps(params, "Echo.echo").replace("\r", "&#13;").encode()
                status, reply = self.raw("POST", "/XMLRPC/RPC", body)
                self.assertEqual(status, 200)
                self.assertEqual(reply, head + values + tail)

    def test_malformed_requests_get_an_xmlrpc_fault_and_the_server_goes_on(self):
        value = "<methodCall><methodName>Echo.echo</methodName><params><param><value>{}</value></param></params></methodCall>"
        def nested(levels):
            return "<array><data><value>" * levels + "1" + "</value></data></array>" * levels

        cases = {
            "not xml": b"hello",
            "wrong root": b"<methodResponse/>",
            "no method name": b"<methodCall><params/></methodCall>",
            "external entity": b'<?xml version="1.0"?><!DOCTYPE m [<!ENTITY x SYSTEM "file:///etc/passwd">]>'
                               b"<methodCall><methodName>Echo.echo</methodName><params><param><value>"
                               b"<string>&x;</string></value></param></params></methodCall>",
            "i8": value.format("<i8>5</i8>").encode(),
            "nil": value.format("<nil/>").encode(),
            "int out of range": value.format("<int>4294967296</int>").encode(),
            "bad boolean": value.format("<boolean>yes</boolean>").encode(),
            "bad date": value.format("<dateTime.iso8601>yesterday</dateTime.iso8601>").encode(),
            "nested one level too deep": value.format(nested(64)).encode(),
            "nested too deep": value.format(nested(100)).encode(),
            "nested far too deep": value.format(nested(50000)).encode(),
            "two types in a value": value.format("<int>1</int><int>2</int>").encode(),
        }
        for name, body in cases.items():
            with self.subTest(name):
                status, reply = self.raw("POST", "/XMLRPC/RPC", body)
                self.assertEqual(status, 200)
                with self.assertRaises(xmlrpc.client.Fault) as caught:
                    xmlrpc.client.loads(reply)
                self.assertEqual(caught.exception.faultCode, -32700)
                self.assertNotIn(b"root:", reply)
        self.assertEqual(self.s.Echo.echo(1), [1])

    def test_answers_carry_only_characters_xml_1_0_allows(self):
        # XML 1.1 lets a request name control characters that no XML 1.0 answer can carry back.
        cases = [
            ("control character in XML 1.1", '<?xml version="1.1"?>', "a&#1;b"),
            ("escape character in XML 1.1", '<?xml version="1.1"?>', "&#x1B;[31m"),
            ("control character in XML 1.0", '<?xml version="1.0"?>', "a&#1;b"),
            ("NUL in XML 1.0", "", "&#0;"),
        ]
        for name, declaration, text in cases:
            with self.subTest(name):
                body = (f"{declaration}<methodCall><methodName>Echo.echo</methodName><params><param><value>"
                        f"<string>{text}</string></value></param></params></methodCall>").encode()
                status, reply = self.raw("POST", "/XMLRPC/RPC", body)
                self.assertEqual(status, 200)
                self.assertFalse(any(b < 0x20 and b not in b"\t\n\r" for b in reply), reply)
                with self.assertRaises(xmlrpc.client.Fault) as caught:
                    xmlrpc.client.loads(reply)
                self.assertEqual(caught.exception.faultCode, -32700)
        # What XML 1.0 allows comes back as it went.
        text = "tab\tline\n \u00e9 \ud7ff \ue000 \ufffd \U0001f600 <&>"
        self.assertEqual(self.s.Echo.echo(text), [text])

    def test_the_deepest_value_a_call_may_hold_is_answered_back(self):
        deepest = 1
        for _ in range(63):
            deepest = [deepest]
        self.assertEqual(self.s.Echo.echo(deepest), [deepest])

    def test_an_answer_too_deep_to_write_becomes_a_fault_answer(self):
        deep = 1
        for _ in range(62):
            deep = [deep]
        self.ok(self.v.addNoun(message(1, Deep=deep), False))
        self.v.establishRelation(file_noun("/a"), message(1), "Revision")
        self.v.setActiveNoun(file_noun("/a"))
        self.fault(self.v.getFullLegendData(), "errAnswerNotWritable")
        self.assertEqual(self.s.Echo.echo(1), [1])

    def test_a_request_over_the_size_limit_gets_its_fault(self):
        # The client sends the whole body before it reads; the fault must reach it, not a reset.
        body = b"<methodCall>" + b" " * (4 * 1024 * 1024) + b"</methodCall>"
        status, reply = self.raw("POST", "/XMLRPC/RPC", body)
        self.assertEqual(status, 200)
        with self.assertRaisesRegex(xmlrpc.client.Fault, "larger than"):
            xmlrpc.client.loads(reply)
        self.assertEqual(self.s.Echo.echo(2), [2])

    def test_a_request_far_over_the_size_limit_is_refused_unread(self):
        connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=support.CALL_TIMEOUT)
        try:
            connection.putrequest("POST", "/XMLRPC/RPC")
            connection.putheader("Content-Type", "text/xml")
            connection.putheader(support.SECRET_HEADER, support.secret_for(server.port, server.env))
            connection.putheader("Content-Length", str(1 << 30))
            connection.endheaders()
            response = connection.getresponse()
            self.assertEqual(response.status, 200)
            with self.assertRaisesRegex(xmlrpc.client.Fault, "larger than"):
                xmlrpc.client.loads(response.read())
        finally:
            connection.close()
        self.assertEqual(self.s.Echo.echo(2), [2])

    def test_large_calls_at_once_leave_a_server_that_answers(self):
        # Each near the size limit, in the shapes whose values take the most memory for their
        # bytes; read and answered at once they would fill the launcher's heap many times over.
        def array(item, count):
            return [item(n) for n in range(count)]

        shapes = {
            # One character outside Latin-1 makes a Java string take two bytes a character.
            "one text": "x" * (3800 * 1024) + "\u20ac",
            "one-member structs": array(lambda n: {f"m{n % 1000}": str(n % 10)}, 48000),
            "short texts": array(lambda n: str(n % 1000), 210000),
            "small numbers": array(lambda n: n % 100, 140000),
        }
        for name, value in shapes.items():
            with self.subTest(name):
                # Python writes each value on a line of its own and texts without a type.
                body = xmlrpc.client.dumps((value,), "Echo.echo").encode().replace(b"\n", b"")
                body = body.replace(b"<string>", b"").replace(b"</string>", b"")
                self.assertLess(len(body), 4 << 20)
                replies = [None] * 4

                def call(index):
                    replies[index] = self.raw("POST", "/XMLRPC/RPC", body)

                threads = [threading.Thread(target=call, args=(i,)) for i in range(len(replies))]
                for thread in threads:
                    thread.start()
                for thread in threads:
                    thread.join(timeout=4 * support.CALL_TIMEOUT)
                for status, reply in replies:
                    self.assert_echoed_or_busy(status, reply, value)
                self.assertEqual(self.s.Echo.echo(4), [4])

    @unittest.skipUnless(os.environ.get("ORVANE_STANDIN_LAUNCHED"), "only the launcher keeps the runtime's output")
    def test_what_the_java_runtime_itself_writes_is_kept_beside_the_log(self):
        output = os.path.join(os.path.dirname(server.user.log_file), "standin.out")
        self.assertEqual(os.stat(output).st_mode & 0o777, 0o600)
        with open(output, encoding="utf-8", errors="replace") as f:
            text = f.read()
        # The runtime, not the server, says which options it took from the environment; the
        # server's own messages go to its log only.
        self.assertIn("Picked up JAVA_TOOL_OPTIONS", text)
        self.assertNotIn("orvane-standin: starting at", text)

    def test_a_large_call_behind_a_stalled_one_is_answered_not_reset(self):
        # The stalled call holds its room in the memory budget until its time is up. The call
        # behind it waits for room, and gets its answer or the busy fault while its own time lasts.
        text = "x" * (3800 * 1024)
        body = xmlrpc.client.dumps((text,), "Echo.echo").encode()
        with socket.create_connection(("127.0.0.1", server.port), timeout=support.CALL_TIMEOUT) as stalled:
            stalled.sendall(f"POST /XMLRPC/RPC HTTP/1.1\r\nHost: 127.0.0.1:{server.port}\r\n"
                            f"{support.SECRET_HEADER}: {support.secret_for(server.port, server.env)}\r\n"
                            f"Content-Type: text/xml\r\nContent-Length: {len(body)}\r\n\r\n".encode() + body[:4096])
            # Answered after the server took up the stalled call, so that one has its room.
            self.assertEqual(self.s.Echo.echo(1), [1])
            status, reply = self.raw("POST", "/XMLRPC/RPC", body)
        self.assert_echoed_or_busy(status, reply, text)
        self.assertEqual(self.s.Echo.echo(2), [2])

    def assert_echoed_or_busy(self, status, reply, text):
        self.assertEqual(status, 200)
        try:
            self.assertEqual(xmlrpc.client.loads(reply)[0], ([text],))
        except xmlrpc.client.Fault as fault:
            self.assertEqual(fault.faultCode, -32400, fault.faultString)

    def test_requests_a_web_page_could_send_are_refused(self):
        host = f"127.0.0.1:{server.port}"
        call = xmlrpc.client.dumps((message(7),), "VovavAroziRPCInterface.setActiveNoun").encode()
        cases = [
            ("form post", {"Host": host, "Content-Type": "text/plain"}, 415),
            ("no type", {"Host": host}, 415),
            ("script on another site", {"Host": host, "Content-Type": "text/xml", "Origin": "http://evil.example"},
             403),
            ("rebound host name", {"Host": f"evil.example:{server.port}", "Content-Type": "text/xml"}, 403),
            ("another port", {"Host": f"127.0.0.1:{server.port + 1}", "Content-Type": "text/xml"}, 403),
            ("no port", {"Host": "localhost", "Content-Type": "text/xml"}, 403),
            ("no host", {"Content-Type": "text/xml"}, 403),
        ]
        for name, headers, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.raw("POST", "/XMLRPC/RPC", call, headers, host=False)[0], expected)
        status, _ = self.raw("GET", "/outlook/servlet/outlook/troll", headers={"Host": "evil.example"}, host=False)
        self.assertEqual(status, 403)
        # An image or link on another site carries no Origin, but the browser names its site.
        own = f"http://127.0.0.1:{server.port}"
        for name, headers in [("image on another site", {"Sec-Fetch-Site": "cross-site"}),
                              ("page on a sibling site", {"Sec-Fetch-Site": "same-site"}),
                              ("page of another site", {"Referer": "http://evil.example/page.html"}),
                              ("page on another port", {"Referer": f"http://127.0.0.1:{server.port + 1}/"}),
                              ("page behind user info", {"Referer": f"http://evil@127.0.0.1:{server.port}/"}),
                              ("unreadable referer", {"Referer": "http://[x/"})]:
            with self.subTest(name):
                self.assertEqual(self.raw("GET", "/outlook/servlet/outlook/troll", headers=headers)[0], 403)
                self.assertEqual(self.raw("POST", "/XMLRPC/RPC", call, {"Content-Type": "text/xml", **headers})[0],
                                 403)
        self.assertEqual([e["method"] for e in self.s.StandIn.callLog()], [])
        for name, headers in [("typed by the user", {"Sec-Fetch-Site": "none"}),
                              ("own page", {"Sec-Fetch-Site": "same-origin", "Referer": own + "/x"}),
                              ("own page by name", {"Referer": f"http://localhost:{server.port}/"})]:
            with self.subTest(name):
                self.assertEqual(self.raw("GET", "/outlook/servlet/outlook/troll", headers=headers)[0], 200)

        for name, headers in [("localhost", {"Host": f"LocalHost:{server.port}", "Content-Type": "text/xml"}),
                              ("charset", {"Host": host, "Content-Type": "Text/XML; charset=utf-8"})]:
            with self.subTest(name):
                status, reply = self.raw("POST", "/XMLRPC/RPC", call, headers, host=False)
                self.assertEqual(status, 200)
                self.ok(xmlrpc.client.loads(reply)[0][0])

    def call_as_nobody(self, port, call, source_port=0):
        """What one call from a process of another user got: "closed" or "answered <status>"."""
        if os.geteuid() != 0 or shutil.which("setpriv") is None:
            self.skipTest("needs root and setpriv to call as another user")
        client = ("import http.client, sys\n"
                  "c = http.client.HTTPConnection('127.0.0.1', int(sys.argv[1]), timeout=20,\n"
                  "                               source_address=('127.0.0.1', int(sys.argv[2])))\n"
                  "try:\n"
                  "    c.request('POST', '/XMLRPC/RPC', sys.argv[3], {'Content-Type': 'text/xml'})\n"
                  "    print('answered', c.getresponse().status)\n"
                  "except (http.client.RemoteDisconnected, ConnectionError):\n"
                  "    print('closed')\n")
        result = subprocess.run(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                                 sys.executable, "-c", client, str(port), str(source_port), call],
                                capture_output=True, text=True, timeout=60, cwd="/")
        self.assertEqual(result.stderr, "")
        return result.stdout.strip()

    def test_another_users_connections_are_closed_unanswered_and_logged_once(self):
        call = xmlrpc.client.dumps((1,), "Echo.echo")
        with support.started() as other:
            for _ in range(2):
                self.assertEqual(self.call_as_nobody(other.port, call), "closed")
            self.assertEqual(other.server.Echo.echo(1), [1])
        self.assertEqual(other.stderr.count("refused a connection without this server's secret"), 1, other.stderr)

    def test_another_user_taking_the_addresses_of_a_checked_connection_is_refused(self):
        # A connection that is reset leaves its addresses free at once (no TIME_WAIT), and another
        # user may connect from the same port.
        call = xmlrpc.client.dumps((1,), "Echo.echo")
        with support.started() as other:
            own = http.client.HTTPConnection("127.0.0.1", other.port, timeout=support.CALL_TIMEOUT,
                                             source_address=("127.0.0.1", 0))
            for _ in range(3):
                own.request("POST", "/XMLRPC/RPC", call,
                            {"Content-Type": "text/xml", **support.secret_headers(other.port, other.env)})
                response = own.getresponse()
                self.assertEqual((response.status, xmlrpc.client.loads(response.read())[0][0]), (200, [1]))
            port = own.sock.getsockname()[1]
            own.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            own.close()
            self.assertEqual(self.call_as_nobody(other.port, call, source_port=port), "closed")
            self.assertEqual(other.server.Echo.echo(2), [2])
        self.assertEqual(other.stderr.count("refused a connection without this server's secret"), 1, other.stderr)

    def test_slow_senders_are_cut_off_and_others_served_meanwhile(self):
        slow = []
        try:
            for _ in range(24):
                s = socket.create_connection(("127.0.0.1", server.port), timeout=support.CALL_TIMEOUT)
                s.sendall(b"POST /XMLRPC/RPC HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-")
                slow.append(s)
            self.assertEqual(self.s.Echo.echo(3), [3])
            for s in slow:
                s.settimeout(60)
                while s.recv(4096):
                    pass
        finally:
            for s in slow:
                s.close()

    def test_paths_and_methods_outside_the_interface(self):
        self.assertEqual(self.raw("GET", "/XMLRPC/RPC")[0], 405)
        self.assertEqual(self.raw("POST", "/XMLRPC/RPC2", b"<x/>")[0], 404)
        self.assertEqual(self.raw("GET", "/")[0], 404)
        with self.assertRaises(xmlrpc.client.Fault) as caught:
            self.s.Other.method()
        self.assertEqual(caught.exception.faultCode, -32601)

    def test_answers_carry_their_length(self):
        # The client reads exactly Content-Length bytes and knows no chunked coding.
        connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=support.CALL_TIMEOUT)
        try:
            for path, body in [("/XMLRPC/RPC", xmlrpc.client.dumps((1,), "Echo.echo").encode()),
                               ("/XMLRPC/RPC", b"junk"), ("/outlook/servlet/outlook/troll", None)]:
                connection.request("POST" if body else "GET", path, body=body,
                                   headers={"Content-Type": "text/xml", **support.secret_headers(server.port, server.env)})
                response = connection.getresponse()
                data = response.read()
                self.assertIsNone(response.getheader("Transfer-Encoding"))
                self.assertEqual(int(response.getheader("Content-Length")), len(data))
                self.assertGreater(len(data), 0)
        finally:
            connection.close()

    def test_answers_never_use_i8_or_nil(self):
        self.v.setAgentProperty(EMAIL_AGENT, "Big", {":long": "9000000000"})
        self.v.setActiveNoun(message(1, **{"Size:long": "9000000000"}))
        self.v.setAgentTaskState(EMAIL_AGENT, "troll", 1)
        for method, params in [("getAgentProperty", [EMAIL_AGENT, "Big"]), ("getFullLegendData", []),
                               ("getStatus", []), ("getNoun", [message(1)])]:
            body = xmlrpc.client.dumps(tuple(params), "VovavAroziRPCInterface." + method).encode()
            reply = self.raw("POST", "/XMLRPC/RPC", body)[1]
            self.assertNotIn(b"<i8>", reply)
            self.assertNotIn(b"<nil", reply)
            self.assertNotIn(b"<ex:", reply)

    def test_the_ready_broadcast_is_sent_once_the_port_is_bound(self):
        broadcasts = [e for e in start_log if e["method"] == "Glintcall.signifyLegend"]
        self.assertEqual(broadcasts, [{"method": "Glintcall.signifyLegend", "params": [0, 0, 0, 0x1234, 0x4321],
                                       "result": 0}])


class FaultTest(StandInCase):
    # Each interface method with parameters of the wrong shape.
    BAD_CALLS = [
        ("registerPlugin", []), ("getAgentProperty", [EMAIL_AGENT]),
        ("setAgentProperty", [EMAIL_AGENT, "k"]), ("getPersistentAgentProperty", [1, "k"]),
        ("setPersistentAgentProperty", [EMAIL_AGENT, 2, "v"]), ("setActiveNoun", ["x"]),
        ("clearActiveNoun", []), ("doesNounExist", [[]]), ("getStatus", [1]),
        ("setAgentTaskState", [EMAIL_AGENT, "troll", "1"]), ("getEmailAgents", [1]),
        ("getFilesystemAgents", [1]), ("getNoun", [1]), ("getFullNoun", []),
        ("getNounProperty", [{}]), ("getPlugins", [1]), ("addNoun", [message(1), 1]),
        ("removeNoun", [1]), ("removeAllNouns", [1]), ("modifyNoun", [message(1), "x"]),
        ("moveNounToTrash", ["x"]), ("establishRelation", [message(1), message(2)]),
        ("addMailMessage", [message(1), {}, [], []]), ("openNoun", []), ("syncNoun", ["x"]),
        ("getFullLegendData", [1]), ("getMoreLegendData", []),
        ("registerSignalCatcher", [{"HWND": 1, "MessageID": 2}]), ("removeSignalCatcher", []),
        ("shutdownVovavArozi", ["now"]),
    ]

    def test_every_method_answers_a_wrongly_shaped_call_with_a_fault(self):
        for method, params in self.BAD_CALLS:
            with self.subTest(method):
                fault = self.fault(getattr(self.v, method)(*params), "errParameterCount"
                                   if fault_is_count(method, params) else "errBadParameter")
                self.assertIn("^", fault["default_string"])

    def test_unknown_interface_method(self):
        fault = self.fault(self.v.createMailTo([]), "errUnknownMethod")
        self.assertEqual(fault["parameter_list"], {"method": "VovavAroziRPCInterface.createMailTo"})

    def test_scripted_faults_answer_for_their_count_then_stop(self):
        scripted = {"package": "com.vestrel.outlook", "id": "failureLaunchingOutlook", "severity": 4,
                    "default_string": "Outlook did not start.", "parameter_list": {"n:long": "-5"},
                    "previous_error": {"package": "com.windows.os", "id": "5"}}
        self.s.StandIn.setFault("VovavAroziRPCInterface.setAgentProperty", scripted, 2)
        for _ in range(2):
            self.assertEqual(self.v.setAgentProperty(EMAIL_AGENT, "TrollProfile", "p"), {"fault": scripted})
        self.ok(self.v.setAgentProperty(EMAIL_AGENT, "TrollProfile", "p"))

    def test_scripted_fault_until_cleared_and_on_echo(self):
        self.s.StandIn.setFault("Echo.echo", {"package": "p", "id": "down", "default_string": "gone"})
        for _ in range(3):
            with self.assertRaisesRegex(xmlrpc.client.Fault, "gone"):
                self.s.Echo.echo(1)
        self.s.StandIn.setFault("Echo.echo", {})
        self.assertEqual(self.s.Echo.echo(1), [1])

    def test_a_scripted_fault_must_name_package_and_id(self):
        for bad in [{"id": "x"}, {"package": "p"}, {"package": "p", "id": 1},
                    {"package": "p", "id": "x", "severity": "high"}]:
            with self.subTest(bad=bad), self.assertRaises(xmlrpc.client.Fault):
                self.s.StandIn.setFault("Echo.echo", bad)


def fault_is_count(method, params):
    counts = {"registerPlugin": 1, "getAgentProperty": 2, "setAgentProperty": 3, "clearActiveNoun": 1,
              "getStatus": 0, "getEmailAgents": 0, "getFilesystemAgents": 0, "getFullNoun": 1,
              "getNounProperty": 2, "getPlugins": 0, "removeAllNouns": 0, "establishRelation": 3,
              "addMailMessage": 5, "openNoun": 1, "getFullLegendData": 0, "getMoreLegendData": 1,
              "registerSignalCatcher": 2, "removeSignalCatcher": 1}
    return method in counts and counts[method] != len(params)


class NounTest(StandInCase):
    def test_added_nouns_read_back_whole_and_by_property(self):
        noun = file_noun("/home/u/a.txt", **{"Size:long": "5000000000", "Creator": 7})
        self.ok(self.v.addNoun(noun, False))
        self.assertEqual(self.ok(self.v.getNoun({"URL": noun["URL"]})), noun)
        self.assertEqual(self.ok(self.v.getFullNoun({"URL": noun["URL"]})), noun)
        self.assertIs(self.ok(self.v.doesNounExist(noun)), True)
        self.assertIs(self.ok(self.v.doesNounExist(file_noun("/other"))), False)
        cases = {"Path": {"Path": "/home/u/a.txt"}, "Size": {"Size:long": "5000000000"},
                 "Creator": {"Creator": 7}, "Missing": {}}
        for key, expected in cases.items():
            with self.subTest(key):
                self.assertEqual(self.ok(self.v.getNounProperty(noun, key)), expected)

    def test_a_noun_without_type_is_answered_as_a_base_noun(self):
        self.v.addNoun({"URL": "file:///t", "Name": "t"}, False)
        self.v.modifyNoun("file:///t", {"URL": "file:///u"})
        self.assertEqual(self.ok(self.v.getNoun({"URL": "file:///u"})),
                         {"URL": "file:///u", "Name": "t", "Type": "com.vestrel.orvane.nouns.BaseNoun"})

    def test_force_update_decides_whether_known_members_change(self):
        self.v.addNoun(person("a@x", Online=False), False)
        self.v.addNoun(person("a@x", Online=True, Name="new"), False)
        self.assertEqual(self.ok(self.v.getNoun(person("a@x")))["Online"], False)
        self.v.addNoun(person("a@x", Online=True, Extra="e"), True)
        stored = self.ok(self.v.getNoun(person("a@x")))
        self.assertEqual((stored["Online"], stored["Extra"]), (True, "e"))

    def test_a_real_name_replaces_one_that_is_only_the_address_and_never_the_reverse(self):
        # (name stored first, name that comes next, whether the update is forced, name kept);
        # "p@x" stands for each case's own address.
        cases = [("p@x", "Pat Example", False, "Pat Example"),
                 ("Pat Example", "p@x", False, "Pat Example"),
                 ("Pat Example", " <P@X> ", True, "Pat Example"),
                 ("'p@x'", "Pat", False, "Pat"),
                 ("", "Pat", False, "Pat"),
                 (None, "p@x", False, "p@x"),
                 ("Pat Example", "Pat E.", False, "Pat Example"),
                 ("Pat Example", "Pat E.", True, "Pat E.")]
        for n, (first, then, force, kept) in enumerate(cases):
            with self.subTest(first=first, then=then, force=force):
                address = f"p{n}@x"

                def named(name):
                    noun = person(address)
                    del noun["Name"]
                    if name is not None:
                        noun["Name"] = name.replace("p@x", address).replace("P@X", address.upper())
                    return noun

                # As the crawler stores people: with a message, never forced; then as another client may.
                self.v.addMailMessage(message(0x900 + n), named(first), [], [], False)
                self.v.addMailMessage(message(0xA00 + n), {}, [named(then)], [], False)
                self.v.addNoun(named(then), force)
                expected = kept.replace("p@x", address)
                self.assertEqual(self.ok(self.v.getNoun(person(address)))["Name"], expected)
                typed = self.ok(self.v.setActiveNoun({"Type": PERSON, "Name": expected}))
                self.assertEqual(typed["URL"], person(address)["URL"])

    def test_unknown_and_urlless_nouns(self):
        self.fault(self.v.getNoun(file_noun("/none")), "errNounNotFound")
        self.fault(self.v.getNounProperty(file_noun("/none"), "Path"), "errNounNotFound")
        self.fault(self.v.openNoun(file_noun("/none")), "errNounNotFound")
        for method, params in [("addNoun", [{"Type": MAIL, "Name": "n"}, False]),
                               ("setActiveNoun", [{"Type": MAIL}]), ("getNoun", [{"URL": ""}]),
                               ("establishRelation", [message(1), {"Type": FILE}, "SaveSync"])]:
            with self.subTest(method):
                self.fault(getattr(self.v, method)(*params), "errNounWithoutUrl")

    def test_remove_trash_and_remove_all(self):
        for n in range(3):
            self.v.addNoun(message(n), False)
        self.ok(self.v.removeNoun(message(0)))
        self.ok(self.v.moveNounToTrash(message(1)))
        self.ok(self.v.moveNounToTrash(message(99)))
        self.assertEqual([self.ok(self.v.doesNounExist(message(n))) for n in range(3)], [False, False, True])
        self.ok(self.v.removeAllNouns())
        self.assertIs(self.ok(self.v.doesNounExist(message(2))), False)

    def test_modify_moves_a_noun_with_its_relations_and_active_state(self):
        old, new = file_noun("/d/old.txt"), file_noun("/d/new.txt")
        self.v.establishRelation(old, file_noun("/d/copy.pdf"), "Rendition")
        self.v.setActiveNoun(old)
        self.ok(self.v.modifyNoun(old["URL"], new))
        self.assertIs(self.ok(self.v.doesNounExist(old)), False)
        legend = self.ok(self.v.getFullLegendData())
        self.assertEqual(legend["ActiveNoun"]["URL"], new["URL"])
        self.assertEqual([f["URL"] for f in legend["Files"]], ["file:///d/copy.pdf"])

    def test_open_sync_and_plugins(self):
        self.v.addNoun(message(1), False)
        if os.environ.get("ORVANE_STANDIN_LAUNCHED"):
            # The mail agent's library without a mail profile: no e-mail agent runs to open it.
            self.fault(self.v.openNoun(message(1)), "errNoEmailAgent")
        else:
            # Scripted mail has no store to open from; the message is only looked up.
            self.ok(self.v.openNoun(message(1)))
        self.ok(self.v.syncNoun(["file:///a", "file:///b"]))
        self.ok(self.v.syncNoun([]))
        self.fault(self.v.syncNoun([1]), "errBadParameter")
        plugin = {"Type": "com.vestrel.orvane.nouns.Plugin;com.vestrel.orvane.nouns.BaseNoun",
                  "Name": "Mail", "Version": "1.0"}
        self.ok(self.v.registerPlugin(plugin))
        self.ok(self.v.registerPlugin(dict(plugin, Version="1.1")))
        self.assertEqual(self.ok(self.v.getPlugins()), [dict(plugin, Version="1.1")])
        self.fault(self.v.registerPlugin({"Type": "x"}), "errPluginWithoutName")
        opened = [e["params"] for e in self.s.StandIn.callLog() if e["method"].endswith(".openNoun")]
        self.assertEqual(opened, [[message(1)]])


class LegendTest(StandInCase):
    def legend_parts(self):
        parts = [self.ok(self.v.getFullLegendData())]
        while parts[-1]["HasMoreData"]:
            parts.append(self.ok(self.v.getMoreLegendData(parts[-1]["HasMoreData"])))
            self.assertLess(len(parts), 100)
        return parts

    def test_without_an_active_noun_the_legend_is_empty_and_complete(self):
        legend = self.ok(self.v.getFullLegendData())
        self.assertEqual(legend, {"Messages": [], "Files": [], "People": [], "PeopleSignalBar": 0.0,
                                  "MessageSignalBar": 0.0, "FileSignalBar": 0.0, "HasMoreData": ""})

    def test_set_active_noun_answers_the_stored_noun(self):
        self.v.addNoun(message(1, BeenRead=False, Digest="d"), False)
        active = self.ok(self.v.setActiveNoun(message(1, BeenRead=True, **{"tmp.IsNewMessage": True})))
        self.assertEqual(active, message(1, BeenRead=True, Digest="d", **{"tmp.IsNewMessage": True}))
        self.assertEqual(self.ok(self.v.getFullLegendData())["ActiveNoun"], active)

    def test_a_typed_name_makes_its_best_match_active(self):
        day = lambda d: xmlrpc.client.DateTime(f"202612{d:02}T08:00:00")
        stored = {
            "alice": person("alice@example.org", Name="Alice Example"),
            "alicia": person("alicia@example.org", Name="Alicia Other"),
            "old report": message(1, Name="Quarterly report", Date=day(1)),
            "new report": message(2, Name="Quarterly report", Date=day(9)),
            "reports": message(3, Name="Quarterly reports due", Date=day(12)),
            "plan": file_noun("/home/u/plan.odt", LastModified=day(3)),
            "plan copy": file_noun("/home/u/old/plan.odt", LastModified=day(2)),
        }
        for noun in stored.values():
            self.v.addNoun(noun, False)
        # (typed, kind of the typed noun, what becomes active)
        cases = [("Alice Example", PERSON, "alice"), ("ALICE@example.org", MAIL, "alice"),
                 ("alic", FILE, "alicia"), ("  quarterly REPORT ", MAIL, "new report"),
                 ("Quarterly rep", PERSON, "reports"), ("plan.odt", FILE, "plan"), ("plan", FILE, "plan")]
        for typed, kind, expected in cases:
            with self.subTest(typed):
                active = self.ok(self.v.setActiveNoun({"Type": kind, "Name": typed}))
                self.assertEqual(active, stored[expected])
                self.assertEqual(self.ok(self.v.getFullLegendData())["ActiveNoun"], stored[expected])
        for typed in ["Bob", "report"]:
            with self.subTest(typed=typed):
                before = self.ok(self.v.getFullLegendData())["ActiveNoun"]
                fault = self.fault(self.v.setActiveNoun({"Type": MAIL, "Name": typed}), "errNoNounNamed")
                self.assertEqual(fault["parameter_list"], {"name": typed})
                self.assertEqual(self.ok(self.v.getFullLegendData())["ActiveNoun"], before)
        # An empty name (Enter on an empty box) is an item nothing is known of: no stored item stays active.
        for typed in ["", "  "]:
            with self.subTest(typed=typed):
                self.ok(self.v.setActiveNoun(stored["alice"]))
                nameless = {"Type": PERSON, "Name": typed}
                self.assertEqual(self.ok(self.v.setActiveNoun(nameless)), nameless)
                self.assertNotIn("ActiveNoun", self.ok(self.v.getFullLegendData()))

    def test_a_name_never_stands_for_the_item_last_opened_by_it(self):
        # The window of an opened item's copy names the item by its URL: a name alone is a file's
        # that tells no path, and is matched as any name is, whatever was opened before.
        if os.environ.get("ORVANE_STANDIN_LAUNCHED"):
            self.skipTest("opening needs the scripted mail, which only looks items up")
        day = lambda d: xmlrpc.client.DateTime(f"202612{d:02}T08:00:00")
        name = "Protokoll Sitzung.txt"

        def attachment(n, **extra):
            return {"Type": FILE, "URL": f"outlook_file:/{n:04X}/{name}", "Name": name, **extra}
        older, newer = attachment(1, LastModified=day(1)), attachment(2, LastModified=day(9))
        subject = message(3, Name=name)
        for noun in (older, newer, subject, file_noun("/home/u/" + name + ".bak")):
            self.v.addNoun(noun, False)
        # (opened before, the name the window shows, what becomes active)
        cases = [(None, name, subject), (older, name, subject), (newer, name.upper(), subject),
                 (older, "Protokoll", subject), (subject, name, subject)]
        for opened, shown, expected in cases:
            with self.subTest(opened=opened and opened["URL"], shown=shown):
                if opened is not None:
                    self.ok(self.v.openNoun(opened))
                active = self.ok(self.v.setActiveNoun({"Type": FILE, "Name": shown}))
                self.assertEqual(active, expected)

    def test_related_nouns_are_listed_by_kind_with_levels(self):
        me = person("me@x")
        self.v.addMailMessage(message(1), me, [person("you@x"), {"Type": GROUP, "URL": "mailto:g@x"}],
                              [file_noun("/a.doc")], False)
        self.v.establishRelation(file_noun("/b.doc"), me, "Revision")
        self.v.establishRelation(me, {"Type": PROJECT, "URL": "file:///p.ovn"}, "Revision")
        self.v.setActiveNoun(me)
        legend = self.ok(self.v.getFullLegendData())
        self.assertEqual(legend["ActiveNoun"]["URL"], "mailto:me@x")
        self.assertEqual([m["URL"] for m in legend["Messages"]], ["outlook:/0001"])
        self.assertEqual([f["URL"] for f in legend["Files"]], ["file:///b.doc"])
        self.assertEqual(legend["People"], [])
        self.assertEqual((legend["MessageSignalBar"], legend["FileSignalBar"], legend["PeopleSignalBar"]),
                         (0.1, 0.1, 0.0))
        self.v.setActiveNoun(message(1))
        legend = self.ok(self.v.getFullLegendData())
        self.assertEqual([p["URL"] for p in legend["People"]], ["mailto:me@x", "mailto:you@x", "mailto:g@x"])
        self.assertEqual([f["URL"] for f in legend["Files"]], ["file:///a.doc"])
        for key in ("PeopleSignalBar", "MessageSignalBar", "FileSignalBar"):
            self.assertIsInstance(legend[key], float)

    def test_a_message_whose_relations_cannot_all_be_made_is_not_stored(self):
        cases = (([person("you@x"), {"Name": "You"}], [], "errNounWithoutUrl"),
                 ([person("you@x")], ["a.doc"], "errBadParameter"))
        for recipients, attachments, fault_id in cases:
            with self.subTest(fault_id):
                self.fault(self.v.addMailMessage(message(1), person("me@x"), recipients, attachments, False),
                           fault_id)
                self.assertIs(self.ok(self.v.doesNounExist(message(1))), False)
                self.assertIs(self.ok(self.v.doesNounExist(person("you@x"))), False)

    def test_each_row_says_how_it_is_related_to_the_active_noun(self):
        me, you = person("me@x"), person("you@x")
        self.v.addMailMessage(message(1), me, [you], [file_noun("/a.doc")], False)
        old, new, pdf = file_noun("/plan.txt"), file_noun("/plan-2.txt"), file_noun("/plan.pdf")
        self.v.establishRelation(old, new, "Revision")
        self.v.establishRelation(old, pdf, "Rendition")
        self.v.establishRelation(pdf, old, "SaveSync")

        def how(active, legend):
            self.v.setActiveNoun(active)
            return {row["URL"]: row["HowRelated.tmp"] for row in self.ok(self.v.getFullLegendData())[legend]}

        self.assertEqual(how(message(1), "Files"), {"file:///a.doc": "attachment of"})
        self.assertEqual(how(message(1), "People"), {"mailto:me@x": "sender of", "mailto:you@x": "recipient of"})
        self.assertEqual(how(me, "Messages"), {"outlook:/0001": "has sender"})
        self.assertEqual(how(old, "Files"), {"file:///plan-2.txt": "revision of",
                                             "file:///plan.pdf": "rendition of; has save sync"})
        self.assertEqual(how(new, "Files"), {"file:///plan.txt": "has revision"})

    def test_a_long_legend_comes_in_parts_with_the_level_in_the_first(self):
        self.s.StandIn.reset({"LegendPartSize": 4})
        active = file_noun("/active")
        for n in range(11):
            self.v.establishRelation(active, message(n), "Revision")
        for n in range(3):
            self.v.establishRelation(person(f"p{n}@x"), active, "Revision")
        self.v.setActiveNoun(active)
        parts = self.legend_parts()
        self.assertEqual([len(p["Messages"]) for p in parts], [4, 4, 3])
        self.assertEqual([len(p["People"]) for p in parts], [3, 0, 0])
        self.assertEqual([p["MessageSignalBar"] for p in parts], [1.0, 0.0, 0.0])
        self.assertEqual([p["PeopleSignalBar"] for p in parts], [0.3, 0.0, 0.0])
        self.assertTrue(all(p["ActiveNoun"]["URL"] == active["URL"] for p in parts))
        self.assertEqual(parts[-1]["HasMoreData"], "")
        urls = [m["URL"] for p in parts for m in p["Messages"]]
        self.assertEqual(urls, [message(n)["URL"] for n in range(11)])

    def test_unseeded_parts_grow_and_keep_the_order(self):
        self.s.StandIn.reset({})
        active = file_noun("/grow")
        for n in range(700):
            self.v.establishRelation(active, message(n), "Revision")
        self.v.setActiveNoun(active)
        parts = self.legend_parts()
        self.assertEqual([len(p["Messages"]) for p in parts], [25, 50, 100, 200, 250, 75])
        self.assertEqual([m["URL"] for p in parts for m in p["Messages"]], [message(n)["URL"] for n in range(700)])

    def test_nouns_related_after_the_head_come_later_with_the_level_they_add(self):
        # The first part reads the active noun's first 1,024 relations only.
        self.s.StandIn.reset({"LegendPartSize": 300})
        active = person("many@x")
        for n in range(1030):
            self.v.establishRelation(message(n), active, "Sender")
        # Related again after the head: it stays where its first relation put it.
        self.v.establishRelation(active, message(5), "Reply")
        for n in range(3):
            self.v.establishRelation(active, file_noun(f"/late{n}"), "Attachment")
        self.v.setActiveNoun(active)
        parts = [self.ok(self.v.getFullLegendData())]
        # Renamed before the rest is read: the fetch goes on with the same noun.
        self.ok(self.v.modifyNoun(active["URL"], person("renamed@x")))
        while parts[-1]["HasMoreData"]:
            parts.append(self.ok(self.v.getMoreLegendData(parts[-1]["HasMoreData"])))
        # The relations after the head are read only once the head's nouns are handed out.
        self.assertEqual([len(p["Messages"]) for p in parts], [300, 300, 300, 130])
        self.assertEqual([len(p["Files"]) for p in parts], [0, 0, 0, 3])
        self.assertEqual([p["MessageSignalBar"] for p in parts], [1.0, 0.0, 0.0, 0.0])
        self.assertEqual([p["FileSignalBar"] for p in parts], [0.0, 0.0, 0.0, 0.3])
        self.assertEqual([m["URL"] for p in parts for m in p["Messages"]], [message(n)["URL"] for n in range(1030)])
        self.assertEqual(parts[0]["Messages"][5]["HowRelated.tmp"], "has sender; reply of")
        self.assertEqual([f["URL"] for p in parts for f in p["Files"]], [file_noun(f"/late{n}")["URL"] for n in range(3)])

    def test_a_fetch_keeps_its_nouns_when_the_active_noun_changes(self):
        self.s.StandIn.reset({"LegendPartSize": 1})
        for n in range(2):
            self.v.establishRelation(file_noun("/a"), message(n), "Revision")
        self.v.setActiveNoun(file_noun("/a"))
        first = self.ok(self.v.getFullLegendData())
        self.v.setActiveNoun(file_noun("/b"))
        second = self.ok(self.v.getMoreLegendData(first["HasMoreData"]))
        self.assertEqual(second["ActiveNoun"]["URL"], "file:///a")
        self.assertEqual([m["URL"] for m in second["Messages"]], [message(1)["URL"]])

    def test_parts_keep_the_order_of_the_relations_and_a_part_may_be_asked_again(self):
        self.s.StandIn.reset({"LegendPartSize": 3})
        for n in range(10):
            self.v.addNoun(message(n), False)
        # Related in an order unlike the order in which the nouns were stored.
        order = [7, 2, 9, 0, 5, 3, 8, 1, 6, 4]
        for n in order:
            self.v.establishRelation(file_noun("/a"), message(n), "Revision")
        self.v.setActiveNoun(file_noun("/a"))
        first = self.ok(self.v.getFullLegendData())
        second = self.ok(self.v.getMoreLegendData(first["HasMoreData"]))
        third = self.ok(self.v.getMoreLegendData(second["HasMoreData"]))
        # Asked again, also after a later part, a part is the same.
        self.assertEqual(self.ok(self.v.getMoreLegendData(first["HasMoreData"])), second)
        self.assertEqual(self.ok(self.v.getMoreLegendData(second["HasMoreData"])), third)
        parts = [first, second, third]
        while parts[-1]["HasMoreData"]:
            parts.append(self.ok(self.v.getMoreLegendData(parts[-1]["HasMoreData"])))
        self.assertEqual([m["URL"] for p in parts for m in p["Messages"]], [message(n)["URL"] for n in order])

    def test_only_the_newest_unfinished_fetches_are_kept(self):
        self.s.StandIn.reset({"LegendPartSize": 1})
        for n in range(2):
            self.v.establishRelation(file_noun("/a"), message(n), "Revision")
        self.v.setActiveNoun(file_noun("/a"))
        requests = [self.ok(self.v.getFullLegendData())["HasMoreData"] for _ in range(40)]
        self.fault(self.v.getMoreLegendData(requests[0]), "errUnknownLegendRequest")
        newest = self.ok(self.v.getMoreLegendData(requests[-1]))
        self.assertEqual([m["URL"] for m in newest["Messages"]], [message(1)["URL"]])

    def test_unknown_or_used_up_requests_are_faults(self):
        self.s.StandIn.reset({"LegendPartSize": 1})
        for n in range(2):
            self.v.establishRelation(file_noun("/a"), message(n), "Revision")
        self.v.setActiveNoun(file_noun("/a"))
        request = self.ok(self.v.getFullLegendData())["HasMoreData"]
        self.ok(self.v.getMoreLegendData(request))
        for bad in [request, "", "legend-part:1", "legend-part:x:1", "legend-part:999:1", "other"]:
            with self.subTest(bad=bad):
                self.fault(self.v.getMoreLegendData(bad), "errUnknownLegendRequest")


class SignalTest(StandInCase):
    def register(self, struct, thrower=THROWER):
        return self.v.registerSignalCatcher(thrower, struct)

    def test_catchers_get_kind_1_when_the_active_noun_changes(self):
        first = self.ok(self.register({"HWND": 0x1234501, "MessageID": 1026}))
        self.assertEqual(first["HWND"], 0x1234501)
        self.assertIn("CatcherId", first)
        self.ok(self.register({"HWND:long": "4000000000", "MessageID": 1026}))
        self.v.setActiveNoun(message(1))
        self.v.setActiveNoun(message(1))
        self.v.clearActiveNoun(message(2))
        self.v.clearActiveNoun(message(1))
        self.v.setActiveNoun(file_noun("/x"))
        self.v.removeNoun(file_noun("/x"))
        expected = [[0x1234501, 1026, 1], [4000000000 - 2**32, 1026, 1]] * 4
        self.assertEqual(self.deliveries(), expected)

    def test_a_removed_catcher_gets_nothing_more(self):
        catcher = self.ok(self.register({"HWND": 5, "MessageID": 1026}))
        self.ok(self.v.removeSignalCatcher(catcher))
        self.v.setActiveNoun(message(1))
        self.assertEqual(self.deliveries(), [])
        self.fault(self.v.removeSignalCatcher(catcher), "errUnknownCatcher")

    def test_signals_raised_before_a_catcher_is_removed_still_reach_its_window(self):
        # A window replacing its connection removes its catcher right after an item became
        # active; the posts its catcher's thread had not yet made are made all the same.
        catcher = self.ok(self.register({"HWND": 5, "MessageID": 1026}))
        self.assertIs(self.s.StandIn.holdDeliveries(5, True), True)
        try:
            self.ok(self.v.setActiveNoun(message(1)))
            self.ok(self.v.setActiveNoun(message(2)))
            self.ok(self.v.removeSignalCatcher(catcher))
        finally:
            self.s.StandIn.holdDeliveries(5, False)
        self.v.setActiveNoun(message(3))
        log = [(e["params"], e["result"]) for e in self.s.StandIn.callLog()
               if e["method"] == "FlarepostThrower.postMessage"]
        self.assertEqual(log, [([5, 1026, 1], 1)] * 2)

    def test_catchers_that_cannot_be_reached(self):
        cases = [(THROWER, {"MessageID": 1026}, "errBadParameter"),
                 (THROWER, {"HWND": "5", "MessageID": 1026}, "errBadParameter"),
                 (THROWER, {"HWND:long": "99999999999", "MessageID": 1026}, "errBadParameter"),
                 ("com.example.Other", {"HWND": 5, "MessageID": 1026}, "errUnknownThrower")]
        for thrower, struct, fault_id in cases:
            with self.subTest(struct=struct, thrower=thrower):
                self.fault(self.register(struct, thrower), fault_id)

    def test_a_slow_catcher_holds_up_neither_the_call_nor_the_other_catchers(self):
        self.register({"HWND": 5, "MessageID": 1026})
        self.register({"HWND": 6, "MessageID": 1026})
        self.assertIs(self.s.StandIn.holdDeliveries(5, True), True)
        try:
            # Answered while the post to window 5 still waits.
            self.ok(self.v.setActiveNoun(message(1)))
            self.ok(self.v.setActiveNoun(message(2)))
        finally:
            self.s.StandIn.holdDeliveries(5, False)
        log = [(e["params"], e["result"]) for e in self.s.StandIn.callLog()
               if e["method"] == "FlarepostThrower.postMessage"]
        self.assertEqual(log, [([5, 1026, 1], 1), ([6, 1026, 1], 1)] * 2)

    def test_emit_signal_posts_any_kind(self):
        self.register({"HWND": 9, "MessageID": 1026})
        self.assertEqual(self.s.StandIn.emitSignal(3), 1)
        self.assertEqual(self.deliveries(), [[9, 1026, 3]])


class AgentTest(StandInCase):
    def test_the_seeded_agents(self):
        self.assertEqual(self.ok(self.v.getEmailAgents()), [EMAIL_AGENT])
        self.assertEqual(self.ok(self.v.getFilesystemAgents()), [FILE_AGENT])
        top = self.ok(self.v.getAgentProperty(EMAIL_AGENT, "FoldersOf:"))["FoldersOf:"]
        children = self.ok(self.v.getAgentProperty(EMAIL_AGENT, "FoldersOf:" + top))
        self.assertEqual([r.split("#")[0] for r in children["FoldersOf:" + top].split(";")],
                         ["Inbox", "Sent Items"])
        self.assertEqual(self.ok(self.v.getAgentProperty(EMAIL_AGENT, "TrollComplete")), {"TrollComplete": False})

    def test_properties_round_trip_in_their_wire_form(self):
        date = xmlrpc.client.DateTime("20261214T08:00:00")
        cases = [("s", "text", {"s": "text"}), ("b", True, {"b": True}), ("d", 0.5, {"d": 0.5}),
                 ("t", date, {"t": date}), ("big", {":long": "-9000000000"}, {"big:long": "-9000000000"})]
        for key, value, expected in cases:
            with self.subTest(key):
                self.ok(self.v.setAgentProperty(EMAIL_AGENT, key, value))
                self.assertEqual(self.ok(self.v.getAgentProperty(EMAIL_AGENT, key)), expected)
        self.ok(self.v.setAgentProperty(EMAIL_AGENT, "big", "small now"))
        self.assertEqual(self.ok(self.v.getAgentProperty(EMAIL_AGENT, "big")), {"big": "small now"})
        self.assertEqual(self.ok(self.v.getAgentProperty(EMAIL_AGENT, "never set")), {})

    def test_persistent_properties_are_kept_apart(self):
        self.ok(self.v.setPersistentAgentProperty(FILE_AGENT, "k", "persistent"))
        self.ok(self.v.setAgentProperty(FILE_AGENT, "k", "plain"))
        self.assertEqual(self.ok(self.v.getPersistentAgentProperty(FILE_AGENT, "k")), {"k": "persistent"})
        self.assertEqual(self.ok(self.v.getAgentProperty(FILE_AGENT, "k")), {"k": "plain"})

    def test_agent_faults(self):
        self.fault(self.v.getAgentProperty("agent:none", "k"), "errUnknownAgent")
        self.fault(self.v.setAgentTaskState("agent:none", "troll", 1), "errUnknownAgent")
        self.fault(self.v.setAgentTaskState(EMAIL_AGENT, "troll", 7), "errBadTaskState")
        for value in [{":long": "12x"}, {"a": 1}, {":long": "1", "b": 2}]:
            with self.subTest(value=value):
                self.fault(self.v.setAgentProperty(EMAIL_AGENT, "k", value), "errBadParameter")

    def test_a_started_troll_advances_once_per_poll_then_completes(self):
        self.s.StandIn.reset({"TaskSteps": 3})
        self.assertEqual(self.ok(self.v.getStatus()), [])
        self.ok(self.v.setAgentTaskState(EMAIL_AGENT, "troll", 1))
        self.ok(self.v.setAgentTaskState(FILE_AGENT, "troll", 1))
        seen = []
        file_actions = set()
        while True:
            status = self.ok(self.v.getStatus())
            if not status:
                break
            seen.append([(s["AgentUrl"], s["CurItemCount"], s["MaxItemCount"]) for s in status])
            file_actions.update(s["ItemLabel"] + s["ItemName"] for s in status if s["AgentUrl"] == FILE_AGENT)
            self.assertLess(len(seen), 10)
        # The file agent's real gathering may stay listed for polls after the mail task has left.
        mail = [rows for rows in ([row for row in poll if row[0] == EMAIL_AGENT] for poll in seen) if rows]
        files = [row for poll in seen for row in poll if row[0] == FILE_AGENT]
        self.assertEqual(mail, [[(EMAIL_AGENT, n, 3)] for n in (1, 2, 3)])
        if os.environ.get("ORVANE_STANDIN_LAUNCHED"):
            # The file agent's library gathers the recent files, of which this desktop has none.
            self.assertTrue(all(row == (FILE_AGENT, 0, 0) for row in files), files)
            # What the gathering page shows as the current action names what is being done.
            self.assertLessEqual(file_actions, {"Starting...", "Listing the recent files"})
        else:
            self.assertEqual(files, [(FILE_AGENT, n, 3) for n in (1, 2, 3)])
        for agent in (EMAIL_AGENT, FILE_AGENT):
            self.assertEqual(self.ok(self.v.getAgentProperty(agent, "TrollComplete")), {"TrollComplete": True})

    def test_task_status_fields(self):
        self.v.setAgentTaskState(EMAIL_AGENT, "troll", 1)
        status = self.ok(self.v.getStatus())[0]
        self.assertEqual(list(status), ["AgentUrl", "TaskId", "TaskName", "MaxItemCount", "CurItemCount",
                                        "TimeRemaining", "ElapsedTime", "ItemLabel", "ItemName", "Cancelable",
                                        "StartTime"])
        self.assertEqual((status["TaskId"], status["Cancelable"]), ("troll", True))
        self.assertIsInstance(status["StartTime"], xmlrpc.client.DateTime)
        for key in ("MaxItemCount", "CurItemCount", "TimeRemaining", "ElapsedTime"):
            self.assertIsInstance(status[key], int)

    def test_a_stopped_troll_leaves_the_list_without_completing(self):
        self.v.setAgentTaskState(EMAIL_AGENT, "troll", 1)
        self.v.getStatus()
        self.ok(self.v.setAgentTaskState(EMAIL_AGENT, "troll", 2))
        self.assertEqual(self.ok(self.v.getStatus()), [])
        self.assertEqual(self.ok(self.v.getAgentProperty(EMAIL_AGENT, "TrollComplete")), {"TrollComplete": False})

    def test_a_failed_task_reports_its_error_and_stays(self):
        self.v.setAgentTaskState(EMAIL_AGENT, "troll", 1)
        self.v.getStatus()
        self.s.StandIn.setTaskError(EMAIL_AGENT, "troll", {"package": "com.vestrel.outlook", "id": "diskFull",
                                                           "severity": 4, "default_string": "Disk full"})
        for _ in range(2):
            status = self.ok(self.v.getStatus())[0]
            self.assertEqual((status["CurItemCount"], status["ErrorId"], status["ErrorPackage"],
                              status["ErrorSeverity"], status["ErrorMessage"]),
                             (1, "diskFull", "com.vestrel.outlook", 4, "Disk full"))
        with self.assertRaises(xmlrpc.client.Fault):
            self.s.StandIn.setTaskError(EMAIL_AGENT, "other", {"package": "p", "id": "i"})

    def test_the_crawl_url_starts_the_email_troll(self):
        status, body = self.raw("GET", "/outlook/servlet/outlook/troll")
        self.assertEqual(status, 200)
        self.assertEqual([(s["AgentUrl"], s["TaskId"]) for s in self.ok(self.v.getStatus())],
                         [(EMAIL_AGENT, "troll")])

    def test_a_seed_replaces_the_agents(self):
        self.s.StandIn.reset({"Agents": []})
        self.assertEqual(self.ok(self.v.getEmailAgents()), [])
        self.s.StandIn.reset({"Agents": [{"URL": "agent:m2", "Kind": "email",
                                          "Properties": {"TrollComplete": True, "n": {":long": "7"}}}]})
        self.assertEqual(self.ok(self.v.getEmailAgents()), ["agent:m2"])
        self.assertEqual(self.ok(self.v.getAgentProperty("agent:m2", "n")), {"n:long": "7"})
        for bad in [{"Agents": [{"URL": "x", "Kind": "email"}]}, {"Agents": [{"URL": "agent:a", "Kind": "fax"}]},
                    {"LegendPartSize": 0}, {"Agents": "none"}]:
            with self.subTest(bad=bad), self.assertRaises(xmlrpc.client.Fault):
                self.s.StandIn.reset(bad)


if __name__ == "__main__":
    unittest.main()
