#!/usr/bin/env python3
"""vlmtool at the song's limits: the pool that play and render size from the file, a file larger
than the largest pool, the import's room check per track and its 64 tracks.

Usage: vlmtool_limits_test.py VLMTOOL
The Standard MIDI Files are written here, note by note, so that each case holds exactly the number
of events it is about.
"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

VLMTOOL = None
CHUNK_EVENTS = 32  # events in one pool chunk


def run(*args):
    return subprocess.run([VLMTOOL, *args], capture_output=True, text=True, timeout=120)


def track_chunk(events, running_status):
    """A track chunk of `events` events on channel 1, one tick apart: notes struck and released.
    With a status byte each an event takes 4 bytes; under running status (note-offs as note-ons
    of velocity 0) 3."""
    body = bytearray()
    for i in range(events):
        note, on = 36 + (i // 2) % 48, i % 2 == 0
        body.append(1)  # delta time
        if running_status:
            if i == 0:
                body.append(0x90)
            body += bytes([note, 100 if on else 0])
        else:
            body += bytes([0x90 if on else 0x80, note, 100 if on else 64])
    body += b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def conductor_chunk():
    body = b"\x00\xff\x51\x03\x07\xa1\x20" + b"\x00\xff\x2f\x00"  # 120 bpm
    return b"MTrk" + struct.pack(">I", len(body)) + body


def midi_file(path, tracks, running_status=False, conductor=True):
    """Format 1, 192 ticks a quarter; `tracks` lists each track's number of events."""
    chunks = [conductor_chunk()] if conductor else []
    chunks += [track_chunk(n, running_status) for n in tracks]
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 1, len(chunks), 192))
        for c in chunks:
            f.write(c)


def dumped_tracks(song):
    result = run("dump", song)
    if result.returncode != 0:
        raise AssertionError(f"dump {song} failed: {result.stderr}")
    tracks = []
    for pattern in json.loads(result.stdout)["patterns"]:
        for track in pattern["tracks"]:
            if track.get("events"):
                tracks.append(track)
    return tracks


class Limits(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def test_import_room_check_takes_a_track_that_fits(self):
        # Ten tracks of 50,000 events with a status byte each (4 bytes an event): 15,630 chunks of
        # the largest pool's 16,000. An estimate of 96 file bytes a chunk put the last track at
        # 2,083 chunks where 1,930 were left, and refused it.
        mid, song = self.path("big.mid"), self.path("big.sng")
        midi_file(mid, [50000] * 10)
        result = run("import", mid, song)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("File to big", result.stderr)
        self.assertNotIn("No memory left", result.stderr)
        tracks = dumped_tracks(song)
        self.assertEqual(len(tracks), 10)
        for t in tracks:
            self.assertEqual(len(t["events"]), 50000)

    def test_import_takes_64_tracks_and_says_so_when_there_are_more(self):
        for announced, loaded, told in ((64, 64, False), (65, 64, True), (66, 64, True)):
            with self.subTest(tracks=announced):
                mid, song = self.path(f"many{announced}.mid"), self.path(f"many{announced}.sng")
                midi_file(mid, [4] * announced)
                result = run("import", mid, song)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual("Some tracks are not loaded! Maximum is 64!" in result.stderr, told, result.stderr)
                self.assertEqual(len(dumped_tracks(song)), loaded)

    def test_render_sizes_its_pool_from_the_file(self):
        # 200,000 events: twice what the default pool of 10 blocks holds.
        mid, wav = self.path("large.mid"), self.path("large.wav")
        midi_file(mid, [50000] * 4, running_status=True)
        result = run("render", mid, wav, "--seconds", "0.2")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("left out", result.stderr)
        self.assertNotIn("File to big", result.stderr)

    def test_render_of_a_file_beyond_the_largest_pool_refuses_or_says_what_is_missing(self):
        # Twelve tracks of 50,000 events: 18,750 chunks, more than the largest pool's 16,000. The
        # file's track chunks are counted from its conductor, track 1.
        mid, wav = self.path("huge.mid"), self.path("huge.wav")
        midi_file(mid, [50000] * 12, running_status=True)
        refused = run("render", mid, wav, "--seconds", "0.2")
        self.assertEqual(refused.returncode, 1)
        self.assertIn("tracks 12, 13 of the file were left out", refused.stderr)
        self.assertIn("nothing rendered", refused.stderr)
        self.assertFalse(os.path.exists(wav), "refused before rendering")

        partial = run("render", mid, wav, "--seconds", "0.2", "--partial")
        self.assertEqual(partial.returncode, 1, "a song with tracks missing is no success")
        self.assertIn("tracks 12, 13 of the file were left out", partial.stderr)
        self.assertTrue(os.path.getsize(wav) > 44)


if __name__ == "__main__":
    VLMTOOL = sys.argv.pop(1)
    unittest.main()
