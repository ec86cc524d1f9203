#!/usr/bin/env python3
"""Menus and keys as a user meets them: the real velmora on an Xvfb server of its own, driven with
xdotool clicks and keys, a screenshot of each step saved in the output folder.

On the first start the Edit menu, opened with a click, takes "Grid Editor" by its mnemonic; in
the editor the key 2 chooses the note value 128 and Left moves the keyboard an octave down; Enter
closes the editor. In the main view Down makes track 2 current, Backspace clears it, C switches
cycle on, 3 selects pattern 3 and N renames it. Ctrl+S saves the song under a new name; `vlmtool
dump` of the file shows each change. Ctrl+N asks "Erase all data in VELMORA?": Return takes the
default, Cancel, and nothing changes; OK clears the song and the title says UNTITLED.SNG; the
song saved then is a new song.

Usage: commands_user_test.py VELMORA VLMTOOL OUTPUT_DIR
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "editors"))
from editor_user_session import Session, check, exit_status, print_program_errors  # noqa: E402

VELMORA, VLMTOOL, OUT = sys.argv[1:4]


def write_two_tracks(path):
    """Format 1 at 96 ticks per quarter: a conductor chunk and two named tracks of four quarters."""
    def track(name, channel, first):
        body = b"\x00\xff\x03" + bytes([len(name)]) + name.encode()
        for k in range(4):
            body += bytes([0x00, 0x90 | channel, first + k, 100, 0x60, 0x80 | channel, first + k, 64])
        body += b"\x00\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(body)) + body
    conductor = b"\x00\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 1, 3, 96) + b"MTrk" + struct.pack(">I", len(conductor)) +
                conductor + track("Tune", 0, 60) + track("Bass", 1, 36))


class CommandsSession(Session):
    key_pause = 0.2

    def __init__(self, work):
        super().__init__(work, VELMORA, None, OUT, "commands", screen="1024x768x24")

    def save_as(self, path, title):
        alone = self.visible_windows()
        self.key("ctrl+s")
        check(self.wait_windows(alone + 1, 10, settle=0.4), "Ctrl+S opens the save dialog")
        self.key("ctrl+a")
        self.type(path)
        self.key("Return")
        check(self.wait_windows(alone, 10, settle=0.4), "the save dialog closes")
        return check(self.wait_title(f"^Velmora - {title}$", 10), f"the title shows {title}")


def dump(path):
    return json.loads(subprocess.run([VLMTOOL, "dump", path], check=True, capture_output=True, text=True).stdout)


def events(song, pattern, track):
    for p in song["patterns"]:
        if p["index"] == pattern:
            for t in p["tracks"]:
                if t["index"] == track:
                    return t["events"]
    return []


def main():
    os.makedirs(OUT, exist_ok=True)
    work = tempfile.mkdtemp(prefix="vlm_commands_")
    keys_song = os.path.join(work, "keys.sng")
    cleared_song = os.path.join(work, "cleared.sng")
    try:
        write_two_tracks(os.path.join(work, "two.mid"))
        subprocess.run([VLMTOOL, "import", os.path.join(work, "two.mid"), os.path.join(work, "DEFAULT.SNG")],
                       check=True, capture_output=True)
        loaded = dump(os.path.join(work, "DEFAULT.SNG"))
        check(len(events(loaded, 0, 0)) == 8 and len(events(loaded, 0, 1)) == 8, "the song holds two tracks")

        s = CommandsSession(work)
        try:
            s.start()
            s.pass_start_boxes()
            check(s.wait_title("^Velmora - DEFAULT.SNG$", 2), "the start loads DEFAULT.SNG")
            s.shot("started")

            # The first start: the editor items of the Edit menu are enabled; G is Grid Editor's mnemonic.
            s.open_menu("Edit")
            s.shot("edit_menu_on_the_first_start")
            s.key("g")
            s.shot("grid_editor")
            s.key("2", "Left")
            s.shot("note_value_128_and_an_octave_down")
            s.key("Return")
            s.shot("editor_closed")

            s.key("Down", "BackSpace")
            s.shot("track_2_cleared")
            s.key("c", "3")
            s.shot("cycle_on_and_pattern_3")
            alone = s.visible_windows()
            s.key("n")
            check(s.wait_windows(alone + 1, 10, settle=0.4), "N opens the pattern's name box")
            s.type("Verse")
            s.shot("pattern_3_name_typed")
            s.key("Return")
            check(s.wait_windows(alone, 10, settle=0.4), "Enter closes the name box")
            s.save_as(keys_song, "keys.sng")

            alone = s.visible_windows()
            s.key("ctrl+n")
            check(s.wait_windows(alone + 1, 10, settle=0.4), "Ctrl+N asks first")
            s.shot("erase_all_data_question")
            s.key("Return")
            check(s.wait_windows(alone, 10, settle=0.4), "Return closes the question")
            check(s.wait_title("^Velmora - keys.sng$", 2), "Return takes Cancel, the default: the song stays")
            s.shot("question_cancelled")

            s.key("ctrl+n")
            check(s.wait_windows(alone + 1, 10, settle=0.4), "Ctrl+N asks again")
            s.key("Tab", "space")  # from Cancel to OK, and press it
            check(s.wait_windows(alone, 10, settle=0.4), "OK closes the question")
            check(s.wait_title("^Velmora - UNTITLED.SNG$", 10), "OK clears the song: the title is UNTITLED.SNG")
            s.shot("song_cleared")
            s.open_menu("File")
            s.shot("file_menu_with_clear_song")
            s.key("Escape")
            s.save_as(cleared_song, "cleared.sng")

            s.quit_without_saving()
        finally:
            s.close()

        if check(os.path.exists(keys_song), "the song is saved after the keys"):
            song = dump(keys_song)
            check(song["editNoteLength"] == 128, f"2 in the editor chose the note value 128: {song['editNoteLength']}")
            check(song["cycle"] == 1, "C switched cycle on")
            names = {p["index"]: p["name"] for p in song["patterns"]}
            check(names.get(2) == "Verse     ", f"3 selected pattern 3, N renamed it: {names.get(2)!r}")
            check(len(events(song, 0, 0)) == 8, "track 1 keeps its notes")
            check(events(song, 0, 1) == [], f"Down and Backspace cleared track 2: {events(song, 0, 1)}")
        if check(os.path.exists(cleared_song), "the cleared song is saved"):
            song = dump(cleared_song)
            filled = [(p["index"], t["index"]) for p in song["patterns"] if p["index"] < 17
                      for t in p["tracks"] if t["events"]]
            check(filled == [], f"Clear Song left no track with events: {filled}")
            check(song["editNoteLength"] == 48 and song["cycle"] == 0,
                  f"the note value and cycle are a new song's: {song['editNoteLength']}, {song['cycle']}")
    finally:
        print_program_errors(work)
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(exit_status("commands user-level test"))


if __name__ == "__main__":
    main()
