#!/usr/bin/env python3
"""The manual as the program finds it beside itself: a page for every menu command (titled as
the menu item), every link leading to a page, the pages as their generator writes them from
today's texts (the build writes them again after a change), and the way a newcomer takes: from
the contents to the tutorial, which says how to make the built-in synthesizer the output,
record a first track and play it back.

Usage: help_pages_test.py SOURCE_DIR HELP_DIR
"""
import html.parser
import os
import re
import subprocess
import sys
import tempfile
import unittest

SOURCE = HELP = None


class Page(html.parser.HTMLParser):
    def __init__(self, path):
        super().__init__()
        self.title = ""
        self.links = []
        self.text = []
        self._in_title = False
        with open(path, encoding="utf-8") as f:
            self.feed(f.read())

    def handle_starttag(self, tag, attrs):
        if tag == "title":
            self._in_title = True
        if tag == "a":
            self.links.extend(v for k, v in attrs if k == "href")

    def handle_endtag(self, tag):
        if tag == "title":
            self._in_title = False

    def handle_data(self, data):
        if self._in_title:
            self.title += data
        self.text.append(data)

    def words(self):
        return " ".join(" ".join(self.text).split())


def menu_commands():
    """(command, shown text) of every item of the main menu, from the menu tables."""
    with open(os.path.join(SOURCE, "resources", "menus.cpp"), encoding="utf-8") as f:
        source = f.read()
    main = source[:source.index("constexpr MenuItem mainBar[]")]
    items = [(int(n), t) for t, n in re.findall(r'cmd\("((?:[^"\\]|\\.)*)", (\d+)', main)]
    return [(n, t.replace("\\t", "\t").split("\t")[0].replace("&", "").strip()) for n, t in items]


class HelpPages(unittest.TestCase):
    def page(self, name):
        path = os.path.join(HELP, name)
        self.assertTrue(os.path.isfile(path), f"{name} is not beside the program")
        return Page(path)

    def test_every_menu_command_has_a_page_titled_as_its_item(self):
        commands = menu_commands()
        pages = [n for n in os.listdir(HELP) if n.startswith("cmd-")]
        self.assertEqual(len(commands), len(pages), "one page a command, none for a command the menus lack")
        for command, text in commands:
            with self.subTest(command=command):
                self.assertEqual(self.page(f"cmd-{command}.html").title, text)

    def test_every_link_leads_to_a_page_and_every_page_is_reached(self):
        pages = {n for n in os.listdir(HELP) if n.endswith(".html")}
        reached = {"index.html"}
        for name in sorted(pages):
            for link in self.page(name).links:
                target = link.split("#")[0]
                self.assertIn(target, pages, f"{name} links to {link}")
                reached.add(target)
        self.assertEqual(pages - reached, set(), "pages no link leads to")

    def test_the_pages_are_what_their_generator_writes(self):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([sys.executable, os.path.join(SOURCE, "resources", "help", "make_pages.py"), out], check=True)
            generated = sorted(os.listdir(out))
            self.assertEqual(generated, sorted(n for n in os.listdir(HELP) if n.endswith(".html")))
            for name in generated:
                with open(os.path.join(out, name), encoding="utf-8") as a, open(os.path.join(HELP, name), encoding="utf-8") as b:
                    self.assertEqual(a.read(), b.read(), f"{name} was not written again after its text changed")

    def test_a_newcomer_finds_the_synth_a_first_recording_and_its_playback(self):
        index = self.page("index.html")
        self.assertIn("tutorial.html", index.links)
        self.assertIn("setup.html", index.links)
        tutorial = self.page("tutorial.html").words()
        for needed in ("Options > MIDI / Memory Setup...", "Port A to:", "Built-in GM Synth",  # the synth as output
                       "Input from:", "Record", "Stop",  # a first track
                       "Play", "plays from the start",  # and back
                       "Save Song"):
            self.assertIn(needed, tutorial)
        # In that order: output, record, play back.
        self.assertLess(tutorial.index("Built-in GM Synth"), tutorial.index("4. Record"))
        self.assertLess(tutorial.index("4. Record"), tutorial.index("5. Play it back"))
        self.assertIn("Built-in GM Synth", self.page("setup.html").words())


if __name__ == "__main__":
    SOURCE, HELP = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest.main(verbosity=2)
