#!/usr/bin/env python3
"""The grid editor as a user meets it: the real velmora on an Xvfb server of its own, driven with
xdotool, a screenshot of each step saved in the build tree.

A real tune (written in ABC notation and turned into a Standard MIDI File by abc2midi, its parts
merged into one track with midicsv) is imported; the "Grid" button opens the grid editor on its
track; a right click inserts a note; the note is dragged two semitones up; the song is saved
through the close question and the save dialog; `vlmtool dump` of the saved file shows the note
at its new pitch.

Usage: grid_user_test.py VELMORA VLMTOOL WINDOW_PROBE OUTPUT_DIR
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_user_session import Session, check, exit_status, print_program_errors  # noqa: E402

VELMORA, VLMTOOL, PROBE, OUT = map(os.path.abspath, sys.argv[1:5])

TUNE = """X:1
T:Twinkle Twinkle Little Star
M:4/4
L:1/4
Q:1/4=100
K:C
"C"C C G G | "F"A A "C"G2 | "F"F F "C"E E | "G"D D "C"C2 |
"C"G G "F"F F | "C"E E "G"D2 | "C"G G "F"F F | "C"E E "G"D2 |
"C"C C G G | "F"A A "C"G2 | "F"F F "C"E E | "G"D D "C"C2 |]
"""


def write_tune(work):
    """The tune as a format 0 Standard MIDI File: melody and chords in one track."""
    abc = os.path.join(work, "tune.abc")
    with open(abc, "w") as f:
        f.write(TUNE)
    subprocess.run(["abc2midi", abc, "-o", os.path.join(work, "parts.mid")], check=True, capture_output=True)
    rows = subprocess.run(["midicsv", os.path.join(work, "parts.mid")], check=True, capture_output=True,
                          text=True).stdout.splitlines()
    division, events = None, []
    for i, line in enumerate(rows):
        fields = line.split(", ", 3)
        kind = fields[2]
        if kind == "Header":
            division = fields[3].split(", ")[-1]
        elif kind not in ("Start_track", "End_track", "End_of_file"):
            events.append((int(fields[1]), i, ", ".join(["1", fields[1]] + fields[2:])))
    events.sort()
    end = max(t for t, _, _ in events)
    csv = ["0, 0, Header, 0, 1, " + division, "1, 0, Start_track"] + [e for _, _, e in events]
    csv += [f"1, {end}, End_track", "0, 0, End_of_file"]
    with open(os.path.join(work, "tune.csv"), "w") as f:
        f.write("\n".join(csv) + "\n")
    mid = os.path.join(work, "tune.mid")
    subprocess.run(["csvmidi", os.path.join(work, "tune.csv"), mid], check=True, capture_output=True)
    return mid


def main():
    work = tempfile.mkdtemp(prefix="vlm_grid_user_")
    try:
        song = os.path.join(work, "tune.sng")
        saved = os.path.join(work, "edited.sng")
        subprocess.run([VLMTOOL, "import", write_tune(work), song], check=True, capture_output=True)
        s = Session(work, VELMORA, PROBE, OUT, "grid")
        try:
            W, H = s.W, s.H
            s.start(song)
            s.pass_start_boxes()
            s.shot("song_loaded")

            # "Grid": 13W..20W, at 25H + H/4 (the push buttons' third row).
            s.press(1, 16 * W, 25 * H + H // 4 + H // 2)
            time.sleep(0.5)
            s.shot("grid_editor_open")

            # The grid's geometry at the default zooms: the note pane starts at 3W, pitch 48 in its
            # first column, 8 pixels per semitone at unitW 8 (unitW x 8 / 8, even); the grid's
            # first row (6H) is the song position, tick 3072, at 8 ticks per pixel.
            sw = W + (W & 1)
            def x_of(pitch):
                return 3 * W + (pitch - 48) * sw + sw // 2
            def y_of(tick):
                return 6 * H + (tick - 3072) // 8
            # A right click on empty space: a note of pitch 84 (C6, above the tune) at beat 3 of
            # bar 1 (tick 3456), one quarter long.
            s.press(3, x_of(84), y_of(3456))
            s.shot("note_inserted")
            # Dragged two semitones up: held on the note beyond 200 ms, moved right.
            s.press(1, x_of(84), y_of(3456) + 4, hold=0.4, to=(x_of(86), y_of(3456) + 4))
            s.shot("note_dragged_up")

            s.quit_saving(saved)
        finally:
            s.close()

        check(os.path.exists(saved), "the song is saved")
        if os.path.exists(saved):
            dump = json.loads(subprocess.run([VLMTOOL, "dump", saved], check=True, capture_output=True,
                                             text=True).stdout)
            events = dump["patterns"][0]["tracks"][0]["events"]
            at = [(e["kind"], e.get("data1")) for e in events if e["time"] == 3456 and e["kind"] & 0xF0 == 0x90]
            check((0x90, 86) in at, f"the inserted note is at pitch 86 (D6): {at}")
            check(all(e.get("data1") != 84 for e in events if e["kind"] & 0xF0 in (0x80, 0x90)),
                  "no note is left at pitch 84")
            offs = [e for e in events if e["kind"] == 0x80 and e.get("data1") == 86]
            check([e["time"] for e in offs] == [3456 + 192], f"its note-off one quarter later: {offs}")
    finally:
        print_program_errors(work)
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(exit_status("grid editor user-level test"))


main()
