#!/usr/bin/env python3
"""Every file kind vlmtool reads and writes, at a path of more than 300 characters: songs (new,
import, resave, dump), Standard MIDI Files (export, import), pattern and track files (save-pattern,
load-pattern, save-track, load-track), and the refusals of a non-empty destination and of a
foreign file there too.

Usage: vlmtool_long_paths_test.py VLMTOOL
"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

VLMTOOL = None


def run(*args):
    return subprocess.run([VLMTOOL, *args], capture_output=True, text=True, timeout=120)


def midi_file(path):
    """Format 1: a conductor chunk and two tracks of four notes, 96 ticks per quarter."""
    def chunk(events):
        body = b"".join(events) + b"\x00\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(body)) + body
    conductor = chunk([b"\x00\xff\x51\x03\x07\xa1\x20"])  # 120 beats per minute
    tracks = []
    for channel, name in ((0, b"Piano"), (1, b"Bass")):
        events = [b"\x00\xff\x03" + bytes([len(name)]) + name]
        for k in range(4):
            events.append(bytes([0x00, 0x90 | channel, 60 + k, 100]))
            events.append(bytes([0x60, 0x80 | channel, 60 + k, 64]))
        tracks.append(chunk(events))
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 1, 3, 96) + conductor + b"".join(tracks))


class LongPaths(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        # Three directory names of 100 characters each: every name fits the system, the path is long.
        self.dir = os.path.join(self.tmp.name, *(c * 100 for c in "abc"))
        os.makedirs(self.dir)
        self.assertGreater(len(self.path("x.sng")), 300)

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def ok(self, *args):
        result = run(*args)
        self.assertEqual(result.returncode, 0, f"vlmtool {' '.join(args)}: {result.stderr}")
        return result

    def dump(self, song):
        return json.loads(self.ok("dump", song).stdout)

    def tracks(self, song, pattern):
        return self.dump(song)["patterns"][pattern]["tracks"]

    def test_songs_and_midi_files(self):
        midi_file(self.path("tune.mid"))
        song = self.path("song.sng")
        self.ok("import", self.path("tune.mid"), song)
        imported = self.tracks(song, 0)
        self.assertEqual([t["name"].strip() for t in imported], ["Piano", "Bass"])
        self.ok("resave", song, self.path("again.sng"))
        with open(song, "rb") as a, open(self.path("again.sng"), "rb") as b:
            self.assertEqual(a.read(), b.read())
        self.ok("export", song, self.path("out.mid"))
        with open(self.path("out.mid"), "rb") as f:
            self.assertEqual(f.read(4), b"MThd")
        self.ok("import", self.path("out.mid"), self.path("back.sng"))
        back = self.tracks(self.path("back.sng"), 0)
        self.assertEqual([t["events"] for t in back], [t["events"] for t in imported])
        self.ok("new", self.path("empty.sng"))
        self.assertEqual(self.tracks(self.path("empty.sng"), 0), [])
        info = self.ok("info", song)
        self.assertIn("Piano", info.stdout)

    def test_pattern_and_track_files(self):
        midi_file(self.path("tune.mid"))
        song = self.path("song.sng")
        other = self.path("other.sng")
        self.ok("import", self.path("tune.mid"), song)
        self.ok("new", other)
        self.ok("save-pattern", song, self.path("verse.pat"))
        with open(self.path("verse.pat"), "rb") as f:
            self.assertEqual(f.read(4), bytes([0x51, 0xC2, 0xAB, 0x59]))
        self.ok("load-pattern", "--pattern", "2", self.path("verse.pat"), other)
        self.assertEqual(self.tracks(other, 1), self.tracks(song, 0))

        self.ok("save-track", "--track", "2", song, self.path("bass.trk"))
        with open(self.path("bass.trk"), "rb") as f:
            self.assertEqual(f.read(4), bytes([0xBA, 0xDC, 0xFE, 0x22]))
        self.ok("load-track", "--pattern", "3", "--track", "5", self.path("bass.trk"), other)
        loaded = self.tracks(other, 2)
        self.assertEqual(len(loaded), 1)
        bass = self.tracks(song, 0)[1]
        self.assertEqual(loaded[0]["events"], bass["events"])
        self.assertEqual(loaded[0]["name"], bass["name"])
        # Saved again, the track file is the same byte for byte.
        self.ok("save-track", "--pattern", "3", "--track", "5", other, self.path("again.trk"))
        with open(self.path("bass.trk"), "rb") as a, open(self.path("again.trk"), "rb") as b:
            self.assertEqual(a.read(), b.read())

        before = open(other, "rb").read()
        for args, message in (
                (["load-pattern", "--pattern", "2", self.path("verse.pat"), other], "Destination pattern must be empty!"),
                (["load-track", "--pattern", "3", "--track", "5", self.path("bass.trk"), other], "Track not empty!"),
                (["load-track", "--track", "9", self.path("verse.pat"), other], "No VELMORA file!"),
                (["load-pattern", "--pattern", "9", song, other], "No VELMORA file!")):
            result = run(*args)
            self.assertEqual(result.returncode, 1, args)
            self.assertIn(message, result.stderr, args)
        self.assertEqual(open(other, "rb").read(), before, "a refusal leaves the song file as it was")


if __name__ == "__main__":
    VLMTOOL = sys.argv.pop(1)
    unittest.main(verbosity=2)
