#!/usr/bin/env python3
"""The function dialogs as a user meets them: the real velmora on an Xvfb server of its own,
driven with xdotool, a screenshot of each step saved in the build tree.

A song of two tracks is loaded. Each dialog opens from its key and is looked at: Copy Track
(Shift+C), Copy Pattern (Shift+Y), Copy Track Segment (Shift+X), Transform Events (H), Modify
Track (M), Change Note Length (Shift+L), Push Track (Shift+P) and Delete Measures (Shift+D) are
cancelled with Escape. Then, on track 1, Mirror Track (Shift+V) is confirmed with Return (its
pitches mirrored around note 64), and Insert Measures (Shift+I) with Return and Yes to its
question (every event of the pattern four bars later, the span between the part locators).
Track 2 is chosen with a click on its name, and Delete Events (D), which opens with the event
kind Transform left ("Note"), is confirmed with Return: the notes of track 2 are deleted. The
song is saved through the close question and the save dialog; `vlmtool dump` of the saved file
shows each change.

Every wait is for a condition (a window shown or gone, the program ending), with a generous
limit, so that a slow start under load does not fail the test.

Usage: functions_user_test.py VELMORA VLMTOOL WINDOW_PROBE OUTPUT_DIR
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

# Limits for waits on the program; they are only reached when something is wrong.
START_SECONDS = 60
WINDOW_SECONDS = 30

# Ticks of the part locators when the program starts (bar 1 and bar 5 of a 4/4 song).
PART_LEFT, PART_RIGHT = 3072, 6144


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


def part(title, channel, notes):
    events = [(0, b"\xff\x03" + bytes([len(title)]) + title.encode())]
    for i, note in enumerate(notes):
        events.append((96 if i else 0, bytes([0x90 | channel, note, 100])))
        events.append((96, bytes([0x80 | channel, note, 0])))
    return chunk(events)


def write_mid(path):
    tracks = [chunk([(0, b"\xff\x51\x03" + (500000).to_bytes(3, "big"))]),
              part("Piano", 0, [60, 64, 67, 72] * 8),
              part("Bass", 1, [36, 43] * 8)]
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), 192) + b"".join(tracks))


class FunctionsSession(Session):
    def __init__(self, work):
        super().__init__(work, VELMORA, PROBE, OUT, "functions")

    def open_dialog(self, key, title, name):
        self.key(key)
        found = self.wait_title(f"^{title}$", WINDOW_SECONDS)
        check(found, f"{key} opens \"{title}\"")
        if found:
            self.shot(name)
        return found

    def look_at(self, key, title, name):
        """Opens a dialog with its key, takes its picture and cancels it with Escape."""
        if self.open_dialog(key, title, name):
            self.key("Escape")
            check(self.wait_gone(f"^{title}$", WINDOW_SECONDS, settle=0.2), f"Escape closes \"{title}\"")

    def confirm(self, key, title, name):
        """Opens a dialog with its key, takes its picture and presses OK with Return."""
        if self.open_dialog(key, title, name):
            self.key("Return")
            check(self.wait_gone(f"^{title}$", WINDOW_SECONDS, settle=0.2), f"Return closes \"{title}\"")

    def click_track_name(self, row):
        self.press(1, 43 * self.W, 3 * self.H + row * self.H + self.H // 2, hold=0.1)
        time.sleep(0.5)  # a field that takes double clicks acts a quarter second after the press


def notes(track):
    return [(e["time"], e["data1"]) for e in track["events"] if e["kind"] & 0xF0 == 0x90 and e["data2"] > 0]


def run(work):
    mid = os.path.join(work, "two.mid")
    song = os.path.join(work, "two.sng")
    saved = os.path.join(work, "changed.sng")
    write_mid(mid)
    subprocess.run([VLMTOOL, "import", mid, song], check=True, capture_output=True)
    before = json.loads(subprocess.run([VLMTOOL, "dump", song], check=True, capture_output=True, text=True).stdout)
    s = FunctionsSession(work)
    try:
        s.start(song)
        s.pass_start_boxes(START_SECONDS)
        s.shot("song_loaded")
        alone = s.visible_windows()
        s.look_at("shift+c", "Copy Track / Part Copy / Extract", "copy_track")
        s.look_at("shift+y", "Copy Pattern", "copy_pattern")
        s.look_at("shift+x", "Copy Track Segment", "copy_track_segment")
        s.look_at("h", "Transform Events", "transform_events")
        s.look_at("m", "Modify Track", "modify_track")
        s.look_at("shift+l", "Change Note Length", "change_note_length")
        s.look_at("shift+p", "Push Track", "push_track")
        s.look_at("shift+d", "DELETE MEASURES", "delete_measures")

        s.confirm("shift+v", "Mirror Track", "mirror_track")
        s.shot("track_1_mirrored")

        if s.open_dialog("shift+i", "INSERT MEASURES", "insert_measures"):
            s.key("Return")
            asked = s.wait_title("^Velmora$", WINDOW_SECONDS)
            check(asked, "Insert Measures asks whether to go on, as it cannot be undone")
            if asked:
                s.shot("insert_measures_question")
                s.key("Return")  # Yes
            check(s.wait_windows(alone, WINDOW_SECONDS, settle=0.3), "Insert Measures closes after Yes")
            s.shot("measures_inserted")

        s.click_track_name(1)
        s.shot("track_2_chosen")
        s.confirm("d", "Delete Events", "delete_events")
        s.shot("track_2_deleted")

        s.quit_saving(saved, START_SECONDS)
    finally:
        s.close()

    check(os.path.exists(saved), "the song is saved")
    if not os.path.exists(saved):
        return
    after = json.loads(subprocess.run([VLMTOOL, "dump", saved], check=True, capture_output=True, text=True).stdout)
    old = before["patterns"][0]["tracks"]
    new = after["patterns"][0]["tracks"]
    span = PART_RIGHT - PART_LEFT
    mirrored = [(t + span, min(127, 2 * 64 - p)) for t, p in notes(old[0])]
    check(len(mirrored) == 32 and notes(new[0]) == mirrored,
          f"track 1 mirrored around 64 and four bars later: {notes(new[0])[:4]}... (expected {mirrored[:4]}...)")
    offs = [(e["time"], e["data1"]) for e in new[0]["events"] if e["kind"] & 0xF0 == 0x80]
    check(offs == [(t + 96, p) for t, p in mirrored], "each mirrored note keeps its note-off, 96 ticks later")
    check(len(old[1]["events"]) > 0 and new[1]["events"] == [],
          f"Delete Events emptied track 2: {len(old[1]['events'])} -> {len(new[1]['events'])} events")
    check(all(not t["events"] for t in new[2:]), "no dialog that was cancelled copied anything")


def main():
    os.makedirs(OUT, exist_ok=True)
    for old in os.listdir(OUT):  # pictures of an earlier run with other steps
        if old.startswith("functions_") and old.endswith(".png"):
            os.remove(os.path.join(OUT, old))
    work = tempfile.mkdtemp(prefix="vlm_functions_")
    try:
        run(work)
    finally:
        print_program_errors(work)
        shutil.rmtree(work, ignore_errors=True)
    return exit_status("functions user-level test")


if __name__ == "__main__":
    sys.exit(main())
