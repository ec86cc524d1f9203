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
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xvfb_server import start_xvfb  # noqa: E402

VELMORA, VLMTOOL, OUT = sys.argv[1:4]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, flush=True)
    return condition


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


class Session:
    def __init__(self, work):
        self.work = work
        self.xvfb, self.display = start_xvfb("1024x768x24")
        self.env = dict(os.environ, DISPLAY=f":{self.display}", XDG_RUNTIME_DIR=work)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.program = None

    def close(self):
        if self.program and self.program.poll() is None:
            self.program.send_signal(signal.SIGTERM)
            try:
                self.program.wait(5)
            except subprocess.TimeoutExpired:
                self.program.kill()
        self.xvfb.terminate()
        self.xvfb.wait()

    def xdo(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True)

    def key(self, *keys):
        for k in keys:
            self.xdo("key", k)
            time.sleep(0.15)

    def type(self, text):
        self.xdo("type", "--delay", "15", text)
        time.sleep(0.3)

    step = 0  # counts the screenshots of both runs

    def shot(self, name):
        Session.step += 1
        subprocess.run(["import", "-window", "root", os.path.join(OUT, f"file_dialog_{Session.step:02d}_{name}.png")],
                       env=self.env, check=True)

    def open_file_menu(self):
        # The menu bar's first title, at the window's top-left (there is no window manager).
        self.xdo("mousemove", 18, 8)
        self.xdo("click", 1)
        time.sleep(0.6)

    def start(self):
        self.program = subprocess.Popen([VELMORA], cwd=self.work, env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=open(os.path.join(self.work, "velmora.err"), "a"))

    def wait_window(self, name, seconds):
        end = time.time() + seconds
        while time.time() < end:
            if self.xdo("search", "--onlyvisible", "--name", name).stdout.split():
                time.sleep(0.3)
                return True
            time.sleep(0.05)
        return False

    def visible_windows(self):
        return len(self.xdo("search", "--onlyvisible", "--class", "velmora").stdout.split())

    def wait_windows(self, count, seconds):
        end = time.time() + seconds
        while time.time() < end:
            if self.visible_windows() == count:
                time.sleep(0.4)
                return True
            time.sleep(0.05)
        return False

    def wait_gone(self, name, seconds):
        end = time.time() + seconds
        while time.time() < end:
            if not self.xdo("search", "--onlyvisible", "--name", name).stdout.split():
                return True
            time.sleep(0.05)
        return False

    def pass_start_boxes(self):
        check(self.wait_window("^About Velmora$", 30), "the About box appears at the start")
        self.key("Return")
        check(self.wait_gone("^About Velmora$", 10), "the About box closes")
        # Without a MIDI device that opened the program says so once, right after it.
        if self.wait_window("^Velmora$", 4):
            self.key("Return")
            check(self.wait_gone("^Velmora$", 10), "the setup message closes")
        check(self.wait_window("^Velmora - ", 5), "the main window is shown")

    def quit_without_saving(self):
        self.key("ctrl+q")
        check(self.wait_window("^Velmora$", 5), "the close question appears")
        self.shot("close_question")
        self.key("alt+n")
        try:
            self.program.wait(15)
        except subprocess.TimeoutExpired:
            check(False, "the program ends on No")


def main():
    os.makedirs(OUT, exist_ok=True)
    work = tempfile.mkdtemp(prefix="vlm_dialogs_")
    first = os.path.join(work, "first.sng")
    second = os.path.join(work, "second take.sng")
    try:
        write_tune(os.path.join(work, "tune.mid"))
        subprocess.run([VLMTOOL, "import", os.path.join(work, "tune.mid"), first], check=True, capture_output=True)

        s = Session(work)
        try:
            s.start()
            s.pass_start_boxes()
            check(s.wait_window("^Velmora - UNTITLED.SNG$", 2), "a start without a song is untitled")
            s.shot("started")
            alone = s.visible_windows()

            s.key("ctrl+o")
            check(s.wait_windows(alone + 1, 10), "Ctrl+O opens the open dialog")
            s.shot("open_dialog")
            s.type(first)
            s.shot("open_path_typed")
            s.key("Return")
            check(s.wait_windows(alone, 10), "the open dialog closes")
            check(s.wait_window("^Velmora - first.sng$", 10), "the title shows the loaded song")
            s.shot("song_loaded")

            s.key("ctrl+s")
            check(s.wait_windows(alone + 1, 10), "Ctrl+S opens the save dialog")
            s.shot("save_dialog")
            s.key("ctrl+a")
            s.type(second)
            s.shot("save_name_typed")
            s.key("Return")
            check(s.wait_windows(alone, 10), "the save dialog closes")
            check(s.wait_window("^Velmora - second take.sng$", 10), "the title shows the new name")
            s.shot("song_saved_under_a_new_name")
            s.open_file_menu()
            s.shot("file_menu_after_saving")
            s.key("Escape", "Escape")
            s.quit_without_saving()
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

        s = Session(work)
        try:
            s.start()
            s.pass_start_boxes()
            s.shot("restarted")
            s.open_file_menu()
            s.shot("file_menu_after_restart")
            s.key("1")  # the first recent entry
            check(s.wait_window("^Velmora$", 5), "the recent entry asks before loading")
            s.shot("loading_will_erase")
            s.key("Return")
            check(s.wait_window("^Velmora - second take.sng$", 10), "the first recent entry is the new name; it loads")
            s.shot("recent_entry_loaded")
            s.quit_without_saving()
        finally:
            s.close()
    finally:
        log = os.path.join(work, "velmora.err")
        if failures and os.path.exists(log):
            print("what the program printed:\n" + open(log, errors="replace").read()[-4000:])
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} checks failed")
        sys.exit(1)
    print("file dialog user-level test ok")


if __name__ == "__main__":
    main()
