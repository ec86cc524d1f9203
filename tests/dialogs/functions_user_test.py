#!/usr/bin/env python3
"""The copy and filter dialogs as a user meets them: the real velmora on an Xvfb server of its
own, driven with xdotool, a screenshot of each step saved in the build tree.

A song of two tracks is loaded. Each dialog opens from its key: Copy Track (Shift+C), Copy Pattern
(Shift+Y), Copy Track Segment (Shift+X) and Transform Events (H) are looked at and cancelled with
Escape; Delete Events (D) opens with the event kind Transform left ("Note") and is confirmed with
Return, which deletes every note of the current track. The song is saved through the close
question and the save dialog; `vlmtool dump` of the saved file shows track 1 emptied and track 2
as it was.

Usage: functions_user_test.py VELMORA VLMTOOL OUTPUT_DIR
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


class Session:
    def __init__(self, work):
        self.work = work
        self.xvfb, self.display = start_xvfb("800x600x24")
        self.env = dict(os.environ, DISPLAY=f":{self.display}", XDG_RUNTIME_DIR=work)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.program = None
        self.step = 0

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

    def shot(self, name):
        self.step += 1
        path = os.path.join(OUT, f"functions_{self.step:02d}_{name}.png")
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True)

    def start(self, argument):
        self.program = subprocess.Popen([VELMORA, argument], cwd=self.work, env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=open(os.path.join(self.work, "velmora.err"), "w"))

    def wait_window(self, name, seconds):
        end = time.time() + seconds
        while time.time() < end:
            found = self.xdo("search", "--onlyvisible", "--name", name).stdout.split()
            if found:
                time.sleep(0.3)
                return found[0]
            time.sleep(0.05)
        return None

    def wait_gone(self, name, seconds):
        end = time.time() + seconds
        while time.time() < end:
            if not self.xdo("search", "--onlyvisible", "--name", name).stdout.split():
                time.sleep(0.2)
                return True
            time.sleep(0.05)
        return False

    def pass_start_boxes(self):
        check(self.wait_window("^About Velmora$", 20) is not None, "the About box appears at the start")
        self.xdo("key", "Return")
        if self.wait_window("^Velmora$", 2):
            self.xdo("key", "Return")
        main = self.wait_window("^Velmora - ", 5)
        check(main is not None, "the main window is shown")
        if main:
            self.xdo("windowfocus", main)
        time.sleep(0.5)

    def look_at(self, key, title, name):
        """Opens a dialog with its key, takes its picture and cancels it with Escape."""
        self.xdo("key", key)
        found = self.wait_window(f"^{title}$", 10) is not None
        check(found, f"{key} opens \"{title}\"")
        if not found:
            return
        self.shot(name)
        self.xdo("key", "Escape")
        check(self.wait_gone(f"^{title}$", 10), f"Escape closes \"{title}\"")


def run(work):
    mid = os.path.join(work, "two.mid")
    song = os.path.join(work, "two.sng")
    saved = os.path.join(work, "filtered.sng")
    write_mid(mid)
    subprocess.run([VLMTOOL, "import", mid, song], check=True, capture_output=True)
    before = json.loads(subprocess.run([VLMTOOL, "dump", song], check=True, capture_output=True, text=True).stdout)
    s = Session(work)
    try:
        s.start(song)
        s.pass_start_boxes()
        s.shot("song_loaded")
        s.look_at("shift+c", "Copy Track / Part Copy / Extract", "copy_track")
        s.look_at("shift+y", "Copy Pattern", "copy_pattern")
        s.look_at("shift+x", "Copy Track Segment", "copy_track_segment")
        s.look_at("h", "Transform Events", "transform_events")

        s.xdo("key", "d")
        found = s.wait_window("^Delete Events$", 10) is not None
        # The kind is kept between openings; Transform made "All Events" its "Note".
        check(found, "D opens \"Delete Events\"")
        if found:
            s.shot("delete_events")
            s.xdo("key", "Return")
            check(s.wait_gone("^Delete Events$", 10), "Return applies and closes \"Delete Events\"")
            s.shot("track_1_deleted")

        s.xdo("key", "ctrl+q")
        check(s.wait_window("^Velmora$", 5) is not None, "the close question appears")
        s.xdo("key", "Return")  # Yes: save
        time.sleep(1.0)
        s.shot("save_dialog")
        s.xdo("key", "ctrl+a")
        s.xdo("type", "--delay", "10", saved)
        s.xdo("key", "Return")
        try:
            s.program.wait(15)
        except subprocess.TimeoutExpired:
            s.shot("still_running")
            check(False, "the program ends after saving")
    finally:
        s.close()

    check(os.path.exists(saved), "the song is saved")
    if not os.path.exists(saved):
        return
    after = json.loads(subprocess.run([VLMTOOL, "dump", saved], check=True, capture_output=True, text=True).stdout)
    old = before["patterns"][0]["tracks"]
    new = after["patterns"][0]["tracks"]
    check(len(old[0]["events"]) > 0 and len(new[0]["events"]) == 0,
          f"Delete Events emptied track 1: {len(old[0]['events'])} -> {len(new[0]['events'])} events")
    check(new[1]["events"] == old[1]["events"], "track 2 is as it was")
    check(all(not t["events"] for t in new[2:]), "no dialog that was cancelled copied anything")


def main():
    os.makedirs(OUT, exist_ok=True)
    work = tempfile.mkdtemp(prefix="vlm_functions_")
    try:
        run(work)
    finally:
        err = os.path.join(work, "velmora.err")
        if failures and os.path.exists(err):
            print(open(err).read()[-2000:])
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
