#!/usr/bin/env python3
"""Python's ElementTree on the same 10,000 nouns as noun_xml_bench, and the
ratio of the benchmark to it, measured in one run.

    python3 client/xml/bench/noun_xml_elementtree.py build/default/client/xml/noun_xml_bench

Python writes the nouns with ElementTree (tree built, then serialised) and
reads them back (parsed, then every property turned into its typed value),
as the program's reader and writer do. Without the benchmark's path only
Python's figures are printed."""

import json
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

NOUNS = 10000
BASE = "com.vestrel.orvane.nouns.BaseNoun"


def make_noun(i):
    """The type chain and the (key, element, text) properties of noun i, as
    the benchmark's makeNoun builds it."""
    n = str(i)
    kind = i % 3
    if kind == 0:
        return ("com.vestrel.orvane.nouns.MailMessage;" + BASE, [
            ("Name", "str", "Quarterly report & budget " + n),
            ("URL", "str", "outlook:/00000000A1B2C3D4E5F6" + n),
            ("Sender", "str", "ann.smith@example.com"),
            ("Topic", "str", "Quarterly report"),
            ("Size", "int", str(40000 + i)),
            ("Date", "date", "20020905T14:03:%02d" % (i % 60)),
            ("BeenRead", "bool", "true" if i % 2 == 0 else "false"),
        ])
    if kind == 1:
        return ("com.vestrel.orvane.nouns.FileInstance;" + BASE, [
            ("Name", "str", "report-" + n + ".doc"),
            ("Path", "str", "/home/ann/Documents/report-" + n + ".doc"),
            ("URL", "str", "file:///home/ann/Documents/report-" + n + ".doc"),
            ("Size", "int", str(5000000000 + i)),
            ("LastModified", "date", "20030102T03:04:05"),
        ])
    return ("com.vestrel.orvane.nouns.Person;" + BASE, [
        ("Name", "str", "Ann Smith " + n),
        ("EmailAddress", "str", "ann.smith" + n + "@example.com"),
        ("URL", "str", "mailto:ann.smith" + n + "@example.com"),
    ])


def write(nouns):
    root = ET.Element("noun-vector")
    for chain, properties in nouns:
        noun = ET.SubElement(root, "noun")
        ET.SubElement(noun, "type").text = chain
        for key, element, text in properties:
            prop = ET.SubElement(noun, "property")
            ET.SubElement(prop, "key").text = key
            ET.SubElement(prop, element).text = text
    return ET.tostring(root, encoding="utf-8")


def typed(element):
    text = element.text or ""
    if element.tag == "int":
        return int(text)
    if element.tag == "fpt":
        return float(text)
    if element.tag == "bool":
        return text == "true"
    if element.tag == "date":
        return (int(text[0:4]), int(text[4:6]), int(text[6:8]), int(text[9:11]),
                int(text[12:14]), int(text[15:17]))
    return text


def read(text):
    nouns = []
    for noun in ET.fromstring(text):
        chain = noun[0].text
        properties = [(prop[0].text, typed(prop[1])) for prop in noun[1:]]
        nouns.append((chain, properties))
    return nouns


def best_of(function, argument, seconds=3.0):
    """The fastest of repeated runs, in seconds of processor time (the
    benchmark's rates are per processor second too)."""
    best = float("inf")
    deadline = time.perf_counter() + seconds
    runs = 0
    while runs < 3 or time.perf_counter() < deadline:
        start = time.process_time()
        function(argument)
        best = min(best, time.process_time() - start)
        runs += 1
    return best


def benchmark_rates(path):
    """Nouns per second of the benchmark's Write and Read, by name: the best
    of five repetitions, as Python's figures are its best run."""
    out = subprocess.run([path, "--benchmark_format=json", "--benchmark_repetitions=5"],
                         check=True, capture_output=True, text=True).stdout
    rates = {}
    for entry in json.loads(out)["benchmarks"]:
        if entry.get("run_type", "iteration") == "iteration":
            name = entry["name"].split("/")[1]
            rates[name] = max(rates.get(name, 0.0), entry["items_per_second"])
    return rates


def main():
    nouns = [make_noun(i) for i in range(NOUNS)]
    text = write(nouns)
    assert len(read(text)) == NOUNS
    python = {"Write": NOUNS / best_of(write, nouns), "Read": NOUNS / best_of(read, text)}
    print("document: %d nouns, %d bytes" % (NOUNS, len(text)))
    if len(sys.argv) < 2:
        for name, rate in python.items():
            print("%-6s ElementTree %9.0f nouns/s" % (name, rate))
        return
    ours = benchmark_rates(sys.argv[1])
    for name, rate in python.items():
        print("%-6s ElementTree %9.0f nouns/s   noun XML %9.0f nouns/s   %.1fx" %
              (name, rate, ours[name], ours[name] / rate))


if __name__ == "__main__":
    main()
