#!/usr/bin/env python3
"""Songs through the real file dialogs, as a user meets them: velmora on an Xvfb server of its
own, driven with xdotool keys. Ctrl+O opens a song through the open dialog (its path typed),
Ctrl+S saves it under a new name through the save dialog; the title shows the new name. After a
restart the File menu's first recent entry is the new name: chosen, it loads the song again and
the title shows it. A screenshot of each step lands in the output folder.

Usage: file_dialog_user_test.py VELMORA VLMTOOL OUTPUT_DIR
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


def write_tune(path):
    """Format 0, one named track of eight quarter notes, 96 ticks per quarter."""
    body = b"\x00\xff\x03\x04Tune"
    for k in range(8):
        body += bytes([0x00, 0x90, 60 + k, 100, 0x60, 0x80, 60 + k, 64])
    body += b"\x00\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(body)) + body)


def recent_files(settings):
    """The recent-file paths the settings file holds (from byte 97, each ended by a zero)."""
    with open(settings, "rb") as f:
        data = f.read()
    at, paths = 97, []
    for _ in range(8):
        end = data.index(b"\0", at)
        if end > at:
            paths.append(data[at:end].decode())
        at = end + 1
    return paths


class DialogSession(Session):
    def __init__(self, work, step=0):
        super().__init__(work, VELMORA, None, OUT, "file_dialog", screen="1024x768x24")
        self.step = step  # the screenshots of both runs are counted on


def main():
    os.makedirs(OUT, exist_ok=True)
    work = tempfile.mkdtemp(prefix="vlm_dialogs_")
    first = os.path.join(work, "first.sng")
    second = os.path.join(work, "second take.sng")
    try:
        write_tune(os.path.join(work, "tune.mid"))
        subprocess.run([VLMTOOL, "import", os.path.join(work, "tune.mid"), first], check=True, capture_output=True)

        s = DialogSession(work)
        try:
            s.start()
            s.pass_start_boxes()
            check(s.wait_title("^Velmora - UNTITLED.SNG$", 2), "a start without a song is untitled")
            s.shot("started")
            alone = s.visible_windows()

            s.key("ctrl+o")
            check(s.wait_windows(alone + 1, 10, settle=0.4), "Ctrl+O opens the open dialog")
            s.shot("open_dialog")
            s.type(first)
            s.shot("open_path_typed")
            s.key("Return")
            check(s.wait_windows(alone, 10, settle=0.4), "the open dialog closes")
            check(s.wait_title("^Velmora - first.sng$", 10), "the title shows the loaded song")
            s.shot("song_loaded")

            s.key("ctrl+s")
            check(s.wait_windows(alone + 1, 10, settle=0.4), "Ctrl+S opens the save dialog")
            s.shot("save_dialog")
            s.key("ctrl+a")
            s.type(second)
            s.shot("save_name_typed")
            s.key("Return")
            check(s.wait_windows(alone, 10, settle=0.4), "the save dialog closes")
            check(s.wait_title("^Velmora - second take.sng$", 10), "the title shows the new name")
            s.shot("song_saved_under_a_new_name")
            s.open_menu("File")
            s.shot("file_menu_after_saving")
            s.key("Escape", "Escape")
            s.quit_without_saving("close_question")
        finally:
            s.close()

        check(os.path.exists(second), "the song is saved under the new name")
        if os.path.exists(second):
            dumps = [json.loads(subprocess.run([VLMTOOL, "dump", p], check=True, capture_output=True, text=True).stdout)
                     for p in (first, second)]
            check(dumps[0]["patterns"] == dumps[1]["patterns"], "the saved song holds the loaded one's tracks")
        settings = os.path.join(work, "VELMORA.SET")
        check(os.path.exists(settings) and recent_files(settings)[:2] == [second, first],
              f"the settings keep the new name on top of the recent files: {recent_files(settings) if os.path.exists(settings) else None}")

        s = DialogSession(work, step=s.step)
        try:
            s.start()
            s.pass_start_boxes()
            s.shot("restarted")
            s.open_menu("File")
            s.shot("file_menu_after_restart")
            s.key("1")  # the first recent entry
            check(s.wait_title("^Velmora$", 5), "the recent entry asks before loading")
            s.shot("loading_will_erase")
            s.key("Return")
            check(s.wait_title("^Velmora - second take.sng$", 10), "the first recent entry is the new name; it loads")
            s.shot("recent_entry_loaded")
            s.quit_without_saving("close_question")
        finally:
            s.close()
    finally:
        print_program_errors(work)
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(exit_status("file dialog user-level test"))


if __name__ == "__main__":
    main()
