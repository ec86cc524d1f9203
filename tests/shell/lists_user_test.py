#!/usr/bin/env python3
"""The track list and the arrangement list as a user meets them: the real velmora on an Xvfb
server of its own, driven with xdotool, a screenshot of each step saved in the build tree.

First: a song file is loaded; track 1 is muted by a click, track 2 renamed by a double click and
typing, an arrangement entry inserted and its pattern stepped; the song is saved through the
close question and the save dialog; `vlmtool dump` of the saved file shows each change.

Then: a Standard MIDI File is imported and played: the screenshot shows both lists filled, the
current rows inverted, and the activity meters lit.

Usage: lists_user_test.py VELMORA VLMTOOL WINDOW_PROBE OUTPUT_DIR
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "editors"))
from editor_user_session import Session, check, exit_status, print_program_errors  # noqa: E402

VELMORA, VLMTOOL, PROBE, OUT = sys.argv[1:5]


# --- a Standard MIDI File of five named parts, written byte by byte --------------------------

def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(out)


def chunk(events):
    data = b"".join(vlq(dt) + ev for dt, ev in events) + vlq(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def track_name(text):
    return b"\xff\x03" + bytes([len(text)]) + text.encode()


def part(title, channel, program, notes, velocity):
    events = [(0, track_name(title)), (0, bytes([0xC0 | channel, program]))]
    for note, length, gap in notes:
        events.append((gap, bytes([0x90 | channel, note, velocity])))
        events.append((length, bytes([0x80 | channel, note, 0])))
    return chunk(events)


def write_song_mid(path):
    bars = 16
    tracks = [
        chunk([(0, track_name("Demo Song")), (0, b"\xff\x51\x03" + (500000).to_bytes(3, "big")),
               (0, b"\xff\x58\x04\x04\x02\x18\x08")]),
        part("Piano", 0, 0, [(60 + (i % 4) * 4, 180, 12 if i else 0) for i in range(bars * 4)], 100),
        part("Bass", 1, 33, [(36 + (i % 2) * 7, 360, 24 if i else 0) for i in range(bars * 2)], 110),
        part("Strings", 2, 48, [(67, 760, 8 if i else 0) for i in range(bars)], 80),
        part("Drums", 9, 0, [(36 if i % 4 == 0 else 42, 40, 8 if i else 0) for i in range(bars * 16)], 127),
        part("Lead", 3, 80, [(72 + (i % 5), 90, 102 if i else 0) for i in range(bars * 4)], 110),
    ]
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), 192) + b"".join(tracks))


# --- the display and the pointer ---------------------------------------------------------------

class ListsSession(Session):
    def __init__(self, work):
        super().__init__(work, VELMORA, PROBE, OUT, "lists")

    def double_click(self, x, y):
        self.xdo("mousemove", *self.at(x, y))
        time.sleep(0.05)
        self.xdo("mousedown", 1)
        time.sleep(0.06)
        self.xdo("mouseup", 1)
        time.sleep(0.06)
        self.xdo("mousedown", 1)
        time.sleep(0.03)
        self.xdo("mouseup", 1)

    # Field places in client pixels, from the main window's table.
    def track_row_y(self, row):
        return 3 * self.H + row * self.H + self.H // 2

    def entry_row_y(self, row):
        return 4 * self.H + row * self.H + self.H // 2


def meter_pixels(session, path):
    """Pixels of the meters' colours (orange, red, green) in the track list's mute column."""
    W, H = session.W, session.H
    left, top = session.at(29 * W, 3 * H)
    width, height = 4 * W, 16 * H
    raw = subprocess.run(["convert", path, "-crop", f"{width}x{height}+{left}+{top}", "+repage", "rgb:-"],
                         capture_output=True, check=True).stdout
    colours = {(255, 128, 0), (255, 0, 0), (0, 128, 64)}
    return sum(1 for i in range(0, len(raw) - 2, 3) if (raw[i], raw[i + 1], raw[i + 2]) in colours)


def edit_and_save(work):
    mid = os.path.join(work, "demo.mid")
    song = os.path.join(work, "demo.sng")
    saved = os.path.join(work, "edited.sng")
    write_song_mid(mid)
    subprocess.run([VLMTOOL, "import", mid, song], check=True, capture_output=True)
    s = ListsSession(work)
    try:
        W, H = s.W, s.H
        s.start(song)
        s.pass_start_boxes()
        s.shot("song_loaded")

        s.press(1, 31 * W, s.track_row_y(0))
        s.shot("track_1_muted")

        alone = s.visible_windows()
        s.double_click(43 * W, s.track_row_y(1))
        check(s.wait_windows(alone + 1, 10), "a double click on the name opens the name box")
        s.xdo("type", "--delay", "30", "Walking")
        time.sleep(0.2)
        s.shot("track_2_name_typed")
        s.xdo("key", "Return")
        check(s.wait_windows(alone, 10), "Enter closes the name box")
        s.shot("track_2_renamed")

        s.press(1, 17 * W + W // 4, 17 * H + H // 8 + H // 2)  # "Ins"
        s.shot("entry_inserted")
        s.press(1, 8 * W + W // 2, s.entry_row_y(2))  # "Pat" of the inserted entry
        time.sleep(0.8)  # a field that takes double clicks acts a quarter second after the press
        s.shot("inserted_entry_pattern_stepped")

        s.quit_saving(saved)
    finally:
        s.close()

    check(os.path.exists(saved), "the song is saved")
    if not os.path.exists(saved):
        return
    dump = json.loads(subprocess.run([VLMTOOL, "dump", saved], check=True, capture_output=True, text=True).stdout)
    tracks = dump["patterns"][0]["tracks"]
    check(tracks[0]["mute"] == 1, f"track 1 is muted: {tracks[0]['mute']}")
    check(tracks[0]["name"] == "Piano     ", f"track 1 keeps its name: {tracks[0]['name']!r}")
    check(tracks[1]["name"] == "Walking   ", f"track 2 is renamed: {tracks[1]['name']!r}")
    check(len(tracks[1]["events"]) > 10, "track 2 keeps its events")
    arrangement = dump["arrangement"]
    check([(e["pattern"], e["endTick"]) for e in arrangement[:4]] == [(0, 9216), (1, 15360), (1, 21504), (2, 27648)],
          f"entry 1 inserted and stepped to pattern 2, the later entries moved on: {arrangement[:4]}")


def play_midi_file(work):
    mid = os.path.join(work, "demo.mid")
    write_song_mid(mid)
    s = ListsSession(work)
    try:
        W, H = s.W, s.H
        s.start(mid)
        s.pass_start_boxes()
        s.press(1, 43 * W, 24 * H - H // 4)  # play
        time.sleep(1.2)
        # A meter is lit for about a tenth of a second after each note: look until one is seen.
        lit = 0
        for attempt in range(30):
            path = s.shot("midi_file_playing", again=attempt > 0)
            lit = meter_pixels(s, path)
            if lit > 0:
                break
        check(lit > 0, "the activity meters light while the song plays")
        shutil.copy(path, os.path.join(OUT, "lists_playing_midi_file.png"))
    finally:
        s.close()


def main():
    os.makedirs(OUT, exist_ok=True)
    for part in (edit_and_save, play_midi_file):
        work = tempfile.mkdtemp(prefix="vlm_lists_")
        try:
            part(work)
        finally:
            print_program_errors(work)
            shutil.rmtree(work, ignore_errors=True)
    return exit_status("lists user-level test")


if __name__ == "__main__":
    sys.exit(main())
