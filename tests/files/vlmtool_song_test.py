#!/usr/bin/env python3
"""vlmtool new, resave and dump on the hand-written song file fixtures.

Usage: vlmtool_song_test.py VLMTOOL FIXTURE_DIR
The values checked are the ones the annotated fixtures (tests/files/fixtures/*.hex) put there.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

VLMTOOL = FIXTURES = None


def run(*args):
    return subprocess.run([VLMTOOL, *args], capture_output=True, text=True, timeout=120)


def fixture(name):
    return os.path.join(FIXTURES, name + ".bin")


def dump(path):
    result = run("dump", path)
    if result.returncode != 0:
        raise AssertionError(f"dump {path} failed: {result.stderr}")
    return json.loads(result.stdout)


def notes(pairs, pitch, channel):
    events = []
    for k in range(pairs):
        t = 3072 + 96 * k
        events.append({"time": t, "kind": 0x90 | channel, "data1": pitch + k, "data2": 100})
        events.append({"time": t + 48, "kind": 0x80 | channel, "data1": pitch + k, "data2": 64})
    return events


class Dump(unittest.TestCase):
    def test_the_minimal_song_shows_every_value_of_its_layout(self):
        song = dump(fixture("minimal_song"))
        self.assertEqual(
            {k: song[k] for k in ("kind", "currentPattern", "songPosition", "songMode", "leftLocator",
                                  "rightLocator", "cycle", "tempoTrackOn", "signatureTrackOn",
                                  "songTempo", "editNoteLength", "quantizeStrength", "swingFactor",
                                  "notePad")},
            {"kind": "song", "currentPattern": 3, "songPosition": 2, "songMode": 1, "leftLocator": 6144,
             "rightLocator": 12288, "cycle": 1, "tempoTrackOn": 0, "signatureTrackOn": 1,
             "songTempo": 12345, "editNoteLength": 96, "quantizeStrength": 75, "swingFactor": -3,
             "notePad": "Bass: take 3 is the good one."})
        self.assertEqual([p["index"] for p in song["patterns"]], list(range(18)))
        self.assertEqual(song["patterns"][0]["name"], "Intro     ")
        self.assertEqual(song["patterns"][16]["name"], " PARALLEL ")
        self.assertTrue(all(p["tracks"] == [] for p in song["patterns"]))
        arrangement = song["arrangement"]
        self.assertEqual(len(arrangement), 32)
        self.assertEqual(arrangement[0], {"index": 0, "pattern": 0, "endTick": 9216, "stop": 0, "transpose": 0,
                                          "preStart": 0, "dropMask": 0, "name": "Verse 1   "})
        self.assertEqual(arrangement[1]["transpose"], -2)
        self.assertEqual(arrangement[2]["pattern"], 3)
        self.assertEqual(arrangement[3]["preStart"], 96)
        self.assertEqual(arrangement[4]["dropMask"], 0x00800001)
        self.assertEqual(arrangement[5]["stop"], 1)
        self.assertEqual(arrangement[31]["endTick"], 0xFF001)
        self.assertEqual(arrangement[31]["name"], "The End   ")
        self.assertEqual(song["tempoTrack"], [{"time": 0, "bpm": 123}])
        self.assertEqual(song["signatureTrack"], [{"time": 3072, "numerator": 3, "denominator": 4},
                                                  {"time": 7104, "numerator": 6, "denominator": 8}])
        self.assertEqual(song["fixedSignature"], [{"time": 3072, "numerator": 3, "denominator": 4}])

    def test_tracks_show_their_events_system_exclusive_and_text_included(self):
        song = dump(fixture("song_with_tracks"))
        self.assertEqual(song["tempoTrackOn"], 1)
        bass, = song["patterns"][0]["tracks"]
        self.assertEqual({k: v for k, v in bass.items() if k != "events"},
                         {"index": 0, "name": "Bass      ", "channel": 3, "port": 1, "mute": 0,
                          "transpose": -5, "velocity": -10, "compress": 1, "delay": -2, "quantize": 24,
                          "loopEnd": 9215, "chunkCount": 1})
        # 7-bit values: the quantize marks in the flag bits do not show.
        self.assertEqual(bass["events"], [
            {"time": 3072, "kind": 0xC3, "data1": 5, "data2": 0},
            {"time": 3072, "kind": 0x93, "data1": 36, "data2": 100},
            {"time": 3072, "kind": 0xB3, "data1": 7, "data2": 100},
            {"time": 3264, "kind": 0x83, "data1": 36, "data2": 64},
            {"time": 3328, "kind": 0xD3, "data1": 30, "data2": 0},
            {"time": 0x12345, "kind": 0xE3, "data1": 0, "data2": 64},
        ])
        sysex_track, = song["patterns"][2]["tracks"]
        self.assertEqual((sysex_track["index"], sysex_track["channel"], sysex_track["mute"],
                          sysex_track["chunkCount"]), (16, 16, 1, 2))
        self.assertEqual(sysex_track["events"], notes(15, 60, 0) + [
            {"time": 4512, "kind": 240, "bytes": [0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0x41, 0x10,
                                                  0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7]},
            {"time": 4544, "kind": 240, "bytes": [0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0xF7]},
            {"time": 4608, "kind": 0x90, "data1": 72, "data2": 80},
        ])
        lyrics, = song["patterns"][16]["tracks"]
        self.assertEqual((lyrics["index"], lyrics["name"], lyrics["port"], lyrics["chunkCount"]),
                         (23, "Lyrics    ", 1, 2))
        self.assertEqual(lyrics["events"], notes(15, 48, 6) + [
            {"time": 4512, "kind": 243, "text": "Hello, Velmora!"},
            {"time": 4608, "kind": 0x96, "data1": 60, "data2": 80},
        ])
        self.assertEqual(song["tempoTrack"], [{"time": 0, "bpm": 120}, {"time": 6144, "bpm": 200}])

    def test_older_files_load_what_their_sections_hold(self):
        old = dump(fixture("song_without_sections"))
        self.assertEqual(old["patterns"][1]["tracks"][0]["events"],
                         [{"time": 3072, "kind": 0x94, "data1": 64, "data2": 80},
                          {"time": 3264, "kind": 0x94, "data1": 64, "data2": 0}])
        self.assertEqual(old["notePad"], "old file")
        self.assertEqual(old["songTempo"], 11000)
        first = dump(fixture("song_first_tag_tracks"))
        drums, = first["patterns"][0]["tracks"]
        self.assertEqual((drums["index"], drums["name"], len(drums["events"])), (19, "Drums     ", 3))


class NewAndResave(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def test_a_new_song_holds_the_new_song_state(self):
        self.assertEqual(run("new", self.path("NEW.SNG")).returncode, 0)
        song = dump(self.path("NEW.SNG"))
        self.assertEqual((song["currentPattern"], song["songPosition"], song["songMode"], song["cycle"],
                          song["songTempo"], song["editNoteLength"], song["quantizeStrength"],
                          song["swingFactor"], song["notePad"]), (0, 0, 0, 0, 12000, 48, 100, 0, ""))
        self.assertEqual((song["leftLocator"], song["rightLocator"]), (3072, 6144))
        self.assertTrue(all(p["tracks"] == [] for p in song["patterns"]))
        self.assertEqual([p["name"] for p in song["patterns"][:17]], [" PATTERN  "] * 16 + [" PARALLEL "])
        self.assertEqual([(e["pattern"], e["endTick"]) for e in song["arrangement"][:31]],
                         [(i % 8, 9216 + 6144 * i) for i in range(31)])
        self.assertEqual(song["tempoTrack"], [{"time": 0, "bpm": 120}])
        self.assertEqual(song["signatureTrack"], [{"time": 3072, "numerator": 4, "denominator": 4}])

    def test_resaving_a_file_of_ours_gives_the_same_bytes(self):
        for name in ("minimal_song", "song_with_tracks"):
            with self.subTest(name):
                out = self.path(name + ".SNG")
                result = run("resave", fixture(name), out)
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(fixture(name), "rb") as a, open(out, "rb") as b:
                    self.assertEqual(a.read(), b.read())

    def test_an_existing_file_is_replaced_only_when_told_so(self):
        out = self.path("KEEP.SNG")
        with open(out, "wb") as f:
            f.write(b"keep me")
        result = run("new", out)
        self.assertEqual(result.returncode, 1)
        self.assertIn("already exists", result.stderr)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), b"keep me")
        self.assertEqual(run("new", "--yes", out).returncode, 0)
        self.assertEqual(os.path.getsize(out), 5064)


class Position(unittest.TestCase):
    def test_positions_follow_the_signature_map_tempo_and_note_value_of_the_song_given(self):
        # minimal_song: 3/4 from 3072, 6/8 from 7104 (bar 8), 123.45 beats per minute, note value 96.
        result = run("position", "--song", fixture("minimal_song"), "3360", "7104", "7392", "26688")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            "3360\t   1  2  2  1\t  0:00",    # beat 2, second eighth
            "7104\t   8  1  1  1\t  0:10",    # 21 beats at 123.45
            "7392\t   8  4  1  1\t  0:10",
            "26688\t  42  1  1  1\t  0:59",   # 34 bars of 6/8 later; 123 beats take 59.8 s
        ])
        self.assertEqual(run("position", "--song", fixture("minimal_song"), "--note-length", "48",
                             "3360").stdout, "3360\t   1  2  3  1\t  0:00\n")

    def test_a_song_that_cannot_be_loaded_gives_status_1(self):
        result = run("position", "--song", fixture("minimal_song") + ".missing", "3072")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "")
        self.assertEqual(run("position", "--song").returncode, 2)


class Errors(unittest.TestCase):
    def test_a_missing_argument_gives_usage_and_status_2(self):
        for args in (["dump"], ["new"], ["resave", fixture("minimal_song")]):
            with self.subTest(args):
                result = run(*args)
                self.assertEqual(result.returncode, 2)
                self.assertIn("Usage: vlmtool " + args[0], result.stderr)

    def test_files_that_cannot_be_loaded_give_the_message_and_status_1(self):
        with tempfile.TemporaryDirectory() as d:
            foreign = os.path.join(d, "FOREIGN.SNG")
            with open(foreign, "wb") as f:
                f.write(b"MThd\0\0\0\6\0\1\0\1\0\xC0")
            cut = os.path.join(d, "CUT.SNG")
            with open(fixture("song_with_tracks"), "rb") as f:
                data = f.read()
            with open(cut, "wb") as f:
                f.write(data[:700])  # inside the block of pattern 1, track 1
            cases = [(foreign, "vlmtool: No VELMORA file!"),
                     (cut, "vlmtool: Can't load! File is damaged!"),
                     (os.path.join(d, "MISSING.SNG"), "MISSING.SNG: No such file or directory")]
            for path, message in cases:
                with self.subTest(path):
                    result = run("dump", path)
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(message, result.stderr)
                    self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    VLMTOOL, FIXTURES = sys.argv[1], sys.argv[2]
    # The fixtures are read from a short directory: these tests are about the files' contents,
    # whatever the depth of the build folder.
    short = tempfile.mkdtemp(prefix="vlmfx")
    FIXTURES = shutil.copytree(FIXTURES, os.path.join(short, "f"))
    try:
        unittest.main(argv=sys.argv[:1], verbosity=2)
    finally:
        shutil.rmtree(short, ignore_errors=True)
