"""Load on the shared fixture server: many calls in a row and several clients at
once, every answer checked. Other tests share this server, so nothing here
resets it and every noun URL is this run's own."""
import os
import threading
import unittest
import uuid

import standin_support as support

SEQUENTIAL_CALLS = 1000
CLIENTS = 8
CALLS_PER_CLIENT = 150


def exercise(url, tag, calls):
    """Runs `calls` calls of three kinds against the server; returns the problems seen."""
    v = support.proxy(url).VovavAroziRPCInterface
    echo = support.proxy(url).Echo
    problems = []
    for n in range(calls):
        noun = support.file_noun(f"/load/{tag}/{n}.txt")
        kind = n % 3
        if kind == 0:
            answer, expected = echo.echo({"testInt": n, "testBool": False}), [{"testInt": n, "testBool": False}]
        elif kind == 1:
            answer, expected = v.addNoun(noun, False), {"success": True}
        else:
            answer, expected = v.getNoun(support.file_noun(f"/load/{tag}/{n - 1}.txt")), \
                {"success": support.file_noun(f"/load/{tag}/{n - 1}.txt")}
        if answer != expected:
            problems.append((n, answer))
    return problems


class LoadTest(unittest.TestCase):
    def setUp(self):
        self.url = support.fixture_url()
        self.tag = f"{os.getpid()}-{uuid.uuid4().hex[:8]}"

    def test_a_thousand_sequential_calls(self):
        self.assertEqual(exercise(self.url, self.tag, SEQUENTIAL_CALLS), [])

    def test_concurrent_clients(self):
        results = [None] * CLIENTS

        def client(i):
            try:
                results[i] = exercise(self.url, f"{self.tag}-{i}", CALLS_PER_CLIENT)
            except Exception as e:  # reported below with the client's number
                results[i] = [("exception", repr(e))]

        threads = [threading.Thread(target=client, args=(i,)) for i in range(CLIENTS)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(timeout=120)
            self.assertFalse(t.is_alive(), "a client did not finish")
        self.assertEqual(results, [[]] * CLIENTS)


if __name__ == "__main__":
    unittest.main()
